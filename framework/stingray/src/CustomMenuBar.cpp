/*
 * Adds the controls of a maximised MDI child to the kit's menu bar: its system menu icon at the
 * front and a minimise, restore and close group at the end. Both buttons are members of the bar
 * but stand in the kit's button list, so they are taken out before the kit saves its state, resets
 * its menus or deletes buttons. OnZoomChange shows or hides them to follow the active child, and
 * LayoutButtons moves the group to the far end. Changes of position and visibility are reported
 * through PostOfice.
 */
#include "Zfw/Stingray/CustomMenuBar.h"

#include <algorithm>

#include "Zfw/Stingray/PostOfice.h"

namespace Zfw {
namespace Stingray {

// Caption parts ----------------------------------------------------------------------------------

namespace {

// Close is enabled when the system menu has an SC_CLOSE item that is not greyed.
bool closeEnabled(CMDIChildWnd* child)
{
    HMENU system = child && child->m_hWnd ? ::GetSystemMenu(child->m_hWnd, FALSE) : nullptr;
    if (!system)
        return false;
    const UINT state = ::GetMenuState(system, SC_CLOSE, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & MF_GRAYED);
}

// Tries the big icon, the small icon and the class's small icon in turn; the result can still be
// null. The handle belongs to the window or its class and must not be destroyed here.
HICON iconOf(CMDIChildWnd* child)
{
    auto icon = reinterpret_cast<HICON>(child->SendMessage(WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(child->SendMessage(WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrA(child->m_hWnd, GCLP_HICONSM));
    return icon;
}

} // namespace

UINT CustomCaptionBtn::partState(int part) const
{
    // Indexed by part, so partMinimize, partRestore and partClose must be 0, 1 and 2 in this
    // order.
    const UINT kinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
    UINT state = kinds[part];
    const bool pressed = m_nPressedPart == part;
    switch (part) {
    case partMinimize:
        if (!(m_dwChildStyle & WS_MINIMIZEBOX))
            state |= DFCS_INACTIVE;
        break;
    case partRestore:
        // Restoring undoes a maximise: the maximise box governs it.
        if (!(m_dwChildStyle & WS_MAXIMIZEBOX))
            state |= DFCS_INACTIVE;
        break;
    default: {
        auto* bar = dynamic_cast<CustomMenuBar*>(m_pToolBar);
        // A disabled close returns before the pressed test and so is not drawn pushed. Without a
        // bar or child, closeEnabled receives null and answers false.
        if (!closeEnabled(bar ? bar->getCaptionChild() : nullptr))
            return state | DFCS_INACTIVE;
        break;
    }
    }
    return pressed ? (state | DFCS_PUSHED) : state;
}

void CustomCaptionBtn::DrawFace(CDC& dc)
{
    CRect rect = GetRect();
    // The background is filled before the style check, so a child without a system menu gets a
    // blank area instead of leftover buttons.
    dc.FillSolidRect(&rect, secData.clrBtnFace);
    if (!(m_dwChildStyle & WS_SYSMENU))
        return;
    for (int part = partMinimize; part <= partClose; ++part) {
        CRect partRect = GetPartRect(part);
        dc.DrawFrameControl(&partRect, DFC_CAPTION, partState(part));
    }
}

// The bar ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CustomMenuBar, SECMenuBar)

BEGIN_MESSAGE_MAP(CustomMenuBar, SECMenuBar)
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_SHOWWINDOW()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CustomMenuBar::CustomMenuBar() : lastIcon(nullptr), buttonDownTime(0)
{
    captionButtons.m_pToolBar = this;
    systemMenuButton.m_pToolBar = this;
}

CustomMenuBar::~CustomMenuBar()
{
    // Must happen here: once this destructor has ended, a virtual call reaches just the kit's
    // RemoveBtns, which does not know that two of the buttons are members.
    RemoveBtns();
}

void CustomMenuBar::prepare(SECStdBtn& button)
{
    button.m_nID = kCaptionId;
    button.m_nStyle = kCaptionStyle;
    button.m_nImage = 0;
    button.Init(this, nullptr);
    button.SetMode(m_bVertical);
}

void CustomMenuBar::AddCaptionBtns()
{
    int last = 0, first = 0;
    RemoveCapBtns(last, first);  // they join once
    prepare(captionButtons);
    insertBtn(GetBtnCount(), &captionButtons);
    prepare(systemMenuButton);
    insertBtn(0, &systemMenuButton);
    // The buttons have just joined the list, so their visibility is brought in line with the
    // active child.
    OnZoomChange(0);
}

void CustomMenuBar::takeOut(int index)
{
    m_btns.erase(m_btns.begin() + index);
    // These are indices into m_btns and must follow the removal. Taking out index 0 turns a hot
    // index of 3 into 2; taking out index 3 turns it into -1, none. An index already at -1 stays.
    for (int* at : {&m_nPressed, &m_nHot, &m_nCurBtn}) {
        if (*at == index)
            *at = -1;
        else if (*at > index)
            --*at;
    }
}

void CustomMenuBar::RemoveCapBtns(int& removedLast, int& removedFirst)
{
    removedLast = 0;
    removedFirst = 0;
    // The buttons are recognised by type and looked for just at the two ends. The two results tell
    // ReAddCapBtns what to restore, so a bar that had no caption buttons does not gain them.
    if (!m_btns.empty() && m_btns.back()->m_nType == SECStdBtn::typeCaption) {
        takeOut(GetBtnCount() - 1);
        removedLast = 1;
    }
    if (!m_btns.empty() && m_btns.front()->m_nType == SECStdBtn::typeCapMenu) {
        takeOut(0);
        removedFirst = 1;
    }
}

void CustomMenuBar::ReAddCapBtns(int last, int first)
{
    if (last)
        insertBtn(GetBtnCount(), &captionButtons);
    if (first)
        insertBtn(0, &systemMenuButton);
}

BOOL CustomMenuBar::SetButtons(const UINT* ids, int count)
{
    if (!SECCustomToolBar::SetButtons(ids, count))
        return FALSE;
    AddCaptionBtns();
    return TRUE;
}

void CustomMenuBar::SetBarInfoEx(SECControlBarInfo* info, CFrameWnd* frame)
{
    SECMenuBar::SetBarInfoEx(info, frame);
    AddCaptionBtns();
}

void CustomMenuBar::GetBarInfoEx(SECControlBarInfo* info)
{
    int last = 0, first = 0;
    // The saved state must leave out the caption buttons, since SetBarInfoEx adds them itself
    // after loading.
    RemoveCapBtns(last, first);
    SECMenuBar::GetBarInfoEx(info);
    ReAddCapBtns(last, first);
}

void CustomMenuBar::ResetMenus(BOOL noLayout)
{
    int last = 0, first = 0;
    RemoveCapBtns(last, first);
    // TRUE holds back the kit's layout, so that the frame is laid out once, after the caption
    // buttons are back.
    SECMenuBar::ResetMenus(TRUE);
    // The kit builds the menu buttons directly, not through SetButtons: the caption buttons
    // come back here.
    AddCaptionBtns();
    if (noLayout || !m_hWnd)
        return;
    if (CFrameWnd* frame = GetDockingFrame(); frame && frame->m_hWnd)
        frame->RecalcLayout(TRUE);
    Invalidate(TRUE);
}

void CustomMenuBar::RemoveBtns()
{
    // Members, not the kit's to delete.
    m_btns.erase(std::remove_if(m_btns.begin(), m_btns.end(),
                                [this](SECStdBtn* button) { return button == &captionButtons || button == &systemMenuButton; }),
                 m_btns.end());
    SECMenuBar::RemoveBtns();
}

void CustomMenuBar::EnableBitFlag(DWORD flag)
{
    SECMenuBar::EnableBitFlag(flag, FALSE);
    OnZoomChange(0);
}

// A non-zero flag hides the buttons whatever the child's state. The result is 1 when visibility or
// caption style changed, and buttonsChanged is called just then; a new icon alone merely repaints
// its button.
int CustomMenuBar::OnZoomChange(int flag)
{
    BOOL zoomed = FALSE;
    CMDIChildWnd* child = activeChild(&zoomed);
    int result = 0;
    if (flag == 0 && child && zoomed && (child->GetStyle() & WS_SYSMENU)) {
        if (systemMenuButton.IsHidden()) {
            systemMenuButton.Show(TRUE);
            result = 1;
        }
        if (HICON icon = iconOf(child); icon != lastIcon) {
            lastIcon = icon;
            systemMenuButton.m_hIcon = icon;
            systemMenuButton.Invalidate();
        }
        // Reduced to the three bits that DrawFace and partState use, so other style changes of the
        // child do not cause a new layout.
        const DWORD style = child->GetStyle() & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        if (captionButtons.IsHidden() || style != captionButtons.m_dwChildStyle) {
            captionButtons.Show(TRUE);
            captionButtons.m_dwChildStyle = style;
            captionButtons.Invalidate();
            result = 1;
        }
    } else if (!captionButtons.IsHidden()) {
        captionButtons.Show(FALSE);
        systemMenuButton.Show(FALSE);
        result = 1;
    }
    if (result)
        buttonsChanged(FALSE);
    return result;
}

void CustomMenuBar::LayoutButtons()
{
    SECMenuBar::LayoutButtons();
    // The caption group stands at the far end of a horizontal bar.
    if (m_bVertical || !m_hWnd || captionButtons.IsHidden() || m_btns.empty() || m_btns.back() != &captionButtons)
        return;
    CRect inside;
    GetInsideRect(inside);
    // An inside right edge of 800 and a width of 54 give 746. If the menu buttons already push the
    // group to 770, it stays there and does not cover them.
    captionButtons.SetPos(std::max(captionButtons.m_x, static_cast<int>(inside.right) - captionButtons.m_cx), captionButtons.m_y);
}

// buttonDownTime is non-zero only while OnLButtonDown is inside the kit's handler, so at other
// times events go straight to the kit. The unsigned subtraction stays right when the tick count
// wraps round.
BOOL CustomMenuBar::MenuMouseEvent(MSG* msg)
{
    // The press that opened the menu comes through the menu's loop once more.
    if (msg->message == WM_LBUTTONDOWN && buttonDownTime && ::GetTickCount() - buttonDownTime < ::GetDoubleClickTime())
        return FALSE;
    return SECMenuBar::MenuMouseEvent(msg);
}

void CustomMenuBar::OnLButtonDown(UINT flags, CPoint point)
{
    // Zero means that no press is being handled, so a tick count of 0 is stored as 1. Clearing it
    // after the kit returns ends the filter in MenuMouseEvent.
    buttonDownTime = std::max<DWORD>(::GetTickCount(), 1);
    SECMenuBar::OnLButtonDown(flags, point);
    buttonDownTime = 0;
}

void CustomMenuBar::OnLButtonDblClk(UINT flags, CPoint point)
{
    SECStdBtn* button = GetBtn(HitTestBtn(point));
    if (!button || button->m_nType != SECStdBtn::typeCapMenu) {
        SECMenuBar::OnLButtonDblClk(flags, point);
        return;
    }
    CMDIChildWnd* child = activeChild();
    HMENU system = child ? ::GetSystemMenu(child->m_hWnd, FALSE) : nullptr;
    // With flags 0 a disabled default item is not returned, so a double click cannot close a child
    // whose default close item is greyed. No child also gives -1, so past the test below child is
    // not null.
    const UINT item = system ? ::GetMenuDefaultItem(system, FALSE, 0) : static_cast<UINT>(-1);
    if (item == static_cast<UINT>(-1))
        return;
    child->SendMessage(WM_SYSCOMMAND, item, 0);
    // A double click on a button leaves the bar docked where it is.
    Default();
}

void CustomMenuBar::OnWindowPosChanged(WINDOWPOS* position)
{
    // The kit finishes its own handling first, so a receiver of the action finds the bar already
    // updated.
    SECMenuBar::OnWindowPosChanged(position);
    PostOfice::sendBarAction(PostOfice::bar_pos_changed);
}

void CustomMenuBar::OnShowWindow(BOOL show, UINT status)
{
    SECMenuBar::OnShowWindow(show, status);
    PostOfice::sendBarAction(show ? PostOfice::bar_shown : PostOfice::bar_hidden);
}

} // namespace Stingray
} // namespace Zfw
