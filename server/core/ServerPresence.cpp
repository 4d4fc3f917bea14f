#include "ServerPresence.h"

#include <atomic>

namespace CKavrel {
namespace {

constexpr wchar_t kPresenceMutexName[] = L"fb3d35c5-6995-4d17-aa7c-bdfccb581aea";
constexpr wchar_t kServingEventName[] = L"fb3d35c5-6995-4d17-aa7c-bdfccb581aea.serving";

// COM gives a started server this long to register its class objects.
constexpr ULONGLONG kComStartLimitMs = 30000;
// More than COM's one second between two looks for a class object.
constexpr DWORD kHandOverMs = 2500;
constexpr DWORD kPollMs = 50;

std::atomic<HANDLE> g_presence{nullptr};
std::atomic<HANDLE> g_serving{nullptr};
std::atomic<DWORD> g_presenceThread{0};

enum class Attempt { taken, heldElsewhere, unavailable };

// A new mutex, or one whose holder ended without releasing it, is taken.
Attempt tryTakeMutex() noexcept
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kPresenceMutexName);
    if (!mutex)
        return Attempt::unavailable;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        const DWORD wait = WaitForSingleObject(mutex, 0);
        if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
            CloseHandle(mutex);
            return Attempt::heldElsewhere;
        }
    }
    g_presenceThread = GetCurrentThreadId();
    g_presence = mutex;
    return Attempt::taken;
}

bool anotherServerServes() noexcept
{
    HANDLE serving = OpenEventW(SYNCHRONIZE, FALSE, kServingEventName);
    if (!serving)
        return false;
    const bool set = WaitForSingleObject(serving, 0) == WAIT_OBJECT_0;
    CloseHandle(serving);
    return set;
}

} // namespace

bool takePresence() noexcept
{
    const ULONGLONG deadline = GetTickCount64() + kComStartLimitMs;
    for (;;) {
        if (tryTakeMutex() != Attempt::heldElsewhere)
            return true;
        if (anotherServerServes()) {
            Sleep(kHandOverMs);
            return false;
        }
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(kPollMs);
    }
}

void announceServing() noexcept
{
    HANDLE serving = CreateEventW(nullptr, TRUE, TRUE, kServingEventName);
    if (!serving)
        return;
    SetEvent(serving); // it may be left from a server that is still ending
    if (HANDLE old = g_serving.exchange(serving))
        CloseHandle(old);
}

void pauseServing() noexcept
{
    if (HANDLE serving = g_serving.load())
        ResetEvent(serving);
}

void withdrawPresence() noexcept
{
    if (HANDLE serving = g_serving.exchange(nullptr)) {
        ResetEvent(serving);
        CloseHandle(serving);
    }
    if (HANDLE mutex = g_presence.exchange(nullptr)) {
        // Only the owning thread can release it; closing the last handle ends it all the same.
        if (GetCurrentThreadId() == g_presenceThread)
            ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

} // namespace CKavrel
