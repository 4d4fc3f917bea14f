// The framework's menu bar in a workbook frame under Xvfb: the caption buttons of a maximised
// child (kept out of the stored record, there once after a rebuild, drawn from the child's style
// and system menu), the double click on the child's icon, the button height. A screenshot of
// the bar with the caption buttons is kept under build/artifacts.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <vector>

#include "PostOficeLog.h"
#include "PumpMessages.h"
#include "Screenshot.h"
#include "Zfw/Stingray/CustomMenuBar.h"

using Zfw::Stingray::CustomCaptionBtn;
using Zfw::Stingray::CustomMenuBar;
using zfwstingraytest::pumpMessages;

namespace {

CWinApp theApp("ZfwStingrayMenuBarTest");

// Keeps the system commands that reach it.
class Sheet : public SECWorksheetWnd {
public:
    std::vector<WPARAM> systemCommands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SYSCOMMAND)
            systemCommands.push_back(wParam & 0xFFF0);
        return SECWorksheetWnd::WindowProc(message, wParam, lParam);
    }
};

class MenuFrame : public SECWorkbookWnd {
public:
    BOOL make()
    {
        if (!Create(nullptr, "Menu bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 400)))
            return FALSE;
        EnableDocking(CBRS_ALIGN_ANY);
        menu = ::CreateMenu();
        for (const char* title : {"&File", "&Edit", "&View"}) {
            HMENU popup = ::CreatePopupMenu();
            ::AppendMenuA(popup, MF_STRING, 0xE100, "&New");
            ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
        }
        if (!menuBar.CreateEx(CBRS_EX_COOL, this, WS_CHILD | WS_VISIBLE | CBRS_TOP))
            return FALSE;
        menuBar.SetMenu(menu);
        menuBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&menuBar, AFX_IDW_DOCKBAR_TOP);
        RecalcLayout();
        return TRUE;
    }
    ~MenuFrame() override
    {
        if (menu)
            ::DestroyMenu(menu);
    }

    CustomMenuBar menuBar;
    HMENU menu = nullptr;
};

int countOfType(const SECCustomToolBar& bar, UINT type)
{
    int count = 0;
    for (int i = 0; i < bar.GetBtnCount(); ++i)
        count += bar.GetBtn(i)->m_nType == type ? 1 : 0;
    return count;
}

class MenuBarWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new MenuFrame;
        ASSERT_TRUE(frame->make());
        theApp.m_pMainWnd = frame;
        pumpMessages();
    }
    void TearDown() override
    {
        theApp.m_pMainWnd = nullptr;
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        pumpMessages();
    }

    // A maximised child with the given style.
    Sheet* maximisedChild(DWORD style)
    {
        auto* sheet = new Sheet;
        if (!sheet->Create(nullptr, "Registers", WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 300, 200), frame))
            return nullptr;
        sheet->SetSheetIcon(::LoadIconA(nullptr, IDI_INFORMATION));
        sheet->MDIActivate();
        sheet->MDIMaximize();
        pumpMessages();
        bar().OnZoomChange(0);
        return sheet;
    }
    CustomMenuBar& bar() { return frame->menuBar; }

    MenuFrame* frame = nullptr;
};

TEST_F(MenuBarWindows, CaptionButtonsStayOutOfTheRecordAndComeBackOnce)
{
    ASSERT_NE(maximisedChild(WS_OVERLAPPEDWINDOW), nullptr);
    ASSERT_EQ(5, bar().GetBtnCount());
    EXPECT_EQ(static_cast<UINT>(SECStdBtn::typeCapMenu), bar().GetBtn(0)->m_nType);
    EXPECT_EQ(static_cast<UINT>(SECStdBtn::typeCaption), bar().GetBtn(4)->m_nType);
    EXPECT_FALSE(bar().getCaptionButtons().IsHidden());
    EXPECT_EQ(+CustomMenuBar::kCaptionId, bar().getCaptionButtons().m_nID);
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "stingray-menubar-captions").empty());

    SECControlBarInfo info;
    bar().GetBarInfoEx(&info);
    auto* record = dynamic_cast<SECCustomToolBarInfoEx*>(info.m_pBarInfoEx);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(3u, record->GetBtnCount());
    EXPECT_EQ(5, bar().GetBtnCount());

    bar().SetBarInfoEx(&info, frame);
    EXPECT_EQ(5, bar().GetBtnCount());
    EXPECT_EQ(1, countOfType(bar(), SECStdBtn::typeCapMenu));
    EXPECT_EQ(1, countOfType(bar(), SECStdBtn::typeCaption));
    EXPECT_EQ(static_cast<UINT>(SECStdBtn::typeCaption), bar().GetBtn(4)->m_nType);

    bar().ResetMenus(FALSE);
    EXPECT_EQ(1, countOfType(bar(), SECStdBtn::typeCaption));
    EXPECT_FALSE(bar().getCaptionButtons().IsHidden());
}

TEST_F(MenuBarWindows, CaptionPartsFollowTheChildsBoxesAndClose)
{
    const UINT inactive = DFCS_INACTIVE;
    struct Case {
        DWORD style;
        bool minimiseInactive;
        bool restoreInactive;
    };
    // Minimise follows the minimise box, restore the maximise box.
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, false, false},
        {WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX, true, false},
        {WS_OVERLAPPEDWINDOW & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX), true, true},
    };
    for (const Case& c : cases) {
        Sheet* sheet = maximisedChild(c.style);
        ASSERT_NE(sheet, nullptr);
        const CustomCaptionBtn& caption = bar().getCaptionButtons();
        EXPECT_EQ(c.minimiseInactive, (caption.partState(0) & inactive) != 0) << std::hex << c.style;
        EXPECT_EQ(c.restoreInactive, (caption.partState(1) & inactive) != 0) << std::hex << c.style;
        EXPECT_FALSE(caption.partState(2) & inactive);
        sheet->DestroyWindow();
        pumpMessages();
    }
    // A greyed Close in the system menu makes the close part inactive.
    Sheet* sheet = maximisedChild(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(sheet, nullptr);
    ::EnableMenuItem(::GetSystemMenu(sheet->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_TRUE(bar().getCaptionButtons().partState(2) & inactive);
}

TEST_F(MenuBarWindows, RestoredChildHidesTheCaptionButtons)
{
    Sheet* sheet = maximisedChild(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(0, bar().OnZoomChange(0));  // nothing changed
    // The workbook asks again when the child's zoom changes.
    sheet->MDIRestore();
    pumpMessages();
    EXPECT_TRUE(bar().getCaptionButtons().IsHidden());
    EXPECT_TRUE(bar().getSystemMenuButton().IsHidden());
    EXPECT_EQ(0, bar().OnZoomChange(0));
}

TEST_F(MenuBarWindows, DoubleClickOnTheIconRunsTheDefaultSystemCommand)
{
    Sheet* sheet = maximisedChild(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(sheet, nullptr);
    ::SetMenuDefaultItem(::GetSystemMenu(sheet->m_hWnd, FALSE), SC_RESTORE, FALSE);
    sheet->systemCommands.clear();
    const CPoint icon = bar().getSystemMenuButton().GetRect().CenterPoint();
    bar().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(icon.x, icon.y));
    pumpMessages();
    EXPECT_EQ((std::vector<WPARAM>{SC_RESTORE}), sheet->systemCommands);
    EXPECT_FALSE(sheet->IsZoomed());
    // The bar stays docked.
    EXPECT_FALSE(bar().IsFloating());
}

TEST_F(MenuBarWindows, ButtonHeightIsTheMenuFontsPlusTwelve)
{
    LOGFONTA font{};
    ASSERT_NE(bar().GetMenuFont(), nullptr);
    bar().GetMenuFont()->GetLogFont(&font);
    EXPECT_EQ(std::abs(static_cast<int>(font.lfHeight)) + 12, bar().GetStdBtnHeight());
}

TEST_F(MenuBarWindows, ShowHideAndMoveAreReported)
{
    zfwstingraytest::PostOficeLog log;
    bar().ShowWindow(SW_HIDE);
    bar().ShowWindow(SW_SHOW);
    bar().SetWindowPos(nullptr, 2, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const std::vector<std::string> bars = log.only("bar:");
    ASSERT_GE(bars.size(), 3u);
    EXPECT_NE(std::find(bars.begin(), bars.end(), "bar:2"), bars.end());
    EXPECT_NE(std::find(bars.begin(), bars.end(), "bar:3"), bars.end());
    EXPECT_EQ("bar:4", bars.back());
}

} // namespace
