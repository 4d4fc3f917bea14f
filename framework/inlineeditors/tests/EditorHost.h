// A visible MFC view that hosts the editors under test as hidden children, records what reaches
// its own command routing and the registered messages sent to it, and pumps messages with MFC's
// pre-translation.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DialogAnswerer.h"
#include "ZMsg/Notification.h"
#include "ztk/smart_ptr.h"

namespace editortest {

using kvtest::DialogAnswerer;

class HostView : public CWnd {
public:
    // Control notifications the view's own routing saw: (id, code).
    std::vector<std::pair<UINT, UINT>> commands;
    std::vector<UINT> messages;
    UINT watchedMessage = 0;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (!pHandlerInfo && nCode != static_cast<int>(CN_UPDATE_COMMAND_UI) && HIWORD(nCode) == 0 && nCode != CN_COMMAND)
            commands.emplace_back(nID, static_cast<UINT>(nCode));
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (watchedMessage && message == watchedMessage)
            messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }

    size_t count(UINT id, UINT code) const
    {
        size_t n = 0;
        for (const auto& c : commands)
            n += c.first == id && c.second == code;
        return n;
    }
};

// The one visible top-level window of the program (hiding and showing top-level windows is slow
// under Xvfb); each test gets a fresh view inside it.
CWnd& topWindow();
void pump(int rounds = 4);
void postKey(HWND window, UINT key);
// Holds Ctrl down in the thread's key state for the lifetime of the object.
class ControlDown {
public:
    ControlDown();
    ~ControlDown();
};
// Puts text on the clipboard as CF_TEXT, or empties it.
void setClipboardText(const char* text);
// Counts the calls of a handler.
struct Counter : ZMsg::Notification::ISimpleNotification {
    int* calls;
    std::function<void()> then;
    explicit Counter(int* calls, std::function<void()> then = {}) : calls(calls), then(std::move(then)) {}
    void notify() override
    {
        ++*calls;
        if (then)
            then();
    }
};
inline ztk::smart_ptr<ZMsg::Notification::ISimpleNotification> counter(int* calls, std::function<void()> then = {})
{
    return ztk::smart_ptr<ZMsg::Notification::ISimpleNotification>(new Counter(calls, std::move(then)));
}
// A test with a fresh focused view in the top window.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 460, 280), &topWindow(), 1));
        view.SetFocus();
        pump();
    }
    void TearDown() override
    {
        view.DestroyWindow();
        pump();
    }
    HostView view;
};

// A state query of a routed command: whether an update handler enabled it.
bool commandEnabled(CCmdTarget& target, UINT id);

} // namespace editortest
