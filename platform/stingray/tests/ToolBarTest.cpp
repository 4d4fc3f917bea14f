// The kit's toolbars under Xvfb, driven by posted and sent messages: the standard toolbar made
// from resource 128 with bitmap 128, a click that sends its command to the frame, the combo box
// made from a button-map entry (its routed id, InformBtns), tooltips (TTN_NEEDTEXT,
// OnToolHitTest), buttons added, removed and dragged between toolbars, the buttons kept by the
// dock state. A screenshot of the frame with its toolbars is kept under build/artifacts.
#include "sample/ToolFrame.h"
#include "KitTesting.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using kittest::pumpMessages;
using kittest::buttonIds;
using kittest::pointParam;

using kitsample::ComboButton;
using kitsample::ToolFrame;

// Runs a sample frame with two toolbars and checks how the kit's manager, the bars and the frame
// work together. Each fixture test gets a new frame; input is posted or sent to a bar, and the
// outcome is read from the commands the frame recorded, the bars' items or a notification sink.
// The manager links the bars: it passes information to buttons, switches customise mode and
// creates the records behind the dock state. Item rectangles are in their own bar's client
// coordinates, so a point on another bar must be converted through the screen.
CRect itemRect(const SECCustomToolBar& bar, int index)
{
    CRect rect;
    bar.GetItemRect(index, &rect);
    return rect;
}

// Records the toolbar notifications sent to it.
class NotifySink : public CWnd
{
public:
    // A popup that is never shown; it exists only to have a window handle that can receive
    // notifications.
    BOOL make() { return CreateEx(0, AfxRegisterWndClass(0), "sink", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0); }
    // The message number comes from a function call, so it is compared here at run time. The
    // message is passed on in either case.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == SECToolBarManager::BarNotifyMessage())
            codes.push_back(static_cast<UINT>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> codes;
};

// Zero marks a separator, and separators take an index as well: eight commands and three
// separators make eleven items, with save at 2, a separator at 3 and cut at 4.
const std::vector<UINT> standardIds = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY,
                                       ID_EDIT_PASTE, 0, ID_FILE_PRINT, 0, ID_APP_ABOUT};

class KitToolBars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new ToolFrame;
        ASSERT_TRUE(frame->CreateSample());
        frame->InitialUpdateFrame(nullptr, TRUE);
        frame->UpdateWindow();
        standard = frame->standardBar();
        target = frame->targetBar();
        ASSERT_NE(standard, nullptr);
        ASSERT_NE(target, nullptr);
    }
    // Destroyed through its window rather than with delete, since an MFC frame deletes itself once
    // its window is gone. The check covers a frame whose creation failed.
    void TearDown() override
    {
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    CRect inFrame(CWnd& wnd)
    {
        CRect rect;
        wnd.GetWindowRect(&rect);
        frame->ScreenToClient(&rect);
        return rect;
    }
    // Both points are in the client coordinates of the bar that gets the press, even if the
    // release lies outside it. With different points this is a drag.
    void click(SECCustomToolBar& bar, CPoint down, CPoint up)
    {
        bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(down));
        bar.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(up));
        bar.PostMessage(WM_LBUTTONUP, 0, pointParam(up));
        pumpMessages();
    }
    // Looks the button up on each call, because the bar's buttons can be rebuilt; null if the
    // first button is of another type.
    ComboButton* comboButton() { return dynamic_cast<ComboButton*>(target->GetBtn(0)); }

    ToolFrame* frame = nullptr;
    SECCustomToolBar* standard = nullptr;
    SECCustomToolBar* target = nullptr;
};

TEST_F(KitToolBars, ResourceToolBarShowsItsButtonsInTheTopRow)
{
    EXPECT_EQ(buttonIds(*standard), standardIds);
    // 16x15 images in 23x22 buttons after the gripper; separators 8 wide.
    CRect first = itemRect(*standard, 0);
    EXPECT_EQ(first.Size(), CSize(23, 22));
    EXPECT_EQ(itemRect(*standard, 3).Width(), 8);
    EXPECT_EQ(itemRect(*standard, 1).left, first.right);
    EXPECT_GE(first.left, static_cast<LONG>(SECControlBar::gripperSize));

    // Both toolbars share the top row, the target bar after the standard one; the side bars and
    // the view start below it.
    CRect standardRect = inFrame(*standard);
    CRect targetRect = inFrame(*target);
    EXPECT_EQ(standardRect.top, 0);
    EXPECT_EQ(targetRect.top, 0);
    EXPECT_GE(targetRect.left, standardRect.right);
    EXPECT_EQ(inFrame(*frame->GetActiveView()).top, standardRect.bottom);
    EXPECT_EQ(inFrame(frame->projectBar).top, standardRect.bottom);

    // The images are drawn: the open button's folder is yellow, the face around it the system's.
    CClientDC screen(standard);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CRect client;
    standard->GetClientRect(&client);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&canvas);
    // A colour that neither check expects, so a spot the bar leaves unpainted fails the test.
    memory.FillSolidRect(&client, RGB(1, 2, 3));
    standard->DoPaint(&memory);
    CRect open = itemRect(*standard, 1);
    // A 16x15 image centred in a 23x22 button starts 3 pixels in, as (23 - 16) / 2 and (22 - 15) /
    // 2 both round down to 3. The rest is the position in the image: (4, 8) is in the folder, (1,
    // 1) in the background.
    EXPECT_EQ(memory.GetPixel(open.left + 3 + 4, open.top + 3 + 8), RGB(0xFF, 0xFF, 0x00));
    EXPECT_EQ(memory.GetPixel(open.left + 3 + 1, open.top + 3 + 1), ::GetSysColor(COLOR_BTNFACE));
    // The old bitmap goes back in first, because a bitmap still selected into a device context
    // cannot be deleted.
    memory.SelectObject(old);

    EXPECT_FALSE(kvtest::takeScreenshot(frame->m_hWnd, "stingray_toolbars").empty());
}

TEST_F(KitToolBars, AClickSendsTheButtonsCommandToTheFrame)
{
    CPoint save = itemRect(*standard, 2).CenterPoint();
    click(*standard, save, save);
    ASSERT_EQ(frame->commands.size(), 1u);
    // Toolbar buttons send notification code 0, unlike the combo box, whose code is the second
    // half of the pair.
    EXPECT_EQ(frame->commands[0], std::make_pair(static_cast<UINT>(ID_FILE_SAVE), 0));
    EXPECT_EQ(standard->m_nPressed, -1);
    EXPECT_FALSE(standard->GetButtonStyle(2) & TBBS_PRESSED);

    // Released away from the button, separators and disabled buttons: no command.
    click(*standard, save, CPoint(save.x + 60, save.y));
    click(*standard, itemRect(*standard, 3).CenterPoint(), itemRect(*standard, 3).CenterPoint());
    standard->SetButtonStyle(0, TBBS_DISABLED);
    click(*standard, itemRect(*standard, 0).CenterPoint(), itemRect(*standard, 0).CenterPoint());
    // Still the one command from the first click; a press on save released 60 pixels to the right
    // triggers neither save nor whatever lies there.
    EXPECT_EQ(frame->commands.size(), 1u);
}

TEST_F(KitToolBars, ComboButtonFromTheMapKeepsItsRoutedIdAndHearsInformBtns)
{
    ComboButton* combo = comboButton();
    ASSERT_NE(combo, nullptr);
    // The button has two ids: this one is its command in the toolbar and the one InformBtns looks
    // for, while the control's own id is carried by its WM_COMMAND.
    EXPECT_EQ(combo->m_nID, static_cast<UINT>(ID_KIT_TARGET));
    ASSERT_TRUE(::IsWindow(combo->m_hWnd));
    EXPECT_EQ(combo->GetDlgCtrlID(), IDC_KIT_TARGET_COMBO);
    EXPECT_EQ(combo->GetParent(), target);
    EXPECT_EQ(combo->m_cx, 120);
    EXPECT_EQ(combo->GetRect(), itemRect(*target, 0));

    // Only buttons with the given id are informed, so the third call, for another command, leaves
    // the combo box at two strings.
    frame->manager.InformBtns(ID_KIT_TARGET, ComboButton::addString, const_cast<char*>("Board A"));
    frame->manager.InformBtns(ID_KIT_TARGET, ComboButton::addString, const_cast<char*>("Board B"));
    frame->manager.InformBtns(ID_FILE_OPEN, ComboButton::addString, const_cast<char*>("not for the combo"));
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->informCodes, (std::vector<UINT>{ComboButton::addString, ComboButton::addString}));

    // The combo box's notifications reach the frame under its routed id.
    combo->SetCurSel(1);
    // Sent to the toolbar because it is the combo box's parent, which is where a real notification
    // would go. SendMessage returns after handling, so nothing has to be pumped.
    target->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KIT_TARGET_COMBO, CBN_SELENDOK),
                        reinterpret_cast<LPARAM>(combo->m_hWnd));
    ASSERT_FALSE(frame->commands.empty());
    EXPECT_EQ(frame->commands.back(), std::make_pair(static_cast<UINT>(IDC_KIT_TARGET_COMBO), CBN_SELENDOK));

    // Its own data (control id, style, widths, height) goes into the bar's record and back.
    std::vector<BYTE> data;
    target->GetBtnInfo(0, data);
    EXPECT_EQ(data.size(), 5 * sizeof(UINT));
    SECControlBarInfo info(&frame->manager);
    target->GetBarInfo(&info);
    EXPECT_EQ(info.m_dwTypeID, static_cast<DWORD>(SEC_TYPEID_CUSTOMTOOLBAR));
    // Emptying the bar first proves that the three buttons found afterwards come from the record.
    // From here on the test no longer uses the old combo pointer and fetches the button again.
    target->RemoveBtns();
    EXPECT_EQ(target->GetBtnCount(), 0);
    target->SetBarInfoEx(&info, frame);
    ASSERT_EQ(target->GetBtnCount(), 3);
    ComboButton* rebuilt = comboButton();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetDlgCtrlID(), IDC_KIT_TARGET_COMBO);
    EXPECT_EQ(rebuilt->m_nHeight, 22);
    EXPECT_TRUE(rebuilt->IsWindowVisible());
}

TEST_F(KitToolBars, TooltipsComeFromTheCommandStrings)
{
    struct Case
    {
        UINT id;
        UINT code;
        const char* tip;  // null: not answered
    };
    // A command string holds the status text, then a newline and the tip. The cases cover both
    // character widths, a string without a newline and an id with no string.
    const Case cases[] = {
        {ID_FILE_OPEN, TTN_NEEDTEXTA, "Open"},
        {ID_EDIT_PASTE, TTN_NEEDTEXTW, "Paste"},
        {ID_APP_ABOUT, TTN_NEEDTEXTA, "Show the program's version"},  // no "\n": the whole string
        {0x7FF0, TTN_NEEDTEXTA, nullptr},
    };
    for (const Case& c : cases)
    {
        // One zeroed buffer serves both message forms and is read as the narrow structure for the
        // narrow code. If nobody answers, the text pointer stays null and the tip stays empty.
        NMTTDISPINFOW info{};  // the larger of the two
        info.hdr.hwndFrom = standard->m_hWnd;
        info.hdr.idFrom = c.id;
        info.hdr.code = c.code;
        LRESULT handled = standard->SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&info));
        (void)handled;
        std::string tip;
        if (c.code == TTN_NEEDTEXTW && info.lpszText)
            tip = std::string(CString(info.lpszText));
        else if (auto* infoA = reinterpret_cast<NMTTDISPINFOA*>(&info); c.code == TTN_NEEDTEXTA && infoA->lpszText)
            tip = infoA->lpszText;
        EXPECT_EQ(tip, c.tip ? c.tip : "") << c.id;
    }

    // The tool under the mouse is the button, with its rectangle and a text callback.
    TOOLINFO tool{};
    tool.cbSize = sizeof tool;
    CRect open = itemRect(*standard, 1);
    // Returns the command id of the tool and fills in the structure; -1 means no tool, and the
    // structure may be null when only the id is wanted.
    EXPECT_EQ(standard->OnToolHitTest(open.CenterPoint(), &tool), static_cast<INT_PTR>(ID_FILE_OPEN));
    EXPECT_EQ(tool.uId, static_cast<UINT_PTR>(ID_FILE_OPEN));
    EXPECT_EQ(CRect(tool.rect), open);
    // This value tells the tooltip control to ask for the text later with TTN_NEEDTEXT, the
    // request tested above.
    EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACKA);
    EXPECT_EQ(tool.hwnd, standard->m_hWnd);
    EXPECT_EQ(standard->OnToolHitTest(itemRect(*standard, 3).CenterPoint(), nullptr), -1);  // a separator
}

TEST_F(KitToolBars, AHotButtonShowsItsStatusTextAndLeavingItTheIdleText)
{
    CStatusBar status;
    // The standard id matters: an MFC frame finds its status bar by it.
    ASSERT_TRUE(status.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
    const UINT panes[] = {0};
    status.SetIndicators(panes, 1);
    struct Case
    {
        int index;
        const char* text;
    };
    // The separator stands between two buttons, so the text has to fall back to the idle one and
    // then change again.
    const Case cases[] = {
        {1, "Open an existing document"},  // the string's first line
        {3, "Ready"},                      // a separator
        {2, "Save the active document"},
    };
    for (const Case& c : cases)
    {
        // No mouse button is held, so this is hovering and not a drag.
        standard->SendMessage(WM_MOUSEMOVE, 0, pointParam(itemRect(*standard, c.index).CenterPoint()));
        EXPECT_STREQ(status.GetPaneText(0), c.text) << c.index;
    }
    // Far outside every button, yet still within the signed 16 bits of a mouse coordinate.
    standard->SendMessage(WM_MOUSEMOVE, 0, pointParam(CPoint(30000, 5)));
    EXPECT_STREQ(status.GetPaneText(0), "Ready");
    status.DestroyWindow();
}

TEST_F(KitToolBars, AddAndRemoveButtonChangeWhatTheHitTestFinds)
{
    NotifySink sink;
    ASSERT_TRUE(sink.make());
    frame->manager.AddNotify(&sink);
    CRect last = itemRect(*standard, standard->GetBtnCount() - 1);
    // Five pixels past the last button is empty now, but will lie inside a 23-pixel button
    // appended there.
    CPoint beyond(last.right + 5, last.CenterPoint().y);
    EXPECT_EQ(standard->OnToolHitTest(beyond, nullptr), -1);
    const LONG widthBefore = inFrame(*standard).Width();

    // An index equal to the count appends.
    ASSERT_TRUE(standard->AddButton(standard->GetBtnCount(), ID_FILE_NEW));
    EXPECT_EQ(standard->OnToolHitTest(beyond, nullptr), static_cast<INT_PTR>(ID_FILE_NEW));
    EXPECT_EQ(inFrame(*standard).Width(), widthBefore + 23);  // the bar grew by the button

    CPoint firstPlace = itemRect(*standard, 0).CenterPoint();
    ASSERT_TRUE(standard->RemoveButton(0));
    // The remaining buttons move left, so open now lies where new was.
    EXPECT_EQ(standard->OnToolHitTest(firstPlace, nullptr), static_cast<INT_PTR>(ID_FILE_OPEN));
    EXPECT_FALSE(standard->RemoveButton(99));
    // Exactly two codes: the refused removal of index 99 sends none.
    EXPECT_EQ(sink.codes, (std::vector<UINT>{SECToolBarManager::notifyBtnAdded, SECToolBarManager::notifyBtnRemoved}));
    // The sink is a local object, so it is taken off the manager's list before it goes away.
    frame->manager.RemoveNotify(&sink);
    sink.DestroyWindow();
}

TEST_F(KitToolBars, CustomiseModeDragsButtonsBetweenToolBars)
{
    frame->manager.EnableConfigMode(TRUE);
    // Cut, dropped onto the target bar after its last button.
    CPoint cut = itemRect(*standard, 4).CenterPoint();
    CRect targetLast = itemRect(*target, target->GetBtnCount() - 1);
    CPoint drop(targetLast.right + 6, targetLast.CenterPoint().y);
    // The mouse messages go to the bar where the drag began, so the drop point is converted from
    // the target bar through the screen into the standard bar's coordinates.
    target->ClientToScreen(&drop);
    standard->ScreenToClient(&drop);
    // A message posted during the drag is still delivered.
    standard->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(cut));
    // Posted between the press and the move, so it is waiting in the queue while the drag is under
    // way.
    frame->PostMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    standard->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, pointParam(drop));
    standard->PostMessage(WM_LBUTTONUP, 0, pointParam(drop));
    pumpMessages();
    // Print is the only command, so the press on cut did not also count as a click.
    EXPECT_EQ(frame->commands, (std::vector<std::pair<UINT, int>>{{ID_FILE_PRINT, 0}}));
    frame->commands.clear();
    // The button was moved, not copied: it is gone here and is the last one on the target bar.
    EXPECT_EQ(standard->CommandToIndex(ID_EDIT_CUT), -1);
    EXPECT_EQ(target->GetItemID(target->GetBtnCount() - 1), static_cast<UINT>(ID_EDIT_CUT));
    EXPECT_TRUE(frame->commands.empty());  // dragged, not clicked

    // Dropped on the view, off every toolbar: removed.
    CPoint copy = itemRect(*standard, standard->CommandToIndex(ID_EDIT_COPY)).CenterPoint();
    CRect view = inFrame(*frame->GetActiveView());
    CPoint away = view.CenterPoint();
    frame->ClientToScreen(&away);
    standard->ScreenToClient(&away);
    click(*standard, copy, away);
    // Both bars are searched, to show that the button was removed and not moved.
    EXPECT_EQ(standard->CommandToIndex(ID_EDIT_COPY), -1);
    EXPECT_EQ(target->CommandToIndex(ID_EDIT_COPY), -1);
    frame->manager.EnableConfigMode(FALSE);

    // Out of customise mode a press clicks again.
    CPoint open = itemRect(*standard, standard->CommandToIndex(ID_FILE_OPEN)).CenterPoint();
    // Looked up by command, because the drags have taken buttons out of the bar.
    click(*standard, open, open);
    EXPECT_EQ(frame->commands.size(), 1u);
}

TEST_F(KitToolBars, TheDockStateKeepsEachToolBarsButtons)
{
    SECDockState state(&frame->manager);
    state.GetDockState(frame);
    SECControlBarInfo* record = nullptr;
    // Finds the record by the bar's id; if none matches, the pointer stays null and the test stops
    // below.
    for (int i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
        if (state.GetBarInfo(i)->m_nBarID == IDW_KIT_STANDARD_BAR)
            record = state.GetBarInfo(i);
    ASSERT_NE(record, nullptr);
    auto* buttons = dynamic_cast<SECCustomToolBarInfoEx*>(record->m_pBarInfoEx);
    ASSERT_NE(buttons, nullptr);
    // Separators are stored too, so the record holds all eleven items.
    EXPECT_EQ(buttons->GetBtnCount(), standardIds.size());
    EXPECT_STREQ(buttons->m_strBarName, "Standard");
    EXPECT_EQ(buttons->m_btnInfo[3].m_nStyle & TBBS_SEPARATOR, static_cast<UINT>(TBBS_SEPARATOR));

    // Swapping new for print keeps the count the same, so only comparing the ids can show that the
    // old buttons came back.
    standard->RemoveButton(0);
    standard->AddButton(0, ID_FILE_PRINT);
    state.SetDockState(frame);
    EXPECT_EQ(buttonIds(*standard), standardIds);
    EXPECT_EQ(frame->manager.CreateControlBarInfoEx(record) != nullptr, true);
    // A default-constructed record describes no toolbar, so no extra record is made for it.
    SECControlBarInfo plain;
    EXPECT_EQ(frame->manager.CreateControlBarInfoEx(&plain), nullptr);
}

TEST(KitSysColorBitmap, MapsTheGreysToTheButtonColours)
{
    CBitmap bitmap;
    ASSERT_TRUE(stingray::foundation::SECLoadSysColorBitmap(bitmap, IDR_KIT_TOOLBAR));
    BITMAP info{};
    bitmap.GetObject(sizeof info, &info);
    // One 16-pixel image for each of the eight commands; separators have none.
    EXPECT_EQ(info.bmWidth, 8 * 16);
    EXPECT_EQ(info.bmHeight, 15);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&bitmap);
    EXPECT_EQ(memory.GetPixel(0, 0), ::GetSysColor(COLOR_BTNFACE));         // light grey
    EXPECT_EQ(memory.GetPixel(3, 1), ::GetSysColor(COLOR_BTNTEXT));         // the page's black edge
    // The second image starts at x 16, so this is the same folder pixel that the painted toolbar
    // is checked for.
    EXPECT_EQ(memory.GetPixel(16 + 4, 8), RGB(0xFF, 0xFF, 0x00));           // colours stay
    memory.SelectObject(old);
    CBitmap missing;
    EXPECT_FALSE(stingray::foundation::SECLoadSysColorBitmap(missing, 4711));
}

} // namespace
