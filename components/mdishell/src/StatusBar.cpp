/*
 * Keeps the component items beside the kit's panes, shifted by one because pane 0 is the message
 * pane. setItems and OnCreate both go through buildPanes to SetIndicators, which sets ids, widths
 * and texts and then has UpdateAllPanes lay out and show them. Updates, painting and clicks find
 * their item again through the pane id or index. Item widths are measured with the bar's font
 * through BarDC.
 */
#include "StatusBar.h"

#include <commctrl.h>

#include <cstdio>

#include "RegisteredIds.h"

namespace Mdx {

using Zfw::Mfc::StatusBarItem;

namespace {

// The client DC with the bar's font, for the items' widths.
class BarDC : public CClientDC {
public:
    explicit BarDC(CWnd* bar) : CClientDC(bar), old(nullptr)
    {
        // Null means the control uses the system font, which a fresh DC already has selected.
        auto font = reinterpret_cast<HFONT>(bar->SendMessage(WM_GETFONT));
        if (font)
            old = ::SelectObject(m_hDC, font);
    }
    // Runs before the base destructor releases the DC, so the handle is still valid when the old
    // font goes back.
    ~BarDC() override
    {
        if (old)
            ::SelectObject(m_hDC, old);
    }

private:
    HGDIOBJ old;
};

// Items that are not text items also get the single space.
ztk::string paneText(StatusBarItem& item)
{
    auto* text = dynamic_cast<StatusBarItem::TextItem*>(&item);
    ztk::string shown = text ? text->getText() : ztk::string();
    return shown.empty() ? ztk::string(" ") : shown;  // an empty pane would collapse
}

} // namespace

BEGIN_MESSAGE_MAP(StatusBar, SECStatusBar)
    ON_UPDATE_COMMAND_UI_RANGE(RegisteredIds::MID_STATUS_BAR_ITEM_FIRST, RegisteredIds::statusBarItemLast(), OnUpdateItem)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDBLCLK()
END_MESSAGE_MAP()

StatusBar::StatusBar()
{
    paneIds[0] = 0;
    // Pane 1 gets the first id of the range and pane 100 the first id + 99, which is
    // statusBarItemLast(). A larger kMaxItems would need a larger registered range.
    for (int k = 1; k <= kMaxItems; ++k)
        paneIds[k] = RegisteredIds::MID_STATUS_BAR_ITEM_FIRST + static_cast<UINT>(k - 1);
}

StatusBarItem* StatusBar::getItem(int index) const
{
    return index >= 0 && index < getItemCount() ? items[static_cast<size_t>(index)].get() : nullptr;
}

int StatusBar::setItems(const StatusBarItem::ItemSet& set)
{
    items.clear();
    for (const ztk::auto_ptr<StatusBarItem>& item : set) {
        // Null entries are skipped and do not use up a place: a set of 103 valid items shows the
        // first 100 and reports 103.
        if (getItemCount() == kMaxItems) {
            char line[96];
            std::snprintf(line, sizeof line, "MdiShell: status bar shows %d of %u items\n", kMaxItems,
                          static_cast<unsigned>(set.size()));
            ::OutputDebugStringA(line);
            break;
        }
        if (item)
            items.push_back(item);
    }
    return buildPanes() ? 0 : -1;
}

// One more than the items, for the message pane: 3 items give 4 panes with ids 0, first, first + 1
// and first + 2.
BOOL StatusBar::buildPanes()
{
    return SetIndicators(paneIds, getItemCount() + 1);
}

int StatusBar::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (SECStatusBar::OnCreate(lpcs) == -1)
        return -1;
    return buildPanes() ? 0 : -1;
}

BOOL StatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (!lpIDArray || nIDCount < 1 || !AllocElements(nIDCount, sizeof(SECStatusPane)))
        return FALSE;
    BOOL result = TRUE;
    {
        // The inner block gives this DC back before UpdateAllPanes takes its own.
        BarDC dc(this);
        for (int i = 0; i < nIDCount && result; ++i) {
            SECStatusPane* pane = GetPanePtr(i);
            // Marks the pane so that the UpdateAllPanes call below shows its text.
            pane->nFlags |= SBPF_UPDATE;
            pane->nID = lpIDArray[i];
            StatusBarItem* item = pane->nID ? itemOfPaneId(pane->nID) : nullptr;
            if (!pane->nID) {
                // A quarter of the screen is the base width, 480 pixels on a screen 1920 wide; the
                // layout adds the free space to it.
                pane->cxText = ::GetSystemMetrics(SM_CXSCREEN) / 4;
                pane->nStyle = kMessagePaneStyle;
            } else if (item) {
                pane->cxText = static_cast<int>(item->getWidth(&dc));
                // FALSE stores the text without repainting. A failure ends the loop, and the
                // method returns it after the remaining steps.
                result = SetPaneText(i, paneText(*item).c_str(), FALSE);
            }
            CStatusBar::SetPaneInfo(i, pane->nID, pane->nStyle, pane->cxText);
        }
    }
    UpdateAllPanes(TRUE, TRUE);
    for (int i = 1; i < nIDCount; ++i) {
        StatusBarItem* item = itemOfPaneId(lpIDArray[i]);
        if (!item || !item->isOwnerDraw())
            continue;
        // Set after the texts have gone out, since the next message replaces the part's text with
        // owner-drawn data.
        GetPanePtr(i)->nStyle |= SBPS_OWNERDRAW;
        if (m_hWnd) {
            // The high word of the reply is the part's drawing type. Putting it back keeps the
            // border style while SBT_OWNERDRAW is added.
            const WPARAM type = HIWORD(SendMessage(SB_GETTEXTLENGTHA, static_cast<WPARAM>(i)));
            SendMessage(SB_SETTEXTA, static_cast<WPARAM>(i) | type | SBT_OWNERDRAW, 0);
        }
    }
    return result;
}

// The offset from the first id is the item index: first + 4 gives item 4, shown in pane 5. The
// message pane's id 0 gives a negative index and so null.
StatusBarItem* StatusBar::itemOfPaneId(UINT id) const
{
    return getItem(static_cast<int>(id) - static_cast<int>(RegisteredIds::MID_STATUS_BAR_ITEM_FIRST));
}

// The panes marked for an update are shown also when the kit asks without texts after the update
// handlers: a text set without a repaint is never left unshown.
void StatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL)
{
    if (!m_hWnd)
        return;
    if (bUpdateRects) {
        BarDC dc(this);
        layOutRects(dc);
    }
    for (int i = 0; i < m_nCount; ++i)
        if (SECStatusPane* pane = GetPanePtr(i); pane->nFlags & SBPF_UPDATE)
            SetPaneText(i, pane->strText, TRUE);
}

// The widths stored before this pass decide the message pane's share, so an item whose width
// changed moves the panes to its right until the next layout.
void StatusBar::layOutRects(CDC& dc)
{
    CRect inside;
    GetClientRect(&inside);
    CalcInsideRect(inside, TRUE);
    int borders[3] = {0, 0, 0};  // horizontal, vertical, between panes
    SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));

    // Each pane subtracts one gap below although n panes have n - 1 gaps, so one gap is added in
    // advance. With an inside width of 800, gaps of 2, a message pane of 480 and an item of 60,
    // 802 - 488 - 68 leaves 246.
    int available = inside.Width() + borders[2];
    int stretching = 0;
    for (int i = 0; i < m_nCount; ++i) {
        const SECStatusPane* pane = GetPanePtr(i);
        available -= pane->cxText + kPaneBorder + borders[2];
        if (pane->nStyle & SBPS_STRETCH)
            ++stretching;
    }
    std::vector<int> rights;
    int left = borders[0];
    for (int i = 0; i < m_nCount; ++i) {
        SECStatusPane* pane = GetPanePtr(i);
        if (StatusBarItem* item = pane->nID ? itemOfPaneId(pane->nID) : nullptr)
            pane->cxText = static_cast<int>(item->getWidth(&dc));
        // Continuing that example with a left border of 0, the message pane ends at 480 + 6 + 246
        // = 732 and the item at 734 + 66 = 800, the full width.
        int right = left + pane->cxText + kPaneBorder;
        // Dividing what is left by the panes still to stretch gives the rounding remainder to the
        // last: 101 pixels over two panes become 50 and 51. With nothing free, panes keep their
        // own widths.
        if ((pane->nStyle & SBPS_STRETCH) && available > 0 && stretching > 0) {
            const int share = available / stretching;
            right += share;
            available -= share;
            --stretching;
        }
        rights.push_back(right);
        left = right + borders[2];
    }
    // SB_SETPARTS takes the right edge of each part, not its width.
    if (!rights.empty())
        SendMessage(SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
}

void StatusBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // For a status bar itemID is the part index; part 0 has no item and is left alone.
    const int pane = static_cast<int>(lpDrawItemStruct->itemID);
    if (StatusBarItem* item = pane >= 1 ? getItem(pane - 1) : nullptr)
        item->drawItem(lpDrawItemStruct);
}

void StatusBar::OnUpdateItem(CCmdUI* pCmdUI)
{
    StatusBarItem* item = itemOfPaneId(pCmdUI->m_nID);
    if (!item)
        return;
    item->onUpdateStatusBarItem(pCmdUI);
    // Lays out again as well, because the handler may have changed the item's width along with its
    // text.
    UpdateAllPanes(TRUE, TRUE);
}

StatusBarItem* StatusBar::itemAt(CPoint point) const
{
    // Starts at 1, so a click on the message pane reaches no item.
    for (int i = 1; i < m_nCount; ++i) {
        CRect pane;
        GetItemRect(i, &pane);
        if (pane.PtInRect(point))
            return itemOfPaneId(GetPanePtr(i)->nID);
    }
    return nullptr;
}

// An item that draws itself shows what the click changed: the whole bar is painted again.
void StatusBar::passClick(CPoint point, void (StatusBarItem::*call)())
{
    StatusBarItem* item = itemAt(point);
    if (!item)
        return;
    (item->*call)();
    if (item->isOwnerDraw())
        Invalidate(FALSE);
}

void StatusBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    SECStatusBar::OnLButtonDown(nFlags, point);
    passClick(point, &StatusBarItem::onLeftButtonDown);
}

void StatusBar::OnRButtonDown(UINT, CPoint point)
{
    // Hands the current message to the window procedure directly, without the kit's own handler,
    // and the item hears of the click afterwards.
    Default();
    passClick(point, &StatusBarItem::onRightButtonDown);
}

void StatusBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    SECStatusBar::OnLButtonDblClk(nFlags, point);
    passClick(point, &StatusBarItem::onLeftButtonDblClick);
}

void StatusBar::OnRButtonDblClk(UINT, CPoint point)
{
    Default();
    passClick(point, &StatusBarItem::onRightButtonDblClick);
}

} // namespace Mdx
