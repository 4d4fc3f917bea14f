/*
 * Collects focus changes through a thread-local CBT hook and answers which window had the focus
 * last. Each change runs from hookProcedure to record, which keeps a short list ordered by age.
 * The list and its suspended flag are shared, so the functions that use them take the same lock
 * first.
 */
#include "FocusWatcher.h"

#include <algorithm>
#include <deque>

#include "ztk/crit_sect.h"
#include "ztk/single_lock.h"

namespace Mdx {

namespace {

struct FocusList {
    ztk::crit_sect lock;
    std::deque<HWND> windows;  // oldest first
    bool suspended = false;
};

FocusList& focusList()
{
    static FocusList list;
    return list;
}

} // namespace

FocusWatcher::FocusWatcher() : hook(::SetWindowsHookExA(WH_CBT, hookProcedure, nullptr, ::GetCurrentThreadId())) {}

FocusWatcher::~FocusWatcher()
{
    // The handle is null when the hook could not be installed.
    if (hook)
        ::UnhookWindowsHookEx(hook);
}

LRESULT CALLBACK FocusWatcher::hookProcedure(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_SETFOCUS)
        record(reinterpret_cast<HWND>(wParam));
    // The result of the next hook is handed back, because a CBT hook's return value can forbid the
    // focus change.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void FocusWatcher::record(HWND window)
{
    FocusList& list = focusList();
    ztk::single_lock locked(list.lock, true);
    if (list.suspended)
        return;
    // Taking the window out first keeps it in the list once: A, B, C with A focused again becomes
    // B, C, A.
    list.windows.erase(std::remove(list.windows.begin(), list.windows.end(), window), list.windows.end());
    list.windows.push_back(window);
    if (list.windows.size() > kCapacity)
        list.windows.pop_front();
}

void FocusWatcher::suspend()
{
    FocusList& list = focusList();
    ztk::single_lock locked(list.lock, true);
    // A flag, not a count: one resume ends several suspends.
    list.suspended = true;
}

void FocusWatcher::resume()
{
    FocusList& list = focusList();
    ztk::single_lock locked(list.lock, true);
    list.suspended = false;
}

HWND FocusWatcher::latestVisible()
{
    FocusList& list = focusList();
    ztk::single_lock locked(list.lock, true);
    while (!list.windows.empty()) {
        const HWND newest = list.windows.back();
        if (::IsWindow(newest) && ::IsWindowVisible(newest))
            return newest;
        // Dropped for good: a window that is merely hidden now comes back only by receiving the
        // focus again.
        list.windows.pop_back();
    }
    return nullptr;
}

std::vector<HWND> FocusWatcher::remembered()
{
    FocusList& list = focusList();
    ztk::single_lock locked(list.lock, true);
    return std::vector<HWND>(list.windows.begin(), list.windows.end());
}

void FocusWatcher::forgetAll()
{
    FocusList& list = focusList();
    ztk::single_lock locked(list.lock, true);
    list.windows.clear();
    // Also ends a suspension, so recording starts afresh.
    list.suspended = false;
}

} // namespace Mdx
