/*
 * Creates a window with many common controls, fills them with fixed contents and records what the
 * user does. CreateSample triggers OnCreate, which makes the controls and then calls fillControls,
 * so they are ready when CreateSample returns. Clicks and selections arrive through the message
 * maps; the button and the list view handle their own reflected notifications first. The window's
 * handlers append to events, which keeps their order.
 */
#include "SampleWnd.h"

namespace sample {

BEGIN_MESSAGE_MAP(ClickButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

BOOL ClickButton::OnReflectedClick()
{
    ++reflectedClicks;
    return FALSE;  // the parent's map sees the click as well
}

BEGIN_MESSAGE_MAP(ColouredList, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

void ColouredList::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    // For a list view, NM_CUSTOMDRAW carries the larger NMLVCUSTOMDRAW, which adds the text and
    // background colours.
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // The control sends per-item notifications only if this first stage asks for them; without
    // that answer the branch below would not run.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
        *pResult = CDRF_NOTIFYITEMDRAW;
    else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw->nmcd.dwItemSpec == 1)
    {
        // Counts paints, not distinct rows: each repaint of the row at index 1 adds one.
        ++customDrawRows;
        draw->clrText = RGB(255, 255, 255);
        draw->clrTextBk = RGB(255, 0, 0);
    }
}

BEGIN_MESSAGE_MAP(SampleWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_CONTEXTMENU()
    ON_BN_CLICKED(IdButton, OnButton)
    ON_CBN_SELCHANGE(IdCombo, OnComboChange)
    ON_CONTROL(CLBN_CHKCHANGE, IdCheckList, OnCheckChange)
END_MESSAGE_MAP()

BOOL SampleWnd::CreateSample()
{
    LPCSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW));
    // WS_CLIPCHILDREN keeps the background fill in OnEraseBkgnd from painting over the controls.
    return CreateEx(0, windowClass, "Kavrel MFC sample", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 20,
                    20, 640, 420, nullptr, nullptr);
}

int SampleWnd::OnCreate(LPCREATESTRUCTA lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The size is in tenths of a point, so 90 gives 9 point. The font is a member because the
    // controls keep only its handle and need it as long as they live.
    font.CreatePointFont(90, "Tahoma");
    const DWORD visible = WS_VISIBLE | WS_TABSTOP;
    button.Create("Read", visible | BS_PUSHBUTTON, CRect(10, 10, 110, 36), this, IdButton);
    edit.Create(visible | WS_BORDER | ES_AUTOHSCROLL, CRect(120, 10, 300, 34), this, IdEdit);
    // For a drop-down box the height includes the opened list, hence 190 pixels here for a box
    // that looks one line high.
    combo.Create(visible | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, CRect(310, 10, 460, 200), this, IdCombo);
    comboEx.Create(visible | CBS_DROPDOWNLIST, CRect(470, 10, 620, 200), this, IdComboEx);
    list.Create(visible | WS_BORDER | LBS_NOTIFY | LBS_SORT | WS_VSCROLL, CRect(10, 46, 150, 150), this, IdList);
    checkList.Create(visible | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(160, 46, 300, 150), this, IdCheckList);
    listView.Create(visible | WS_BORDER | LVS_REPORT, CRect(310, 46, 620, 190), this, IdListView);
    tree.Create(visible | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 160, 150, 300), this,
                IdTree);
    richEdit.Create(visible | WS_BORDER | ES_MULTILINE, CRect(160, 160, 300, 300), this, IdRichEdit);
    slider.Create(visible | TBS_HORZ, CRect(310, 200, 620, 230), this, IdSlider);
    progress.Create(visible | WS_BORDER, CRect(310, 240, 620, 262), this, IdProgress);
    spin.Create(visible | UDS_ARROWKEYS | UDS_SETBUDDYINT, CRect(310, 272, 330, 300), this, IdSpin);
    picture.Create("", visible | SS_BITMAP, CRect(340, 272, 380, 312), this, IdStatic);
    tips.Create(this);
    for (CWnd* control : std::initializer_list<CWnd*>{&button, &edit, &combo, &list, &checkList, &listView, &tree})
        control->SetFont(&font, FALSE);
    // Must follow the creation of all controls, since it sends messages to them and links the spin
    // control and the tooltip to others.
    fillControls();
    return 0;
}

void SampleWnd::fillControls()
{
    edit.SetWindowText("0x1F");
    for (const char* text : {"DDC", "AUX", "I2C"})
        combo.AddString(text);
    // CBS_SORT orders the entries AUX, DDC, I2C, so index 0 selects "AUX", not the first string
    // added.
    combo.SetCurSel(0);
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT;
    item.iItem = 0;
    // The control only reads the text on insertion; the cast is needed because the structure's
    // field is not const.
    item.pszText = const_cast<LPSTR>("Board 1");
    comboEx.InsertItem(&item);
    comboEx.SetCurSel(0);
    for (const char* text : {"STATUS", "CONTROL", "ADDRESS"})
        list.AddString(text);
    for (const char* text : {"Enable", "Reset", "Power"})
        checkList.AddString(text);
    checkList.SetCheck(0, 1);
    listView.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    listView.InsertColumn(0, "Register", LVCFMT_LEFT, 150);
    listView.InsertColumn(1, "Value", LVCFMT_LEFT, 120);
    const char* rows[][2] = {{"STATUS", "0x00"}, {"CONTROL", "0x5A"}, {"ADDRESS", "0x37"}};
    for (int i = 0; i < 3; ++i)
    {
        // The row must exist before its second column can be set: InsertItem fills column 0 and
        // SetItemText column 1.
        listView.InsertItem(i, rows[i][0]);
        listView.SetItemText(i, 1, rows[i][1]);
    }
    // Ticks "ADDRESS", the row at index 2; the check boxes come from the extended style set above.
    listView.SetCheck(2, TRUE);
    HTREEITEM chip = tree.InsertItem("Chip");
    tree.InsertItem("Registers", chip);
    tree.InsertItem("Memory", chip);
    tree.Expand(chip, TVE_EXPAND);
    richEdit.ReplaceSel("Rich text");
    slider.SetRange(0, 100);
    slider.SetPos(40);
    progress.SetRange32(0, 100);
    progress.SetPos(60);
    spin.SetBuddy(&edit);
    spin.SetRange32(0, 255);
    // A 32x32 picture: blue with a yellow frame.
    CClientDC screen(this);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    // Made compatible with the screen, not with the memory DC, whose initial bitmap is monochrome
    // and would give a monochrome picture.
    pictureBitmap.CreateCompatibleBitmap(&screen, 32, 32);
    CBitmap* old = memory.SelectObject(&pictureBitmap);
    memory.FillSolidRect(0, 0, 32, 32, RGB(0, 0, 200));
    memory.Draw3dRect(0, 0, 32, 32, RGB(255, 255, 0), RGB(255, 255, 0));
    // The bitmap must be out of the memory DC before the picture control uses it and before the DC
    // is destroyed.
    memory.SelectObject(old);
    // The control gets only the handle, so pictureBitmap is a member and stays alive with the
    // window.
    picture.SetBitmap(pictureBitmap);
    tips.AddTool(&button, "Reads the register");
}

BOOL SampleWnd::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    // TRUE tells Windows that the background is done.
    return TRUE;
}

void SampleWnd::OnContextMenu(CWnd*, CPoint pos)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, IdMenuRead, "&Read");
    menu.AppendMenu(MF_STRING, IdMenuWrite, "&Write");
    // TPM_RETURNCMD returns the chosen id instead of sending a command. Choosing Read records
    // "menu 2001"; closing the menu without a choice records "menu 0".
    chosenCommand = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, pos.x, pos.y, this));
    events.push_back("menu " + std::to_string(chosenCommand));
}

void SampleWnd::OnButton() { events.push_back("button"); }
// The number is the position in the sorted list: picking "DDC" records "combo 1".
void SampleWnd::OnComboChange() { events.push_back("combo " + std::to_string(combo.GetCurSel())); }
void SampleWnd::OnCheckChange() { events.push_back("check"); }

} // namespace sample
