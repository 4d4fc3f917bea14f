// The framework's toolbar with its combo box and slider under Xvfb: what they take from and send
// on the post office, the order of Enter's record and command, the label's place, informBtns (the
// plain combo box's messages reaching the extended box), the unmovable toolbar, the bar record
// and the bar notifications. A screenshot of the toolbar is kept under build/artifacts.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostOficeLog.h"
#include "PumpMessages.h"
#include "Screenshot.h"
#include "Zfw/Msg.h"
#include "Zfw/Stingray/CustomToolBar.h"
#include "Zfw/Stingray/DockState.h"
#include "Zfw/Stingray/ToolbarControls.h"

using Zfw::Stingray::ControlBarInfoEx;
using Zfw::Stingray::CustomComboBtn;
using Zfw::Stingray::CustomSliderBtn;
using Zfw::Stingray::CustomToolBar;
using Zfw::Stingray::CustomToolbarBtn;
using zfwstingraytest::PostOficeLog;

namespace {

CWinApp theApp("ZfwStingrayToolBarTest");

constexpr UINT kBarId = 0xE840;
constexpr UINT kComboCmd = 0x8101;
constexpr UINT kComboCtrl = 0x8201;
constexpr UINT kSliderCmd = 0x8102;
constexpr UINT kSliderCtrl = 0x8202;
constexpr int kDropHeight = 160;

// A combo button that also shows what reaches the kit's InformBtn.
class ProbeCombo : public CustomComboBtn {
    DECLARE_BUTTON(ProbeCombo)
public:
    BOOL InformBtn(UINT code, void*) override
    {
        kitCodes.push_back(code);
        return TRUE;
    }
    std::vector<UINT> kitCodes;
};

IMPLEMENT_BUTTON(ProbeCombo)

BEGIN_BUTTON_MAP(controlButtons)
    BUTTON_MAP_ENTRY(ProbeCombo, kComboCmd, TBBS_BUTTON, kComboCtrl, CBS_DROPDOWN | WS_VSCROLL, MAKELONG(180, 180), kDropHeight, 0)
    BUTTON_MAP_ENTRY(CustomSliderBtn, kSliderCmd, TBBS_BUTTON, kSliderCtrl, TBS_HORZ | TBS_AUTOTICKS, MAKELONG(140, 140), 22, 0)
END_BUTTON_MAP()

const UINT barButtons[] = {ID_FILE_NEW, ID_FILE_OPEN, 0, kComboCmd, kSliderCmd};

const UINT enterPressed = Zfw::Msg::requestWindowMessage("MID_CBN_ENTER_PRESSED");
const UINT thumbMoved = Zfw::Msg::requestWindowMessage("MID_SLIDER_THUMB_MOVED");

// The main window: its toolbar comes from the kit's manager as a framework toolbar; commands
// that reach it are logged with the post office's traffic.
class ControlsFrame : public SECFrameWnd {
public:
    explicit ControlsFrame(PostOficeLog& log) : manager(this), log(log)
    {
        SetControlBarManager(&manager);
        manager.SetButtonMap(controlButtons);
        manager.SetToolBarClass(RUNTIME_CLASS(CustomToolBar));
    }
    CustomToolBar* bar() const { return dynamic_cast<CustomToolBar*>(manager.GetToolBar(kBarId)); }

    SECToolBarManager manager;
    PostOficeLog& log;
    std::vector<LPARAM> commandWindows;
    std::vector<int> comboNotifications;  // routed here by the combo's container

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        if (id == kComboCtrl && !handlerInfo && code != static_cast<int>(CN_UPDATE_COMMAND_UI))
            comboNotifications.push_back(code);
        return SECFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == enterPressed || HIWORD(wParam) == thumbMoved) {
            log.lines.push_back(std::string(HIWORD(wParam) == enterPressed ? "enter:" : "thumb:") +
                                std::to_string(LOWORD(wParam)));
            commandWindows.push_back(lParam);
        }
        return SECFrameWnd::OnCommand(wParam, lParam);
    }
};

// Dispatches queued messages through the thread's pre-translation, as the application's loop does.
void pumpTranslated()
{
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (AfxGetThread()->PreTranslateMessage(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(20);
    }
}

LPARAM pointParam(CPoint point)
{
    return zfwstingraytest::pointParam(point.x, point.y);
}

template <class T>
T* findButton(SECCustomToolBar& bar)
{
    for (int i = 0; i < bar.GetBtnCount(); ++i)
        if (auto* button = dynamic_cast<T*>(bar.GetBtn(i)))
            return button;
    return nullptr;
}

CRect childRect(CWnd& child, CWnd& parent)
{
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

class ToolBarControls : public ::testing::Test {
protected:
    void TearDown() override
    {
        theApp.m_pMainWnd = nullptr;
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        pumpTranslated();
    }

    // The frame with its toolbar, made after the test set what the post office answers.
    void makeFrame()
    {
        frame = new ControlsFrame(log);
        ASSERT_TRUE(frame->Create(nullptr, "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 720, 240)));
        theApp.m_pMainWnd = frame;
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->manager.DefineDefaultToolBar(kBarId, "Controls", 5, barButtons);
        ASSERT_TRUE(frame->manager.SetDefaultDockState());
        frame->RecalcLayout();
        frame->UpdateWindow();
        pumpTranslated();
        bar = frame->bar();
        ASSERT_NE(bar, nullptr);
        combo = findButton<ProbeCombo>(*bar);
        slider = findButton<CustomSliderBtn>(*bar);
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(combo->getCombo()->m_hWnd, nullptr);
        log.lines.clear();
    }

    LRESULT inform(UINT id, UINT code, UINT message, WPARAM wParam, LPARAM lParam)
    {
        CustomToolbarBtn::InformData data{0, message, wParam, lParam};
        LRESULT result = -7;
        bar->informBtns(id, code, &data, &result, false);
        return result;
    }

    // Drags the slider's thumb to x (slider client coordinates).
    void dragThumbTo(int x)
    {
        CRect thumb;
        slider->SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        const CPoint grab = thumb.CenterPoint();
        slider->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(grab));
        slider->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(CPoint(x, grab.y)));
        slider->PostMessage(WM_LBUTTONUP, 0, pointParam(CPoint(x, grab.y)));
        pumpTranslated();
    }

    PostOficeLog log;
    ControlsFrame* frame = nullptr;
    CustomToolBar* bar = nullptr;
    ProbeCombo* combo = nullptr;
    CustomSliderBtn* slider = nullptr;
};

TEST_F(ToolBarControls, InitChannelsFillComboAndSlider)
{
    log.sliderPosition = 30;
    makeFrame();
    CComboBoxEx& box = *combo->getCombo();
    EXPECT_EQ(2, box.SendMessage(CB_GETCOUNT));
    EXPECT_EQ(1, box.SendMessage(CB_GETCURSEL));
    EXPECT_EQ("Zoom", combo->getLabel());
    EXPECT_EQ(30, slider->SendMessage(TBM_GETPOS));
    EXPECT_EQ(100, slider->SendMessage(TBM_GETRANGEMAX));
    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "stingray-toolbar-controls").empty());
}

TEST_F(ToolBarControls, EnterSendsSynchroRecordThenCommandToMainWindow)
{
    makeFrame();
    HWND edit = reinterpret_cast<HWND>(combo->getCombo()->SendMessage(CBEM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextA(edit, "42");
    ::SetFocus(edit);
    ::PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
    pumpTranslated();

    EXPECT_EQ((std::vector<std::string>{"synchro:42", "enter:" + std::to_string(kComboCtrl)}), log.lines);
    ASSERT_EQ(1u, frame->commandWindows.size());
    EXPECT_EQ(reinterpret_cast<LPARAM>(combo->getCombo()->m_hWnd), frame->commandWindows[0]);
}

TEST_F(ToolBarControls, SelectionGoesOnTheSelectChannelAndOnToTheMainWindow)
{
    makeFrame();
    CComboBoxEx& box = *combo->getCombo();
    box.SendMessage(CB_SETCURSEL, 0);
    frame->comboNotifications.clear();
    combo->SendMessage(WM_COMMAND, MAKEWPARAM(kComboCtrl, CBN_SELENDOK), reinterpret_cast<LPARAM>(box.m_hWnd));
    EXPECT_EQ((std::vector<std::string>{"select:0"}), log.lines);
    EXPECT_EQ((std::vector<int>{CBN_SELENDOK}), frame->comboNotifications);
}

TEST_F(ToolBarControls, ProgramMoveIsNotReportedAndMouseMoveOnce)
{
    makeFrame();
    // TBM_SETPOS through informBtns: the program's position.
    inform(kSliderCmd, CustomToolbarBtn::sendMessageCode, TBM_SETPOS, TRUE, 40);
    EXPECT_EQ(40, slider->SendMessage(TBM_GETPOS));
    EXPECT_EQ(40, slider->getLastPosition());
    EXPECT_TRUE(log.only("slider:").empty());

    CRect thumb;
    slider->SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int target = thumb.CenterPoint().x + 35;
    dragThumbTo(target);
    dragThumbTo(target);  // the same place again
    const int position = static_cast<int>(slider->SendMessage(TBM_GETPOS));
    EXPECT_NE(40, position);
    EXPECT_EQ((std::vector<std::string>{"slider:" + std::to_string(position)}), log.only("slider:"));
    EXPECT_EQ((std::vector<std::string>{"thumb:" + std::to_string(kSliderCtrl)}), log.only("thumb:"));
}

TEST_F(ToolBarControls, LabelSideDecidesWhereTheComboBoxStands)
{
    // Left: the combo starts a label width in and reaches the right edge.
    makeFrame();
    CRect client;
    combo->GetClientRect(&client);
    const int labelWidth = combo->getLabelRect().Width();
    ASSERT_GT(labelWidth, 0);
    CRect box = childRect(*combo->getCombo(), *combo);
    EXPECT_EQ(labelWidth, box.left);
    EXPECT_EQ(client.right, box.right);
    TearDown();

    // Right: from the left edge to a label width before the right edge.
    log.comboLabelLeft = false;
    makeFrame();
    combo->GetClientRect(&client);
    box = childRect(*combo->getCombo(), *combo);
    EXPECT_FALSE(combo->isLabelLeft());
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(client.right - combo->getLabelRect().Width(), box.right);
}

TEST_F(ToolBarControls, InformBtnsRoutesByCodeAndMessage)
{
    makeFrame();
    // A combo-box message goes to the combo box whatever the code.
    EXPECT_EQ(2, inform(kComboCmd, 5, CB_GETCOUNT, 0, 0));
    EXPECT_TRUE(combo->kitCodes.empty());
    // Code 257 with a text message goes to the box's edit part, with another message to the
    // container window.
    EXPECT_EQ(combo->m_hWnd, reinterpret_cast<HWND>(::GetParent(combo->getCombo()->m_hWnd)));
    inform(kComboCmd, CustomToolbarBtn::sendMessageCode, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("box"));
    EXPECT_EQ("box", combo->getCombo()->getText());
    char text[16] = {};
    EXPECT_EQ(3, inform(kComboCmd, CustomToolbarBtn::sendMessageCode, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)));
    EXPECT_STREQ("box", text);
    combo->GetWindowText(text, sizeof text);
    EXPECT_STREQ("", text);
    const LRESULT containerFont = combo->SendMessage(WM_GETFONT);
    EXPECT_NE(containerFont, combo->getCombo()->SendMessage(WM_GETFONT));
    EXPECT_EQ(containerFont, inform(kComboCmd, CustomToolbarBtn::sendMessageCode, WM_GETFONT, 0, 0));
    EXPECT_TRUE(combo->kitCodes.empty());
    // The plain combo box's string messages, as the extended box takes them.
    EXPECT_EQ(2, inform(kComboCmd, 5, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("gamma")));
    EXPECT_EQ(0, inform(kComboCmd, 5, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("Beta two")));
    EXPECT_EQ(4, inform(kComboCmd, 5, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(2, inform(kComboCmd, 5, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("BETA")));  // after item 0
    EXPECT_EQ(2, combo->getCombo()->SendMessage(CB_GETCURSEL));
    EXPECT_EQ(CB_ERR, inform(kComboCmd, 5, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("delta")));
    EXPECT_EQ(2, combo->getCombo()->SendMessage(CB_GETCURSEL));
    // Another code with another message: the kit's InformBtn.
    inform(kComboCmd, 5, WM_GETTEXTLENGTH, 0, 0);
    EXPECT_EQ((std::vector<UINT>{5}), combo->kitCodes);
    // A button of another command is not asked.
    inform(ID_FILE_NEW, 5, WM_GETTEXTLENGTH, 0, 0);
    EXPECT_EQ(1u, combo->kitCodes.size());
    // Broadcast: the manager's way, through the kit's InformBtn of every toolbar.
    CustomToolbarBtn::InformData data{0, CB_GETCOUNT, 0, 0};
    bar->informBtns(kComboCmd, 6, &data, nullptr, true);
    EXPECT_EQ((std::vector<UINT>{5, 6}), combo->kitCodes);
}

TEST_F(ToolBarControls, UnmovableToolBarKeepsTooltipsButDragsNothing)
{
    makeFrame();
    CRect first;
    bar->GetItemRect(0, &first);
    const CPoint on = first.CenterPoint();
    const CPoint away(on.x, on.y + 150);  // below every toolbar: a drag there removes the button
    auto dragFirst = [&] {
        frame->manager.EnableConfigMode(TRUE);
        bar->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(on));
        bar->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(away));
        bar->PostMessage(WM_LBUTTONUP, 0, pointParam(away));
        pumpTranslated();
        frame->manager.EnableConfigMode(FALSE);
    };

    bar->setUnmovable(true);
    TOOLINFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(static_cast<INT_PTR>(ID_FILE_NEW), bar->OnToolHitTest(on, &info));
    EXPECT_EQ(0, bar->OnToolHitTest(on, nullptr));
    dragFirst();
    EXPECT_EQ(5, bar->GetBtnCount());
    EXPECT_EQ(ID_FILE_NEW, bar->GetItemID(0));

    bar->setUnmovable(false);
    dragFirst();
    EXPECT_EQ(4, bar->GetBtnCount());
    EXPECT_EQ(ID_FILE_OPEN, bar->GetItemID(0));
}

TEST_F(ToolBarControls, BarRecordAndRebuildKeepButtonStates)
{
    makeFrame();
    SECControlBarInfo info;
    bar->GetBarInfoEx(&info);
    auto* record = dynamic_cast<ControlBarInfoEx*>(info.m_pBarInfoEx);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ("Controls", std::string(record->m_strBarName));
    ASSERT_EQ(5u, record->m_btnInfo.size());
    EXPECT_EQ(0u, record->m_btnInfo[2].m_nID);
    EXPECT_TRUE(record->m_btnInfo[2].m_nStyle & TBBS_SEPARATOR);
    EXPECT_EQ(kComboCmd, record->m_btnInfo[3].m_nID);
    EXPECT_FALSE(record->m_btnInfo[3].m_data.empty());

    // States set after the record was taken survive the rebuild from it.
    bar->SetButtonStyle(0, TBBS_CHECKBOX | TBBS_CHECKED);
    bar->SetButtonStyle(1, TBBS_DISABLED);
    bar->SetBarInfoEx(&info, frame);
    ASSERT_EQ(5, bar->GetBtnCount());
    EXPECT_TRUE(bar->GetButtonStyle(0) & TBBS_CHECKED);
    EXPECT_TRUE(bar->GetButtonStyle(1) & TBBS_DISABLED);
    EXPECT_FALSE(bar->GetButtonStyle(4) & TBBS_DISABLED);
    EXPECT_NE(findButton<ProbeCombo>(*bar), nullptr);
}

TEST_F(ToolBarControls, BarNotificationsFollowShowHideMoveAddRemove)
{
    makeFrame();
    auto last = [&] { return log.only("bar:"); };
    // Showing and hiding also moves the window: 4 follows.
    bar->ShowWindow(SW_HIDE);
    EXPECT_EQ((std::vector<std::string>{"bar:2", "bar:4"}), last());
    log.lines.clear();
    bar->ShowWindow(SW_SHOW);
    EXPECT_EQ((std::vector<std::string>{"bar:3", "bar:4"}), last());
    log.lines.clear();
    bar->SetWindowPos(nullptr, 4, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ((std::vector<std::string>{"bar:4"}), last());
    log.lines.clear();
    EXPECT_TRUE(bar->AddButton(0, ID_FILE_SAVE, TRUE, TRUE));
    EXPECT_EQ((std::vector<std::string>{"bar:0"}), last());
    log.lines.clear();
    EXPECT_TRUE(bar->RemoveButton(0, TRUE));
    EXPECT_EQ((std::vector<std::string>{"bar:1"}), last());
}

} // namespace
