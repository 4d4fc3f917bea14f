/*
 * Closes a modal dialog from a second thread while the creating thread is held in the dialog's own
 * message loop. The constructor starts run, which polls that thread's windows through findDialog
 * and posts the button's command. The destructor joins the thread, so the object outlives run's
 * use of it.
 */
#include "DialogAnswerer.h"

#include <cstring>
#include <utility>

namespace kvtest {

namespace {

BOOL CALLBACK findDialog(HWND window, LPARAM found)
{
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32770") == 0 && ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

DialogAnswerer::DialogAnswerer(UINT button, std::function<void(HWND)> inspect)
    : guiThread(::GetCurrentThreadId()), button(button), inspect(std::move(inspect))
{
    // Started in the body, when the members that run reads are already initialised.
    thread = ::CreateThread(nullptr, 0, &DialogAnswerer::run, this, 0, nullptr);
}

DialogAnswerer::~DialogAnswerer()
{
    // A plain wait could deadlock: messages that inspect sends to the dialog are answered only
    // while this thread handles its queue.
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    ::CloseHandle(thread);
}

DWORD WINAPI DialogAnswerer::run(void* self)
{
    auto* answerer = static_cast<DialogAnswerer*>(self);
    for (int tries = 0; tries < 400; ++tries) {
        HWND dialog = nullptr;
        ::EnumThreadWindows(answerer->guiThread, findDialog, reinterpret_cast<LPARAM>(&dialog));
        if (dialog) {
            ::Sleep(200);  // let it finish its initialisation
            if (answerer->inspect)
                answerer->inspect(dialog);
            ::PostMessageA(dialog, WM_COMMAND, answerer->button, 0);
            answerer->done = true;
            return 0;
        }
        ::Sleep(50);
    }
    return 1;
}

} // namespace kvtest
