/*
 * Answers a series of dialogs from a second thread while the thread under test is busy showing
 * them, and builds byte data for dump blocks. The constructor notes its own thread as the one
 * whose windows are searched, so it must run on the GUI thread.
 */
#include "TestSupport.h"

#include <cstring>
#include <utility>

namespace dumptest {

namespace {

struct Search {
    HWND previous;
    HWND found;
};

BOOL CALLBACK findOtherDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    // "#32770" is the window class of standard dialogs and message boxes. The one just answered is
    // passed over, as it may still be closing.
    if (std::strcmp(name, "#32770") == 0 && IsWindowVisible(window) && window != search->previous) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

DialogsInTurn::DialogsInTurn(std::vector<Answer> answersIn)
    : guiThread(GetCurrentThreadId()), answers(std::move(answersIn))
{
    thread = CreateThread(nullptr, 0, &DialogsInTurn::run, this, 0, nullptr);
}

DialogsInTurn::~DialogsInTurn()
{
    // Keeps handling messages while it waits: the worker may be sending messages to windows of
    // this thread, and a plain wait would block both.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    CloseHandle(thread);
}

DWORD WINAPI DialogsInTurn::run(void* self)
{
    auto* turn = static_cast<DialogsInTurn*>(self);
    HWND previous = nullptr;
    for (const Answer& answer : turn->answers) {
        Search search{previous, nullptr};
        // Up to 400 tries with 50 ms between them, so about 20 seconds for each dialog; after that
        // the remaining answers are dropped.
        for (int tries = 0; tries < 400 && !search.found; ++tries) {
            EnumThreadWindows(turn->guiThread, findOtherDialog, reinterpret_cast<LPARAM>(&search));
            if (!search.found)
                Sleep(50);
        }
        if (!search.found)
            return 1;
        Sleep(200);  // let it finish its initialisation
        if (answer.inspect)
            answer.inspect(search.found);
        PostMessageA(search.found, WM_COMMAND, answer.button, 0);
        previous = search.found;
        ++turn->given;
    }
    return 0;
}

SafeArrayHolder byteArray(long count, long lowerBound)
{
    SAFEARRAYBOUND bound{static_cast<ULONG>(count), lowerBound};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    for (long i = 0; i < count; ++i) {
        VARIANT element;
        VariantInit(&element);
        V_VT(&element) = VT_UI1;
        V_UI1(&element) = static_cast<unsigned char>(i);
        long index = lowerBound + i;
        SafeArrayPutElement(array, &index, &element);
    }
    return SafeArrayHolder(array);
}

// Counts up from first and wraps after 255: bytes(3, 0x10) gives 10, 11, 12 in hexadecimal.
std::vector<unsigned char> bytes(long count, unsigned char first)
{
    std::vector<unsigned char> values;
    for (long i = 0; i < count; ++i)
        values.push_back(static_cast<unsigned char>(first + i));
    return values;
}

} // namespace dumptest
