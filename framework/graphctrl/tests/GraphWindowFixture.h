#pragma once

// The control window under Xvfb over a recording controller: one visible host window for the
// program, a fresh panel, controller and control per test. Messages are posted or sent to the
// control and the queue pumped until a condition holds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "FakeItems.h"
#include "Printers.h"
#include "zfw/graph/GraphCtrlImp.h"

#include <afxwin.h>

using namespace Zfw::Graph;

inline void pumpOnce()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

inline void pump()
{
    for (int round = 0; round < 3; ++round) {
        pumpOnce();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    pumpOnce();
}

// Dispatches one message at a time until the condition holds or the time is up; true when it
// held. (A timer whose handler outlasts its period would keep a whole pump going.)
inline bool pumpUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

// Records the callbacks and hands over the top entries and connections it holds.
class RecordingController : public GraphCtrlController {
public:
    void onGetListOfTopEntries(std::list<EntryRef>*& entries) override { *entries = tops; }
    void onGetListOfDocsConnections(std::list<ConnectionRef>*& connections) override { *connections = lines; }
    void getConnectionsOfPoint(CPoint, std::list<ConnectionRef>*&) override {}
    void onSelChanged() override { ++selectionReports; }
    void onFocusChanged(EntryRef previous, EntryRef current) override { focusChanges.push_back({previous, current}); }
    void onMouseBDown(ENUMButton, UINT, CPoint) override { calls.add("down"); }
    void onMouseBUp(ENUMButton, UINT, CPoint) override { calls.add("up"); }
    void onMouseClicked(ENUMButton, UINT, CPoint) override { calls.add("clicked"); }
    void onHScroll(UINT, UINT position) override { lastHScroll = static_cast<long>(position); }

    std::list<EntryRef> tops;
    std::list<ConnectionRef> lines;
    int selectionReports = 0;
    std::vector<std::pair<EntryRef, EntryRef>> focusChanges;
    fake::Calls calls;
    long lastHScroll = -1;
};

inline CWnd& host()
{
    static CWnd* window = [] {
        auto* made = new CWnd;
        made->CreateEx(0, nullptr, "graph host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 560, 460, nullptr, nullptr);
        return made;
    }();
    return *window;
}

class GraphWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keep the real pointer off the control: posted messages alone drive it.
        SetCursorPos(1270, 1010);
        panel.CreateEx(0, nullptr, "panel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 520, 420), &host(), 1);
        controller = std::make_unique<RecordingController>();
        ASSERT_TRUE(control().create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &panel, 100));
        control().setBackgroundColor(RGB(255, 255, 255));
        pump();
    }

    void TearDown() override
    {
        controller.reset();
        panel.DestroyWindow();
        pump();
    }

    GraphCtrl& control() { return controller->getGraphCtrl(); }
    GraphCtrlImp& imp() { return dynamic_cast<GraphCtrlImp&>(*control().getWnd()); }
    GraphCtrlViewPort& view() { return imp().viewPort(); }
    HWND hwnd() { return imp().GetSafeHwnd(); }

    ztk::auto_ptr<fake::Node> node(long x, long y, long w, long h, bool add = true)
    {
        ztk::auto_ptr<fake::Node> made(new fake::Node(x, y, w, h));
        if (add)
            control().addEntry(made, {}, {}, false);
        return made;
    }
    ztk::auto_ptr<fake::Line> line(std::list<CPoint> points)
    {
        ztk::auto_ptr<fake::Line> made(new fake::Line(std::move(points)));
        control().addConnection(made, false);
        return made;
    }
    Entry::Ptr entry(const ztk::auto_ptr<fake::Node>& client) { return imp().model().findEntry(client); }
    CRect rectOf(const ztk::auto_ptr<fake::Node>& client) { return entry(client)->getRect(); }
    bool selected(const ztk::auto_ptr<fake::Node>& client) { return entry(client) && entry(client)->isSelected(); }
    EntryRef grabbed() { return control().getGrabbedEntry(); }

    void repaintNow()
    {
        view().repaint();
        pump();
    }
    COLORREF pixel(int x, int y) { return GetPixel(view().backBuffer(), x, y); }

    // Mouse messages at client points, as the system would send them.
    void post(UINT message, CPoint at, UINT keys)
    {
        PostMessageA(hwnd(), message, keys, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        pump();
    }
    void press(CPoint at, UINT keys = 0) { post(WM_LBUTTONDOWN, at, MK_LBUTTON | keys); }
    void moveTo(CPoint at, UINT keys = MK_LBUTTON) { post(WM_MOUSEMOVE, at, keys); }
    void release(CPoint at, UINT keys = 0) { post(WM_LBUTTONUP, at, keys); }
    void click(CPoint at, UINT keys = 0)
    {
        press(at, keys);
        release(at, keys);
    }
    // The client point of a document point.
    CPoint client(long x, long y) { return view().docToClient(x, y); }

    CWnd panel;
    std::unique_ptr<RecordingController> controller;
};
