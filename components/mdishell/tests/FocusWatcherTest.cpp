// The remembered focus list of the GUI thread: fed by the hook of a watcher, at most ten windows,
// no window twice, nothing while suspended, the newest visible one given back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FocusWatcher.h"
#include "ztk/auto_ptr.h"

using Mdx::FocusWatcher;

namespace {

// The remembered list is static and shared by the whole process, so it is emptied both before and
// after a test; otherwise handles of one test would show up in the next.
class FocusList : public ::testing::Test {
protected:
    void SetUp() override { FocusWatcher::forgetAll(); }
    void TearDown() override
    {
        FocusWatcher::forgetAll();
        // A window the test destroyed itself is still listed here; for it the call merely fails.
        for (HWND window : windows)
            ::DestroyWindow(window);
    }
    HWND window(bool visible = true)
    {
        windows.push_back(::CreateWindowExA(0, "STATIC", "", WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, 10, 10, nullptr,
                                            nullptr, nullptr, nullptr));
        return windows.back();
    }
    std::vector<HWND> windows;
};

TEST_F(FocusList, ARecordedWindowMovesToTheNewestPlaceAndTheEleventhDropsTheOldest)
{
    const HWND a = window(), b = window();
    FocusWatcher::record(a);
    FocusWatcher::record(b);
    FocusWatcher::record(a);
    // Oldest first: recording a, b, a moves a behind b instead of listing it twice.
    EXPECT_EQ((std::vector<HWND>{b, a}), FocusWatcher::remembered());

    std::vector<HWND> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(window());
    for (HWND each : ten)
        FocusWatcher::record(each);
    EXPECT_EQ(ten, FocusWatcher::remembered());  // b and a went, oldest first
    const HWND eleventh = window();
    FocusWatcher::record(eleventh);
    // The eleventh window pushes out ten[0], so ten[1] to ten[9] and the new one remain, again ten
    // entries.
    std::vector<HWND> expected(ten.begin() + 1, ten.end());
    expected.push_back(eleventh);
    EXPECT_EQ(expected, FocusWatcher::remembered());
}

TEST_F(FocusList, TheLatestVisibleWindowSkipsAndForgetsHiddenAndDestroyedOnes)
{
    EXPECT_EQ(nullptr, FocusWatcher::latestVisible());
    const HWND visible = window(), hidden = window(false), gone = window();
    FocusWatcher::record(visible);
    FocusWatcher::record(hidden);
    FocusWatcher::record(gone);
    ::DestroyWindow(gone);
    // The search goes from the newest back: gone no longer exists, hidden is not visible, and
    // visible is the answer. The two it passed over are taken off the list.
    EXPECT_EQ(visible, FocusWatcher::latestVisible());
    EXPECT_EQ((std::vector<HWND>{visible}), FocusWatcher::remembered());
}

TEST_F(FocusList, TheHookRecordsFocusChangesExceptWhileSuspended)
{
    const HWND frame = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // The edit controls are not listed, since destroying the frame destroys its children too.
    windows.push_back(frame);
    const HWND first = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 90, 20, frame, nullptr, nullptr, nullptr);
    const HWND second = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 30, 90, 20, frame, nullptr, nullptr, nullptr);
    auto className = [](HWND window) {
        char name[64] = {};
        ::GetClassNameA(window, name, sizeof name);
        return std::string(name);
    };
    {
        // The hook lasts as long as this object, hence the inner block.
        const ztk::auto_ptr<FocusWatcher> watcher(new FocusWatcher);
        ::SetFocus(first);
        EXPECT_EQ(first, FocusWatcher::latestVisible());
        FocusWatcher::suspend();
        ::SetFocus(second);
        FocusWatcher::resume();
        // The focus really moved to second, but the change fell into the suspended span and is not
        // made up for on resume.
        EXPECT_EQ(first, FocusWatcher::latestVisible());
        ::SetFocus(first);
        ::SetFocus(second);
        // The focus went to first and back before this, because setting it to second, which
        // already had it, would have been no change to record.
        const HWND latest = FocusWatcher::latestVisible();
        EXPECT_EQ(second, latest) << className(latest);
    }
    // Without a watcher nothing is hooked.
    ::SetFocus(first);
    // The list outlives the watcher: second is still the newest entry although first now has the
    // focus.
    const HWND latest = FocusWatcher::latestVisible();
    EXPECT_EQ(second, latest) << className(latest);
}

} // namespace
