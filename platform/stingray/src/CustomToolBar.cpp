/*
 * Runs a toolbar that owns its buttons as heap objects in m_btns and handles their creation,
 * layout, painting, mouse input, tooltips, saving and dragging. Buttons are mostly made by
 * CreateBtn, which asks the manager's button map first, and enter the list through insertBtn;
 * buttonsChanged then lays out the bar and its frame unless the bar is locked. Mouse handlers keep
 * button indices in m_nPressed, m_nHot and m_nCurBtn, so inserting and removing must keep these in
 * step. A finished click goes out as WM_COMMAND. CreateEx registers the bar with its manager,
 * which must be set by then.
 */
#include <stingray/AuxData.h>
#include <stingray/ControlBarInfo.h>
#include <stingray/CustomToolBar.h>
#include <stingray/ToolBarInfoEx.h>
#include <stingray/ToolBarManager.h>

#include <windowsx.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(SECCustomToolBar, SECControlBar)

BEGIN_MESSAGE_MAP(SECCustomToolBar, SECControlBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_CANCELMODE()
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

namespace {

// A button is its image plus this much around it.
const CSize buttonMargin(7, 7);
constexpr UINT flyByInterval = 100;

} // namespace

// The default button is 16 by 15 plus the margin, 23 by 22, until CreateEx learns the real image
// size. An index of -1 means no button.
SECCustomToolBar::SECCustomToolBar()
    : m_nPressed(-1), m_nHot(-1), m_bVertical(FALSE), m_pManager(nullptr), m_pBmpMgr(nullptr),
      m_sizeButton(16 + buttonMargin.cx, 15 + buttonMargin.cy), m_bLocked(FALSE), m_bConfigMode(FALSE),
      m_nCurBtn(-1), m_nLastTool(-1)
{
}

SECCustomToolBar::~SECCustomToolBar()
{
    if (m_pManager)
        m_pManager->RemoveToolBar(this);
    for (SECStdBtn* btn : m_btns)
        delete btn;
}

BOOL SECCustomToolBar::CreateEx(DWORD dwExStyle, CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCSTR lpszTitle)
{
    if (m_pManager)
    {
        if (!m_pBmpMgr)
            m_pBmpMgr = m_pManager->GetBmpMgr();
        m_pManager->AddToolBar(this);
    }
    // The button size is settled before Create, because creating the window already sends messages
    // to this bar. An image width of 0 leaves the default size in place.
    if (m_pBmpMgr && m_pBmpMgr->GetImageSize().cx > 0)
        m_sizeButton = m_pBmpMgr->GetImageSize() + buttonMargin;
    return Create(nullptr, lpszTitle, nID, dwStyle, dwExStyle, CRect(0, 0, 0, 0), pParentWnd);
}

int SECCustomToolBar::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (SECControlBar::OnCreate(lpcs) == -1)
        return -1;
    if (m_dwStyle & CBRS_TOOLTIPS)
        m_toolTip.Create(this);
    // Buttons set before the window existed get their controls now.
    for (size_t i = 0; i < m_btns.size();)
    {
        // The counter moves on only past a button that stays; after an erase the next button has
        // slid into the same slot. The bar owns the button and the vector drops just the pointer,
        // hence the delete before the erase.
        if (createBtnWnd(m_btns[i]))
        {
            ++i;
            continue;
        }
        delete m_btns[i];
        m_btns.erase(m_btns.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return 0;
}

// Buttons ----------------------------------------------------------------------------------------

SECStdBtn* SECCustomToolBar::GetBtn(int nIndex) const
{
    // Turning every bad index, including -1, into null is what lets callers pass m_nPressed,
    // m_nHot or a hit test result without a check.
    return nIndex >= 0 && nIndex < GetBtnCount() ? m_btns[static_cast<size_t>(nIndex)] : nullptr;
}

UINT SECCustomToolBar::GetItemID(int nIndex) const
{
    SECStdBtn* btn = GetBtn(nIndex);
    return btn ? btn->m_nID : 0;
}

int SECCustomToolBar::CommandToIndex(UINT nID) const
{
    for (int i = 0; i < GetBtnCount(); ++i)
        if (m_btns[static_cast<size_t>(i)]->m_nID == nID)
            return i;
    return -1;
}

void SECCustomToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    SECStdBtn* btn = GetBtn(nIndex);
    *lpRect = btn ? btn->GetRect() : CRect(0, 0, 0, 0);
}

UINT SECCustomToolBar::GetButtonStyle(int nIndex) const
{
    SECStdBtn* btn = GetBtn(nIndex);
    return btn ? btn->m_nStyle : 0;
}

void SECCustomToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    SECStdBtn* btn = GetBtn(nIndex);
    if (!btn || btn->m_nStyle == nStyle)
        return;
    // XOR leaves just the bits that differ, so adding TBBS_HIDDEN needs a new layout, while
    // setting TBBS_CHECKED only needs a repaint.
    const BOOL sizeChanged = ((btn->m_nStyle ^ nStyle) & (TBBS_HIDDEN | TBBS_SEPARATOR)) != 0;
    btn->m_nStyle = nStyle;
    if (sizeChanged)
    {
        btn->AdjustSize();
        buttonsChanged(FALSE);
    }
    else
    {
        btn->Invalidate();
    }
}

// The point is in client coordinates. Hidden buttons are passed over because LayoutButtons gives
// them a position without making room, so they can overlap the next button. Separators do count as
// hits, and callers sort them out.
int SECCustomToolBar::HitTestBtn(CPoint point) const
{
    for (int i = 0; i < GetBtnCount(); ++i)
    {
        SECStdBtn* btn = m_btns[static_cast<size_t>(i)];
        if (!btn->IsHidden() && btn->GetRect().PtInRect(point))
            return i;
    }
    return -1;
}

// Makes a button that is not yet in m_btns; the caller owns it until insertBtn takes it. A map
// entry decides the class, the style and, when pData is null, the initial data, so nStyle is used
// only for standard buttons. ID 0 is made a separator.
SECStdBtn* SECCustomToolBar::CreateBtn(UINT nID, UINT nStyle, const UINT_PTR* pData)
{
    const SECBtnMapEntry* entry = (m_pManager && nID && !(nStyle & TBBS_SEPARATOR)) ? m_pManager->FindBtnMapEntry(nID)
                                                                                     : nullptr;
    SECStdBtn* btn = entry ? entry->m_pBtnClass->CreateButton() : nullptr;
    if (btn)
    {
        btn->m_nID = nID;
        btn->m_nStyle = static_cast<UINT>(entry->m_nStyle);
        btn->Init(this, pData ? pData : entry->m_data);
        return btn;
    }
    btn = new SECStdBtn;
    btn->m_nID = nID;
    btn->m_nStyle = nID ? nStyle : (nStyle | TBBS_SEPARATOR);
    btn->m_nImage = (m_pBmpMgr && m_pBmpMgr->HasImage(nID)) ? 0 : -1;
    btn->Init(this, nullptr);
    return btn;
}

// TRUE also means there was nothing to do: an ordinary button, a control that already exists, or a
// bar without a window. In the last case OnCreate calls again for each button.
BOOL SECCustomToolBar::createBtnWnd(SECStdBtn* pBtn)
{
    auto* wndBtn = dynamic_cast<SECWndBtn*>(pBtn);
    if (!wndBtn || !m_hWnd || (wndBtn->GetWnd() && wndBtn->GetWnd()->m_hWnd))
        return TRUE;
    CRect rect(0, 0, wndBtn->m_cx, wndBtn->m_nHeight);
    return wndBtn->CreateWnd(this, wndBtn->m_nCtrlStyle | WS_CHILD, rect, static_cast<int>(wndBtn->m_nCtrlID));
}

// Takes ownership of pBtn whatever the outcome: on failure it is deleted and must not be used
// again. A position past the end appends.
BOOL SECCustomToolBar::insertBtn(int nPos, SECStdBtn* pBtn)
{
    if (!createBtnWnd(pBtn))
    {
        delete pBtn;
        return FALSE;
    }
    // Clamping also matters for the shift below: nPos is never negative, so an index of -1 stays
    // -1, while inserting at 2 turns a hot index of 3 into 4.
    nPos = std::clamp(nPos, 0, GetBtnCount());
    m_btns.insert(m_btns.begin() + nPos, pBtn);
    pBtn->SetMode(m_bVertical);
    // Indices at and after the new button move one on.
    for (int* index : {&m_nPressed, &m_nHot, &m_nCurBtn})
        if (*index >= nPos)
            ++*index;
    return TRUE;
}

// A null lpIDArray gives nIDCount separators. A button whose control cannot be made is left out,
// the rest are still added, and the result is FALSE.
BOOL SECCustomToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    RemoveBtns();
    BOOL allMade = TRUE;
    for (int i = 0; i < nIDCount; ++i)
    {
        UINT id = lpIDArray ? lpIDArray[i] : 0;
        allMade &= insertBtn(GetBtnCount(), CreateBtn(id, id ? TBBS_BUTTON : TBBS_SEPARATOR, nullptr));
    }
    buttonsChanged(FALSE);
    return allMade;
}

BOOL SECCustomToolBar::AddButton(int nPos, UINT nID, BOOL bStandard, BOOL bNoUpdate)
{
    SECStdBtn* btn = nullptr;
    if (bStandard || nID == 0)
    {
        btn = new SECStdBtn;
        btn->m_nID = nID;
        btn->m_nStyle = nID ? TBBS_BUTTON : TBBS_SEPARATOR;
        btn->m_nImage = (m_pBmpMgr && m_pBmpMgr->HasImage(nID)) ? 0 : -1;
        btn->Init(this, nullptr);
    }
    else
    {
        btn = CreateBtn(nID, TBBS_BUTTON, nullptr);
    }
    if (!insertBtn(nPos, btn))
        return FALSE;
    buttonsChanged(bNoUpdate);
    notify(SECToolBarManager::notifyBtnAdded);
    return TRUE;
}

BOOL SECCustomToolBar::RemoveButton(int nPos, BOOL bNoUpdate)
{
    SECStdBtn* btn = GetBtn(nPos);
    if (!btn)
        return FALSE;
    btn->Invalidate();
    m_btns.erase(m_btns.begin() + nPos);
    // Removing button 2 turns an index of 2 into -1 and an index of 4 into 3.
    for (int* index : {&m_nPressed, &m_nHot, &m_nCurBtn})
    {
        if (*index == nPos)
            *index = -1;
        else if (*index > nPos)
            --*index;
    }
    if (m_nPressed < 0 && GetCapture() == this)
        ::ReleaseCapture();
    delete btn;
    buttonsChanged(bNoUpdate);
    notify(SECToolBarManager::notifyBtnRemoved);
    return TRUE;
}

void SECCustomToolBar::RemoveBtns()
{
    m_nPressed = m_nHot = m_nCurBtn = -1;
    if (m_hWnd)
        KillTimer(flyByTimer);
    // The list is emptied before any button is deleted, so a handler that runs while a control is
    // destroyed finds no buttons rather than deleted ones. Layout is left to the caller, since
    // buttonsChanged(TRUE) returns at once.
    std::vector<SECStdBtn*> btns;
    btns.swap(m_btns);
    for (SECStdBtn* btn : btns)
        delete btn;
    buttonsChanged(TRUE);
}

BOOL SECCustomToolBar::InformBtn(UINT nID, UINT nCode, void* pData)
{
    BOOL handled = FALSE;
    for (SECStdBtn* btn : m_btns)
        if (btn->m_nID == nID)
            handled |= btn->InformBtn(nCode, pData);
    return handled;
}

void SECCustomToolBar::GetBtnInfo(int nIndex, std::vector<BYTE>& data) const
{
    data.clear();
    if (SECStdBtn* btn = GetBtn(nIndex))
        btn->GetBtnInfo(data);
}

BOOL SECCustomToolBar::InConfigMode() const { return m_bConfigMode || (m_pManager && m_pManager->InConfigMode()); }

// Changes made under the lock are not laid out one by one; unlocking runs one layout for all of
// them. DragButton refuses to start while the bar is locked.
void SECCustomToolBar::LockToolBar(BOOL bLock)
{
    if (m_bLocked == bLock)
        return;
    m_bLocked = bLock;
    if (!bLock)
        buttonsChanged(FALSE);
}

void SECCustomToolBar::buttonsChanged(BOOL bNoUpdate)
{
    if (m_bLocked || bNoUpdate || !m_hWnd)
        return;
    LayoutButtons();
    Invalidate(FALSE);
    if (CFrameWnd* frame = GetDockingFrame(); frame && frame->m_hWnd)
        frame->RecalcLayout();
}

void SECCustomToolBar::notify(UINT nCode)
{
    if (m_pManager)
        m_pManager->Notify(nCode, this);
}

// Bar records --------------------------------------------------------------------------------------

void SECCustomToolBar::GetBarInfoEx(SECControlBarInfo* pInfo)
{
    if (!pInfo)
        return;
    auto* record = new SECCustomToolBarInfoEx;
    if (m_hWnd)
        GetWindowText(record->m_strBarName);
    for (SECStdBtn* btn : m_btns)
    {
        SECBtnInfo info;
        // A separator is stored as ID 0, which CreateBtn turns back into a separator, and the
        // pressed bit is dropped because it belongs to a mouse press in progress.
        info.m_nID = btn->IsSeparator() ? 0 : btn->m_nID;
        info.m_nStyle = btn->m_nStyle & ~TBBS_PRESSED;
        btn->GetBtnInfo(info.m_data);
        record->m_btnInfo.push_back(std::move(info));
    }
    delete pInfo->m_pBarInfoEx;
    pInfo->m_pBarInfoEx = record;
}

void SECCustomToolBar::SetBarInfoEx(SECControlBarInfo* pInfo, CFrameWnd*)
{
    auto* record = pInfo ? dynamic_cast<SECCustomToolBarInfoEx*>(pInfo->m_pBarInfoEx) : nullptr;
    if (!record)
        return;
    RemoveBtns();
    for (const SECBtnInfo& info : record->m_btnInfo)
    {
        SECStdBtn* btn = CreateBtn(info.m_nID, info.m_nStyle, nullptr);
        // CreateBtn takes the style from the map for mapped IDs, so the saved style is put back.
        // Style and data are in place before insertBtn, which may create the control.
        btn->m_nStyle = info.m_nStyle;
        if (!info.m_data.empty())
            btn->SetBtnInfo(info.m_data);
        insertBtn(GetBtnCount(), btn);
    }
    if (m_hWnd && !record->m_strBarName.IsEmpty())
        SetWindowText(record->m_strBarName);
    buttonsChanged(FALSE);
}

void SECCustomToolBar::GetBarInfo(CControlBarInfo* pInfo)
{
    SECControlBar::GetBarInfo(pInfo);
    if (auto* info = dynamic_cast<SECControlBarInfo*>(pInfo))
    {
        info->m_dwTypeID = SEC_TYPEID_CUSTOMTOOLBAR;
        GetBarInfoEx(info);
    }
}

void SECCustomToolBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd)
{
    SECControlBar::SetBarInfo(pInfo, pFrameWnd);
    if (auto* info = dynamic_cast<SECControlBarInfo*>(pInfo))
        SetBarInfoEx(info, pFrameWnd);
}

// Layout -----------------------------------------------------------------------------------------

BOOL SECCustomToolBar::hasGripper() const
{
    return (m_dwExStyle & CBRS_EX_GRIPPER) && !(m_dwStyle & CBRS_FLOATING);
}

int SECCustomToolBar::GetStdBtnHeight() const { return m_sizeButton.cy; }

// Adds lengths along the bar and takes the maximum across it: three buttons of 23 by 22 need 69 by
// 22 in a row and 23 by 66 in a column. It must skip the same buttons as LayoutButtons, or the
// bar's size and its contents disagree.
CSize SECCustomToolBar::measureButtons(BOOL bVertical) const
{
    CSize total(0, 0);
    for (SECStdBtn* btn : m_btns)
    {
        if (btn->IsHidden())
            continue;
        // Sizes follow the mode the buttons are in; a separator turns with the bar.
        CSize size(btn->m_cx, btn->m_cy);
        // Measured for the other direction, a separator of 8 by 22 counts as 22 by 8 until SetMode
        // turns it.
        if (btn->m_bVertical != bVertical && btn->IsSeparator())
            size = CSize(size.cy, size.cx);
        if (bVertical)
        {
            total.cx = std::max(total.cx, size.cx);
            total.cy += size.cy;
        }
        else
        {
            total.cx += size.cx;
            total.cy = std::max(total.cy, size.cy);
        }
    }
    if (total.cx == 0 && total.cy == 0)
        total = m_sizeButton;  // an empty bar keeps one button's room
    return total;
}

CSize SECCustomToolBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    const BOOL vertical = !bHorz && !(m_dwStyle & CBRS_FLOATING);
    CSize size = measureButtons(vertical);
    // The borders and the gripper around the buttons, as GetInsideRect takes them off.
    CRect probe(0, 0, 1000, 1000);
    // Whatever is cut from the 1000 by 1000 probe is added to the buttons. SECBAR_EX_BORDERS alone
    // takes 2 from each side, leaving 996, so 69 by 22 becomes 73 by 26.
    CalcInsideRect(probe, !vertical);
    if (m_dwExStyle & SECBAR_EX_BORDERS)
        probe.DeflateRect(2, 2);
    if (hasGripper())
        (vertical ? probe.top : probe.left) += gripperSize;
    // Docked vertically: (thickness, length), as the dock bar asks for it.
    return size + CSize(1000 - probe.Width(), 1000 - probe.Height());
}

void SECCustomToolBar::placeChild() { LayoutButtons(); }

void SECCustomToolBar::LayoutButtons()
{
    const BOOL vertical = (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_FLOATING);
    if (vertical != m_bVertical)
    {
        m_bVertical = vertical;
        for (SECStdBtn* btn : m_btns)
            btn->SetMode(vertical);
    }
    // The mode is updated even without a window, so measureButtons and later inserts see the right
    // direction.
    if (!m_hWnd)
        return;
    CRect inside;
    GetInsideRect(inside);
    CPoint at = inside.TopLeft();
    for (SECStdBtn* btn : m_btns)
    {
        // With the inside starting at x 4 and buttons 23 wide, the left edges are 4, 27 and 50. A
        // hidden button gets a position but does not advance it.
        btn->SetPos(at.x, at.y);
        if (btn->IsHidden())
            continue;
        (vertical ? at.y : at.x) += vertical ? btn->m_cy : btn->m_cx;
    }
}

void SECCustomToolBar::OnSize(UINT, int, int)
{
    LayoutButtons();
    Invalidate(FALSE);
}

// Painting ---------------------------------------------------------------------------------------

void SECCustomToolBar::DoPaint(CDC* pDC)
{
    SECControlBar::DoPaint(pDC);
    CRect clip;
    pDC->GetClipBox(&clip);
    for (SECStdBtn* btn : m_btns)
    {
        CRect rect = btn->GetRect();
        if (!btn->IsHidden() && CRect().IntersectRect(&rect, &clip))
            btn->DrawButton(*pDC);
    }
}

// The mouse ----------------------------------------------------------------------------------------

CWnd* SECCustomToolBar::commandTarget() const
{
    if (m_pDockSite)
        return m_pDockSite;
    CWnd* owner = GetOwner();
    return owner ? owner : GetParent();
}

void SECCustomToolBar::relayToolTip(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_toolTip.m_hWnd)
        return;
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    TOOLINFO info{};
    info.cbSize = sizeof info;
    INT_PTR hit = OnToolHitTest(point, &info);
    // One tool at a time is registered here, replaced when the ID under the cursor changes. The
    // hit value is a button ID, not an index, and -1 where there is no button.
    if (hit != m_nLastTool)
    {
        m_toolTip.DelTool(this, static_cast<UINT_PTR>(m_nLastTool));
        if (hit >= 0)
            m_toolTip.SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        m_nLastTool = hit;
    }
    MSG msg{m_hWnd, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
    ::GetCursorPos(&msg.pt);
    m_toolTip.RelayEvent(&msg);
}

void SECCustomToolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    relayToolTip(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    int index = HitTestBtn(point);
    SECStdBtn* btn = GetBtn(index);
    if (!btn || gripperHit(point) != partNone)
    {
        SECControlBar::OnLButtonDown(nFlags, point);
        return;
    }
    if (InConfigMode())
    {
        if (m_nCurBtn != index)
        {
            m_nCurBtn = index;
            notify(SECToolBarManager::notifyCurBtn);
        }
        btn->LButtonDown(nFlags, point);
        return;
    }
    if (btn->IsSeparator() || (btn->m_nStyle & TBBS_DISABLED) || btn->m_nType == SECStdBtn::typeWnd)
        return;
    m_nPressed = index;
    btn->m_nStyle |= TBBS_PRESSED;
    btn->Invalidate();
    // Capture lets the release arrive here even when the cursor has left the bar by then.
    SetCapture();
}

void SECCustomToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    relayToolTip(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
    // While a button is pressed its look follows the cursor in and out of its rectangle, and hot
    // tracking rests. OnLButtonUp reads the same bit to decide whether it was a click.
    if (SECStdBtn* pressed = GetBtn(m_nPressed))
    {
        UINT style = pressed->GetRect().PtInRect(point) ? (pressed->m_nStyle | TBBS_PRESSED)
                                                          : (pressed->m_nStyle & ~TBBS_PRESSED);
        if (style != pressed->m_nStyle)
        {
            pressed->m_nStyle = style;
            pressed->Invalidate();
        }
        return;
    }
    if ((m_dwStyle & CBRS_FLYBY) || CoolLookEnabled())
        setHot(HitTestBtn(point));
}

void SECCustomToolBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    relayToolTip(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
    SECStdBtn* btn = GetBtn(m_nPressed);
    if (!btn)
        return;
    const BOOL clicked = (btn->m_nStyle & TBBS_PRESSED) && btn->GetRect().PtInRect(point);
    btn->m_nStyle &= ~TBBS_PRESSED;
    // The check flips before the command goes out, so its handler sees the new state.
    if (clicked && (btn->m_nStyle & TBBS_CHECKBOX))
        btn->m_nStyle ^= TBBS_CHECKED;
    btn->Invalidate();
    m_nPressed = -1;
    if (GetCapture() == this)
        ::ReleaseCapture();
    if (!clicked)
        return;
    // Sent last, with the press and capture already cleared, because the handler may rebuild the
    // toolbar and delete btn; nothing touches btn afterwards.
    if (CWnd* target = commandTarget())
        target->SendMessage(WM_COMMAND, MAKEWPARAM(btn->m_nID, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void SECCustomToolBar::OnCancelMode()
{
    if (SECStdBtn* btn = GetBtn(m_nPressed))
    {
        btn->m_nStyle &= ~TBBS_PRESSED;
        btn->Invalidate();
    }
    m_nPressed = -1;
    if (GetCapture() == this)
        ::ReleaseCapture();
    setHot(-1);
}

void SECCustomToolBar::setHot(int nIndex)
{
    if (nIndex == m_nHot)
        return;
    if (SECStdBtn* old = GetBtn(m_nHot))
        old->Invalidate();
    m_nHot = nIndex;
    SECStdBtn* hot = GetBtn(m_nHot);
    if (hot)
    {
        hot->Invalidate();
        // Once the cursor is outside the bar no mouse move reports it, so a timer does the
        // checking while a button is hot.
        SetTimer(flyByTimer, flyByInterval);
    }
    else if (m_hWnd)
    {
        KillTimer(flyByTimer);
    }
    if (m_dwStyle & CBRS_FLYBY)
        reportFlyBy(hot);
}

void SECCustomToolBar::reportFlyBy(SECStdBtn* hot)
{
    CWnd* target = commandTarget();
    if (!target || !m_hWnd)
        return;
    // Only command buttons have a status text; the others show the idle text.
    const bool command = hot && !hot->IsSeparator() && hot->m_nID != 0 && hot->m_nID <= 0xFFFF;
    target->SendMessage(WM_SETMESSAGESTRING, command ? hot->m_nID : AFX_IDS_IDLEMESSAGE);
}

void SECCustomToolBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != flyByTimer)
    {
        Default();
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    SECStdBtn* hot = GetBtn(m_nHot);
    if (!hot || !hot->GetRect().PtInRect(cursor) || ::WindowFromPoint(cursor) != m_hWnd)
        setHot(-1);
}

// Tooltips -------------------------------------------------------------------------------------------

INT_PTR SECCustomToolBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    SECStdBtn* btn = GetBtn(HitTestBtn(point));
    if (!btn || btn->IsSeparator())
        return -1;
    if (pTI)
    {
        pTI->hwnd = m_hWnd;
        pTI->uId = btn->m_nID;
        pTI->rect = btn->GetRect();
        // The callback text makes the tooltip ask through TTN_NEEDTEXT, which OnToolTipText
        // answers when the tip is about to show.
        pTI->lpszText = LPSTR_TEXTCALLBACKA;
    }
    return btn->m_nID;
}

// MFC command strings hold the status text, a newline and then the tip, so the part after the
// newline is used. A string without a newline serves whole, and one with nothing after it gives
// FALSE.
BOOL SECCustomToolBar::GetToolTipText(UINT nID, CString& strText) const
{
    CString full;
    if (!full.LoadString(nID))
        return FALSE;
    int newline = full.Find('\n');
    strText = newline >= 0 ? full.Mid(newline + 1) : full;
    return !strText.IsEmpty();
}

BOOL SECCustomToolBar::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    UINT_PTR id = pNMHDR->idFrom;
    auto* infoA = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    if (infoA->uFlags & TTF_IDISHWND)
        id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    CString text;
    if (!GetToolTipText(static_cast<UINT>(id), text))
        return FALSE;
    if (pNMHDR->code == TTN_NEEDTEXTA)
    {
        lstrcpynA(infoA->szText, text, static_cast<int>(std::size(infoA->szText)));
        // The pointer leads into the notification's own buffer, because the local text is gone
        // when this method returns.
        infoA->lpszText = infoA->szText;
    }
    else
    {
        auto* infoW = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, infoW->szText, static_cast<int>(std::size(infoW->szText)));
        // MultiByteToWideChar leaves the buffer unterminated when the text is too long, so the
        // last element is closed by hand.
        infoW->szText[std::size(infoW->szText) - 1] = L'\0';
        infoW->lpszText = infoW->szText;
    }
    if (pResult)
        *pResult = 0;
    return TRUE;
}

// Dragging buttons ---------------------------------------------------------------------------------

BOOL SECCustomToolBar::DragButton(int nIndex, CPoint point)
{
    SECStdBtn* btn = GetBtn(nIndex);
    // A bar that answers no tool at the point keeps its buttons where they are.
    if (!btn || m_bLocked || OnToolHitTest(point, nullptr) <= 0)
        return FALSE;
    // Runs its own message loop until the button is released, Escape is pressed or the capture is
    // lost. Only a release leads to a drop; the other ways out also return TRUE, since FALSE means
    // that no drag began.
    SetCapture();
    CPoint grab = point - btn->GetRect().TopLeft();
    BOOL dropped = FALSE;
    MSG msg;
    while (GetCapture() == this && ::GetMessageA(&msg, nullptr, 0, 0))
    {
        if (msg.message == WM_LBUTTONUP)
        {
            dropped = TRUE;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        // The drag takes the mouse and the keys; everything else goes on as usual.
        const bool input = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                           (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST);
        if (!input || msg.message == WM_MOUSEMOVE)
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    if (GetCapture() == this)
        ::ReleaseCapture();
    if (!dropped)
        return TRUE;
    CPoint drop(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    ::MapWindowPoints(msg.hwnd, nullptr, &drop, 1);
    // Grabbing a button whose left edge is 27 at x 30 gives an offset of 3; a drop at screen x 503
    // then puts its left edge at 500.
    CPoint corner = drop - grab;
    CRect dropRect(corner.x, corner.y, corner.x + btn->m_cx, corner.y + btn->m_cy);
    DropButton(dropRect, btn, TRUE);
    return TRUE;
}

// With middles at 15, 38 and 61 in a row, a dropped left edge at 30 gives 1, and one at 70 gives
// 3, which appends. dropRect is in screen coordinates.
int SECCustomToolBar::DropIndex(const CRect& dropRect) const
{
    // The button goes before the first button whose middle lies beyond the drop point.
    CRect local(dropRect);
    ScreenToClient(&local);
    for (int i = 0; i < GetBtnCount(); ++i)
    {
        CRect rect = GetBtn(i)->GetRect();
        if ((m_bVertical ? local.top < rect.CenterPoint().y : local.left < rect.CenterPoint().x))
            return i;
    }
    return GetBtnCount();
}

// Moves by copying: the copy goes into the target first and the original is removed last, so a
// failed insert leaves the original in place. Removal deletes pDragBtn, so callers must not use it
// afterwards. With bAdd FALSE the button is only removed.
BOOL SECCustomToolBar::DropButton(CRect& dropRect, SECStdBtn* pDragBtn, BOOL bAdd)
{
    int from = -1;
    for (int i = 0; i < GetBtnCount(); ++i)
        if (m_btns[static_cast<size_t>(i)] == pDragBtn)
            from = i;
    if (from < 0)
        return FALSE;
    SECCustomToolBar* target = m_pManager ? m_pManager->ToolBarUnderRect(dropRect) : nullptr;
    if (target && bAdd)
    {
        int at = target->DropIndex(dropRect);
        // Button 2 dropped at 2 would go before itself and at 3 before its next neighbour, so both
        // leave the order as it is.
        if (target == this && (at == from || at == from + 1))
            return TRUE;  // dropped where it was
        std::vector<BYTE> data;
        pDragBtn->GetBtnInfo(data);
        SECStdBtn* copy = target->CreateBtn(pDragBtn->m_nID, pDragBtn->m_nStyle & ~TBBS_PRESSED, nullptr);
        if (!data.empty())
            copy->SetBtnInfo(data);
        if (!target->insertBtn(at, copy))
            return FALSE;
        // The copy pushed the original on by one: moving 4 to 1 puts the copy at 1 and the
        // original at 5, which is the one to remove.
        if (target == this && at <= from)
            ++from;
        target->buttonsChanged(FALSE);
        target->notify(SECToolBarManager::notifyBtnAdded);
    }
    // Moved elsewhere or dropped off every toolbar: it leaves this one.
    return RemoveButton(from);
}
