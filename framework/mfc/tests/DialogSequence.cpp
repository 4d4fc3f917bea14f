/*
 * Plays the user for modal dialogs: a worker thread finds each expected dialog, inspects it,
 * presses its button and waits for it to vanish, while the thread showing it runs the dialog's own
 * message loop. The constructor starts the worker, and the destructor waits for it before the
 * steps it reads go away. A dialog that does not appear in time ends the worker early, so the
 * count of answered steps stays short.
 */
#include "DialogSequence.h"

#include <cstring>
#include <utility>

namespace zfwmfctest {

namespace {

struct Search {
    HWND previous;
    const std::function<bool(HWND)>& accepts;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // A longer class name is cut to 15 characters, which still cannot equal "#32770".
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (process == ::GetCurrentProcessId() && window != search->previous && std::strcmp(name, "#32770") == 0 &&
        ::IsWindowVisible(window) && (!search->accepts || search->accepts(window))) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND waitForDialog(HWND previous, const std::function<bool(HWND)>& accepts)
{
    for (int tries = 0; tries < 400; ++tries) {
        Search search{previous, accepts, nullptr};
        ::EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        ::Sleep(50);
    }
    return nullptr;
}

void waitUntilGone(HWND window)
{
    for (int tries = 0; tries < 400 && ::IsWindow(window) && ::IsWindowVisible(window); ++tries)
        ::Sleep(50);
}

} // namespace

DialogSequence::DialogSequence(std::vector<Step> steps) : steps(std::move(steps))
{
    // Started last, once all members are initialised, because run reads them at once.
    thread = ::CreateThread(nullptr, 0, &DialogSequence::run, this, 0, nullptr);
}

DialogSequence::~DialogSequence()
{
    // A window of this thread can close only if its messages are dispatched, and the worker may be
    // waiting for just that.
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0)
        pumpMessages();
    ::CloseHandle(thread);
}

DWORD WINAPI DialogSequence::run(void* self)
{
    auto* sequence = static_cast<DialogSequence*>(self);
    HWND previous = nullptr;
    for (const Step& step : sequence->steps) {
        HWND dialog = waitForDialog(previous, step.accepts);
        if (!dialog)
            return 1;
        ::Sleep(200);  // let it finish its initialisation
        if (step.inspect)
            step.inspect(dialog);
        if (step.button)
            ::PostMessageA(dialog, WM_COMMAND, step.button, 0);
        waitUntilGone(dialog);
        if (step.afterClosed)
            step.afterClosed();
        previous = dialog;
        ++sequence->answeredSteps;
    }
    return 0;
}

void pumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

} // namespace zfwmfctest
