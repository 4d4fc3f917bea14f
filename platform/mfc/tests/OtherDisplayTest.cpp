// An MDI child moved and sized by the mouse as xdotool gives it (and by posted messages and keys),
// in a program on another X display than its Wine session's desktop process (explorer.exe, on the
// slot's display): the program (mfc_mdi_probe) runs on an Xvfb of the test's own. Wine's move
// loop, of a child with the system's procedures, clips the cursor through the desktop's clip
// window, whose X id names the program's main window on that display: one click on the caption
// unmaps it while Windows still calls it visible. The layer's MDI child moves and sizes itself: the
// main window stays mapped and the child stands where the drag put it. Screenshots of that
// display under build/artifacts/mfc/.
#include "HandleMessages.h"
#include "NamedEvent.h"
#include "OtherDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const RECT& rect, std::ostream* os)
{
    *os << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
}

inline bool operator==(const RECT& left, const RECT& right) { return ::EqualRect(&left, &right) != FALSE; }

namespace {

using displaytest::OtherDisplay;
using displaytest::Program;

constexpr char frameName[] = "^Kavrel MDI probe$";

std::string probePath()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1) + "mfc_mdi_probe.exe";
}

// Waits, at most 15 s, for the condition.
template <class Condition>
bool waitFor(Condition done)
{
    return kvtest::handleMessagesUntil(done, 15000);
}

RECT rectOf(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

// The ends of the child's move and size loops so far (the probe's count).
UINT_PTR loopEnds(HWND child) { return reinterpret_cast<UINT_PTR>(::GetPropA(child, "kv.sizeMoveEnds")); }

// The probe on a display of its own, its main window and child once they are shown there.
class ProbeOnOtherDisplay : public ::testing::Test
{
public:
    // What the fault needs: the main window has the X id of the desktop's clip window, the first
    // id of the desktop process's connection, of client index c on the slot's display. A Wine
    // program's window gets the first id of its thread's connection, which comes after its
    // process's own: clients hold the indices 1 to c, the probe opens its process's connection
    // (c + 1), the client of index c goes, and the probe makes its windows on a connection of c.
    void startProbe(const std::string& arguments)
    {
        ASSERT_FALSE(display.name().empty()) << "no Xvfb of the test's own";
        const std::uintptr_t clip = displaytest::desktopClipWindow();
        ASSERT_NE(clip, 0u) << "the desktop has no clip window";
        const unsigned index = displaytest::clientIndexOf(clip);
        ASSERT_GE(index, 1u);
        ASSERT_LE(index, 64u) << "too many clients before the desktop on the slot's display";
        ASSERT_TRUE(display.holdClients(index));
        const std::string events = "kv.mdiProbe." + std::to_string(::GetCurrentProcessId());
        const NamedEvent ready(events + ".ready");
        const NamedEvent go(events + ".go");
        ASSERT_TRUE(display.start(probePath(), arguments + " -after " + events)) << probePath();
        ASSERT_TRUE(waitFor([&] { return ready.isSet(); })) << "the probe did not start";
        ASSERT_EQ(display.clients(), static_cast<int>(index) + 1) << "the probe has not one connection before its windows";
        ASSERT_TRUE(display.releaseLastClient());
        ASSERT_TRUE(go.set());

        ASSERT_TRUE(waitFor([&] { return (frame = ::FindWindowA(nullptr, "Kavrel MDI probe")) != nullptr; }));
        program = std::make_unique<Program>(frame);
        HWND client = ::FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
        ASSERT_TRUE(waitFor([&] { return (child = ::FindWindowExA(client, nullptr, nullptr, "Registers")) != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return frameMapped(); })) << "the main window never showed on " << display.name();
        ASSERT_EQ(displaytest::xWindowOf(frame), clip) << "the main window's X id is not the desktop's clip window's";
    }
    void TearDown() override { program.reset(); }

    bool frameMapped() const
    {
        const std::vector<std::uintptr_t> shown = display.viewableWindows(frameName);
        return std::find(shown.begin(), shown.end(), displaytest::xWindowOf(frame)) != shown.end();
    }
    // A point of the caption, left of its middle by the offset (two presses in one place would
    // make a double click, which maximises the child).
    POINT captionPoint(int left = 0) const
    {
        const RECT rect = rectOf(child);
        return {(rect.left + rect.right) / 2 - left,
                rect.top + ::GetSystemMetrics(SM_CYSIZEFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2};
    }
    POINT rightBorderPoint() const
    {
        const RECT rect = rectOf(child);
        return {rect.right - 2, (rect.top + rect.bottom) / 2};
    }
    // A popup menu of the probe's on the screen (the "#32768" window), null when none is.
    HWND shownPopup() const
    {
        DWORD probe = 0;
        ::GetWindowThreadProcessId(frame, &probe);
        for (HWND popup = ::FindWindowExA(nullptr, nullptr, "#32768", nullptr); popup;
             popup = ::FindWindowExA(nullptr, popup, "#32768", nullptr))
        {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(popup, &owner);
            if (owner == probe && ::IsWindowVisible(popup))
                return popup;
        }
        return nullptr;
    }
    int hitTest(POINT point) const
    {
        return static_cast<int>(::SendMessageA(child, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)));
    }
    // Runs the action and waits until the child's move or size loop has ended.
    ::testing::AssertionResult endsOneLoop(const std::function<bool()>& action) const
    {
        const UINT_PTR before = loopEnds(child);
        if (!action())
            return ::testing::AssertionFailure() << "the action did not run";
        if (!waitFor([&] { return loopEnds(child) > before; }))
            return ::testing::AssertionFailure() << "no move or size loop ended";
        return ::testing::AssertionSuccess();
    }
    bool click(POINT at) const
    {
        return display.run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
    }
    bool drag(POINT from, POINT by) const
    {
        return display.run("xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
                           " mousedown 1 mousemove " + std::to_string(from.x + by.x) + " " + std::to_string(from.y + by.y) +
                           " mouseup 1");
    }
    // The system command, then the keys, posted as the child's system menu and the keyboard give them.
    bool keyboard(WPARAM command, const std::vector<WPARAM>& keys) const
    {
        bool posted = ::PostMessageA(child, WM_SYSCOMMAND, command, 0);
        for (const WPARAM key : keys)
            posted = posted && ::PostMessageA(child, WM_KEYDOWN, key, 1) && ::PostMessageA(child, WM_KEYUP, key, 0xC0000001);
        return posted;
    }

    OtherDisplay display;
    std::unique_ptr<Program> program;
    HWND frame = nullptr;
    HWND child = nullptr;
};

TEST_F(ProbeOnOtherDisplay, WinesMoveLoopUnmapsTheWindowThatHasTheDesktopsClipWindowId)
{
    ASSERT_NO_FATAL_FAILURE(startProbe("-win32"));
    const RECT before = rectOf(child);
    const POINT caption = captionPoint();
    ASSERT_EQ(hitTest(caption), HTCAPTION);

    ASSERT_TRUE(endsOneLoop([&] { return click(caption); }));
    EXPECT_TRUE(waitFor([&] { return !frameMapped(); })) << "Wine's loop left the main window mapped";
    EXPECT_TRUE(::IsWindowVisible(frame)) << "Windows calls the unmapped window visible";
    EXPECT_EQ(rectOf(child), before);
    EXPECT_FALSE(display.screenshot("mfc/mdi-other-display-wine").empty());
}

// How the child's rectangle (screen) follows an action on it.
struct SizeMoveCase {
    const char* what;
    std::function<bool(const ProbeOnOtherDisplay&)> action;
    RECT change;  // added to left, top, right, bottom
};

TEST_F(ProbeOnOtherDisplay, TheLayersChildKeepsTheMainWindowMappedAndGoesWhereTheDragPutsIt)
{
    ASSERT_NO_FATAL_FAILURE(startProbe(""));
    ASSERT_EQ(hitTest(captionPoint()), HTCAPTION);
    ASSERT_EQ(hitTest(rightBorderPoint()), HTRIGHT);
    const SizeMoveCase cases[] = {
        {"a click on the caption", [](const auto& t) { return t.click(t.captionPoint()); }, {0, 0, 0, 0}},
        {"a drag of the caption", [](const auto& t) { return t.drag(t.captionPoint(40), {60, 40}); }, {60, 40, 60, 40}},
        {"a drag of the right border", [](const auto& t) { return t.drag(t.rightBorderPoint(), {50, 0}); }, {0, 0, 50, 0}},
        {"a posted press and release on the caption",
         [](const auto& t) {
             const POINT at = t.captionPoint();
             return ::PostMessageA(t.child, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y)) &&
                    ::PostMessageA(t.child, WM_LBUTTONUP, 0, 0);
         },
         {0, 0, 0, 0}},
        {"Move from the keyboard: Right, Right, Down, Return",
         [](const auto& t) { return t.keyboard(SC_MOVE, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}); }, {16, 8, 16, 8}},
        {"Size from the keyboard: Right picks the edge, Right, Return",
         [](const auto& t) { return t.keyboard(SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_RETURN}); }, {0, 0, 8, 0}},
        {"Size from the keyboard given up: Down, Down, Escape",
         [](const auto& t) { return t.keyboard(SC_SIZE, {VK_DOWN, VK_DOWN, VK_ESCAPE}); }, {0, 0, 0, 0}},
    };
    for (const SizeMoveCase& sizeMove : cases)
    {
        SCOPED_TRACE(sizeMove.what);
        RECT expected = rectOf(child);
        expected = {expected.left + sizeMove.change.left, expected.top + sizeMove.change.top,
                    expected.right + sizeMove.change.right, expected.bottom + sizeMove.change.bottom};
        ASSERT_TRUE(endsOneLoop([&] { return sizeMove.action(*this); }));
        ASSERT_TRUE(frameMapped()) << "the main window was unmapped";
        EXPECT_TRUE(::IsWindowVisible(frame));
        EXPECT_EQ(rectOf(child), expected);
    }
    EXPECT_FALSE(display.screenshot("mfc/mdi-other-display").empty());

    // A minimised child: a drag moves it, a click without a move opens its system menu.
    ::SendMessageA(child, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(::IsIconic(child));
    const POINT icon = captionPoint();
    ASSERT_EQ(hitTest(icon), HTCAPTION);
    RECT moved = rectOf(child);
    ::OffsetRect(&moved, 30, -20);
    ASSERT_TRUE(endsOneLoop([&] { return drag(icon, {30, -20}); }));
    EXPECT_EQ(rectOf(child), moved);
    ASSERT_TRUE(endsOneLoop([&] { return click(captionPoint()); }));
    HWND menu = nullptr;
    EXPECT_TRUE(waitFor([&] { return (menu = shownPopup()) != nullptr; })) << "no system menu";
    if (menu)
        ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(waitFor([&] { return shownPopup() == nullptr; }));
    EXPECT_EQ(rectOf(child), moved);
    ASSERT_TRUE(frameMapped());
    ::SendMessageA(child, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_FALSE(::IsIconic(child));

    // The cursor counts only inside the MDI client, as the system's loop clips it there: a drag
    // past the client's left edge leaves the caption's pressed point on that edge.
    RECT client{};
    ::GetClientRect(::GetParent(child), &client);
    ::MapWindowPoints(::GetParent(child), nullptr, reinterpret_cast<POINT*>(&client), 2);
    const POINT caption = captionPoint();
    const RECT before = rectOf(child);
    ASSERT_GT(client.left, 0);
    ASSERT_TRUE(endsOneLoop([&] { return drag(caption, {-caption.x, 0}); }));  // to the screen's left edge
    EXPECT_EQ(rectOf(child).left, before.left + client.left - caption.x);
    EXPECT_TRUE(frameMapped());
}

} // namespace
