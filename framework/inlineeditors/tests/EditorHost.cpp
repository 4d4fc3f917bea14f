/*
 * Gives the editor tests one shared top-level window, a message pump that runs MFC's
 * pre-translation, and helpers for keys, the Ctrl state, the clipboard and command queries. Posted
 * input takes effect only when pump() retrieves it, so postKey() pumps before it returns, and a
 * ControlDown object must still be alive during that call.
 */
#include "EditorHost.h"

#include <cstring>

namespace editortest {

CWnd& topWindow()
{
    static CWnd* window = [] {
        auto* made = new CWnd;
        made->CreateEx(0, nullptr, "editor host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 480, 320,
                       nullptr, nullptr);
        return made;
    }();
    ::SetForegroundWindow(window->m_hWnd);
    return *window;
}

void pump(int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // With no stop window the walk goes from the target up through all its parents, so an
            // editor's PreTranslateMessage can consume a key before it is dispatched.
            if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void postKey(HWND window, UINT key)
{
    UINT scan = ::MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    ::PostMessageA(window, WM_KEYDOWN, key, 1 | (scan << 16));
    ::PostMessageA(window, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
    pump();
}

ControlDown::ControlDown()
{
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(keys);
}

ControlDown::~ControlDown()
{
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    ::SetKeyboardState(keys);
}

void setClipboardText(const char* text)
{
    if (!::OpenClipboard(nullptr))
        return;
    ::EmptyClipboard();
    if (text) {
        size_t size = std::strlen(text) + 1;
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(::GlobalLock(memory), text, size);
        ::GlobalUnlock(memory);
        ::SetClipboardData(CF_TEXT, memory);
    }
    ::CloseClipboard();
}

namespace {
class StateQuery : public CCmdUI {
public:
    bool enabled = false;
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        // The base Enable is not called, so the flag that tells DoUpdate a handler answered is set
        // here.
        m_bEnableChanged = TRUE;
    }
};
} // namespace

bool commandEnabled(CCmdTarget& target, UINT id)
{
    StateQuery query;
    query.m_nID = id;
    // FALSE means a missing handler does not call Enable, so enabled stays false.
    query.DoUpdate(&target, FALSE);
    return query.enabled;
}

} // namespace editortest
