// Framework control bars over the kit's bars: the record and hook defaults, then the windows in
// an MDI frame that keeps the active bar as the shell's main frame does.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <vector>

#include "PumpMessages.h"
#include "Screenshot.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Stingray/ActiveBarFrame.h"
#include "Zfw/Stingray/ControlBarImpl.h"

using Zfw::Mfc::BaseControlBar;
using Zfw::Stingray::ControlBarImpl;
using Zfw::Stingray::PinnedControlbarImpl;

using zfwstingraytest::pumpMessages;

namespace {

// MFC finds the application through this object; the fixture sets its frame as the main window
// here.
CWinApp theApp("ZfwStingrayBarsTest");

// The shell's main frame as far as bars see it: it keeps the active bar and counts commands.
class FakeWorkbook : public SECMDIFrameWnd, public Zfw::Stingray::ActiveBarFrame {
public:
    BaseControlBar* getActiveControlBar() override { return active; }
    void setActiveControlBar(BaseControlBar* bar) override { active = bar; }
    BaseControlBar* active = nullptr;
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the base routes it, so an empty list proves that no command reached the
        // frame. The low word is the command id; the high word holds the notification code.
        commands.push_back(LOWORD(wParam));
        return SECMDIFrameWnd::OnCommand(wParam, lParam);
    }
};

// Records the hooks the window calls.
class ProbeBar : public BaseControlBar {
public:
    std::vector<const char*> calls;
    // Window state at the moment of the onSetVisible call, which shows whether the hook ran before
    // or after the window appeared.
    bool visibleWhenTold = false;
    int onCreate(LPCREATESTRUCT cs) override
    {
        calls.push_back("onCreate");
        return BaseControlBar::onCreate(cs);
    }
    bool preCreateWindow(CREATESTRUCT& cs) override
    {
        calls.push_back("preCreateWindow");
        return BaseControlBar::preCreateWindow(cs);
    }
    void onSetVisible(bool) override
    {
        calls.push_back("onSetVisible");
        visibleWhenTold = isWindowVisible();
    }
};

PinnedControlbarImpl* implOf(BaseControlBar& bar)
{
    // The cast gives null when the bar's window object is of another class.
    return dynamic_cast<PinnedControlbarImpl*>(bar.getControlBar());
}

LPARAM pointAt(const CPoint& point)
{
    // Packed as mouse messages carry it, x in the low word and y in the high one: (5, 2) becomes
    // 0x00020005.
    return MAKELPARAM(point.x, point.y);
}

class BarWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On the heap, because an MFC frame deletes itself once its window is destroyed; TearDown
        // therefore has no delete.
        frame = new FakeWorkbook;
        ASSERT_TRUE(frame->Create(nullptr, "Workbook", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        theApp.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        // Cleared before the frame goes, because MFC posts a quit message when the main window is
        // destroyed, and that would reach the message pump.
        theApp.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        pumpMessages();
    }

    // A pinnable bar docked at the bottom of the frame.
    void dockPinnable(ProbeBar& bar, UINT id)
    {
        ASSERT_TRUE(bar.create(frame, "Output", WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, PinnedControlbarImpl::PIN_BUTTON, id,
                               nullptr, CSize(0, 0)));
        bar.enableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(bar.getControlBar(), AFX_IDW_DOCKBAR_BOTTOM);
        // Layout and a forced repaint come before the return, so the tests read the pin's
        // rectangle from a bar that has its final place.
        frame->RecalcLayout();
        bar.invalidate(false);
        bar.updateWindow();
        pumpMessages();
    }

    FakeWorkbook* frame = nullptr;
};

} // namespace

TEST(ControlBarRecord, DefaultsAndHooks)
{
    ProbeBar bar;
    Zfw::Mfc::SimpleCtrlBar record(new ProbeBar, 0xE900, "Console", WS_CHILD, 0);
    // Neither value was passed in, so these are the constructor's own defaults.
    EXPECT_EQ(15u, record.getDockableFlags());
    EXPECT_EQ(8u, record.getDefaultDock());
    EXPECT_EQ("Console", record.getName());
    EXPECT_EQ(0xE900u, record.getID());

    // No parent: no window, but the maximum size is kept.
    EXPECT_FALSE(bar.create(nullptr, "Floating", WS_CHILD, 0, 0xE901, nullptr, CSize(200, 100)));
    // 300 by 50 is asked for against a maximum of 200 by 100: the width is cut to 200, and the
    // height, already below its limit, stays 50.
    WINDOWPOS position{};
    position.cx = 300;
    position.cy = 50;
    EXPECT_FALSE(bar.onWindowPosChanging(&position));
    EXPECT_EQ(200, position.cx);
    EXPECT_EQ(50, position.cy);

    // A bar that was never created has a maximum of 0 by 0, which counts as a real limit, so both
    // dimensions are cut to 0.
    ProbeBar unsized;
    WINDOWPOS any{};
    any.cx = 30;
    any.cy = 40;
    unsized.onWindowPosChanging(&any);
    EXPECT_EQ(0, any.cx);
    EXPECT_EQ(0, any.cy);

    // Hide and Docking are the window's own commands; others are not.
    EXPECT_EQ(TRUE, bar.OnCmdMsg(ControlBarImpl::MID_DOCKING, CN_COMMAND, nullptr, nullptr));
    // FALSE tells the command routing to go on looking for a handler.
    EXPECT_EQ(FALSE, bar.OnCmdMsg(0x9F00, CN_COMMAND, nullptr, nullptr));
    EXPECT_NE(0u, ControlBarImpl::MID_CONTROLBAR_ACTIVATE);
}

TEST_F(BarWindows, BothCreationPathsAddTheKitStyles)
{
    // The two bars differ in their size argument, a real size against 0 by 0, and must end up with
    // the same kit styles.
    ProbeBar sized, unsized;
    ASSERT_TRUE(sized.create(frame, "Sized", WS_CHILD | WS_VISIBLE | CBRS_LEFT, 0, 0xE910, nullptr, CSize(200, 100)));
    ASSERT_TRUE(unsized.create(frame, "Unsized", WS_CHILD | WS_VISIBLE | CBRS_RIGHT, 0, 0xE911, nullptr, CSize(0, 0)));
    // The mask picks out five bits and all five must be set; other style bits do not matter.
    EXPECT_EQ(0xF10u, implOf(sized)->GetExBarStyle() & 0xF10u);
    EXPECT_EQ(0xF10u, implOf(unsized)->GetExBarStyle() & 0xF10u);
    EXPECT_EQ(CSize(200, 100), implOf(sized)->m_szFloat);
    // Created with 0 where dockPinnable passes PIN_BUTTON, so it has no pin.
    EXPECT_FALSE(implOf(unsized)->hasPin());
    // Creation calls just these two hooks, in this order; in particular it does not report a
    // change of visibility, although the window is created visible.
    EXPECT_EQ((std::vector<const char*>{"preCreateWindow", "onCreate"}), sized.calls);
    EXPECT_EQ(200, sized.getMaxWidth());
    // The bars are locals, so their windows are destroyed here, before the objects go and before
    // TearDown destroys the frame.
    sized.destroyWindow();
    unsized.destroyWindow();
}

TEST_F(BarWindows, APinnedBarSurvivesHidingUntilItsPinIsReleased)
{
    ProbeBar bar;
    dockPinnable(bar, 0xE920);
    PinnedControlbarImpl* impl = implOf(bar);
    ASSERT_TRUE(impl->hasPin());
    // Measured once while docked, in client coordinates, and used for both clicks below.
    const CRect pin = impl->getPinRect();
    ASSERT_FALSE(pin.IsRectEmpty());

    impl->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointAt(pin.CenterPoint()));
    impl->SendMessage(WM_LBUTTONUP, 0, pointAt(pin.CenterPoint()));
    EXPECT_TRUE(bar.isPinned());
    pumpMessages();
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "stingray-pinned-bar").empty());

    // A pinned bar stays visible when told to hide, but the request is remembered, as the next
    // click shows.
    bar.showBar(false);
    pumpMessages();
    EXPECT_TRUE(bar.isWindowVisible());

    // The press alone releases the pin, and the hide asked for earlier then takes effect without
    // another showBar call.
    impl->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointAt(pin.CenterPoint()));
    pumpMessages();
    EXPECT_FALSE(bar.isPinned());
    EXPECT_FALSE(bar.isWindowVisible());

    bar.setVisible(true);
    pumpMessages();
    EXPECT_TRUE(bar.isWindowVisible());
    EXPECT_TRUE(bar.visibleWhenTold) << "onSetVisible comes after the proxy showed the window";
    bar.destroyWindow();
}

TEST_F(BarWindows, DoubleClickOnThePinAndPinClicksWhileFloatingChangeNothing)
{
    ProbeBar bar;
    dockPinnable(bar, 0xE930);
    PinnedControlbarImpl* impl = implOf(bar);
    const CRect pin = impl->getPinRect();
    // A double click on a docked MFC bar normally floats it; on the pin it must not.
    impl->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, pointAt(pin.CenterPoint()));
    pumpMessages();
    EXPECT_FALSE(impl->IsFloating());

    frame->FloatControlBar(impl, CPoint(200, 200));
    pumpMessages();
    ASSERT_TRUE(impl->IsFloating());
    // The rectangle dates from the docked state. A floating bar must ignore a click at that place
    // and stay unpinned.
    impl->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointAt(pin.CenterPoint()));
    impl->SendMessage(WM_LBUTTONUP, 0, pointAt(pin.CenterPoint()));
    pumpMessages();
    EXPECT_FALSE(bar.isPinned());
    bar.destroyWindow();
}

TEST_F(BarWindows, ActivationAndUnhandledChildCommands)
{
    ProbeBar bar;
    dockPinnable(bar, 0xE940);
    PinnedControlbarImpl* impl = implOf(bar);
    // The first parameter decides: 1 puts the bar in the frame's slot and 0 empties the slot
    // again.
    EXPECT_EQ(1, impl->SendMessage(ControlBarImpl::MID_CONTROLBAR_ACTIVATE, 1, 0));
    EXPECT_EQ(&bar, frame->active);
    impl->SendMessage(ControlBarImpl::MID_CONTROLBAR_ACTIVATE, 0, 0);
    EXPECT_EQ(nullptr, frame->active);

    // A child's command that the bar does not handle stays in the bar.
    HWND child = ::CreateWindowExA(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE, 20, 20, 40, 20, impl->m_hWnd,
                                   reinterpret_cast<HMENU>(UINT_PTR(0x9F10)), nullptr, nullptr);
    // Starts from an empty list, so that an entry found below can only come from the click.
    frame->commands.clear();
    // Built as a button reports a click: its id in the low word, the notification code in the high
    // word and its handle in lParam. The result 0 and the empty list show that the frame never saw
    // it.
    EXPECT_EQ(0, impl->SendMessage(WM_COMMAND, MAKEWPARAM(0x9F10, BN_CLICKED), reinterpret_cast<LPARAM>(child)));
    EXPECT_TRUE(frame->commands.empty());

    // Hide is the shell's: the bar goes at once.
    impl->SendMessage(WM_COMMAND, ControlBarImpl::MID_HIDE, 0);
    pumpMessages();
    EXPECT_FALSE(bar.isWindowVisible());

    // Destroying a bar clears the slot that names it.
    {
        // The inner scope ends this bar's life before the last check, so a slot that was not
        // cleared would be left pointing at a dead object.
        ProbeBar passing;
        dockPinnable(passing, 0xE941);
        passing.setActive(true);
        EXPECT_EQ(&passing, frame->active);
        passing.destroyWindow();
    }
    EXPECT_EQ(nullptr, frame->active);
    bar.destroyWindow();
}
