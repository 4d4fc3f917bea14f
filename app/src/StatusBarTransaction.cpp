/*
 * Shows the running transactions in two status bar panes. The monitor's lists are merged into the
 * items; each status bar update then picks the item to show and stores its progress, name and
 * place on the screen. Owner drawing and the cancel click use these stored values, so they depend
 * on an earlier update. The count pane reads its number through a link to the first pane.
 */
#include "StatusBarTransaction.h"

#include <commctrl.h>

#include <cstdio>

namespace Kavrel6StatusBar {
namespace {

constexpr COLORREF kProgressColour = RGB(0, 255, 0);
constexpr UINT kRepaintMs = 1000;

// One per program: the repaint timer and the status bar the last update saw (GUI thread only).
UINT_PTR g_repaintTimer = 0;
HWND g_statusBar = nullptr;

void CALLBACK repaintStatusBar(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_statusBar)
        ::InvalidateRect(g_statusBar, nullptr, TRUE);
}

} // namespace

StatusBarItemTransaction::StatusBarItemTransaction(IKV_Project* project)
    : StatusBarItem(kPaneId, true, nullptr), background(::GetSysColor(COLOR_BTNFACE)), monitor(this)
{
    watch(project);
    // A timer without a window is delivered through this thread's message loop, so the pane has to
    // be created and destroyed on the same thread.
    g_repaintTimer = ::SetTimer(nullptr, 0, kRepaintMs, &repaintStatusBar);
}

StatusBarItemTransaction::~StatusBarItemTransaction()
{
    if (g_repaintTimer) {
        ::KillTimer(nullptr, g_repaintTimer);
        g_repaintTimer = 0;
    }
    monitor.stop();
    // The count pane may live longer than this one; with its link left in place, its getText would
    // call a destroyed object.
    if (linked)
        linked->link(nullptr);
    list.close();
    closing = true;
}

void StatusBarItemTransaction::watch(IKV_Project* project)
{
    watchedProject = project;
    monitor.start(project);
}

unsigned long StatusBarItemTransaction::getWidth(CDC*)
{
    return kWidth;
}

void StatusBarItemTransaction::onTransactions(const TransactionList& transactions)
{
    if (!closing)
        items.merge(transactions, ::GetTickCount());
}

size_t StatusBarItemTransaction::itemCount() const
{
    return closing ? 0 : items.count();
}

ItemCopy StatusBarItemTransaction::copyItems() const
{
    return closing ? ItemCopy() : items.copy();
}

CRect StatusBarItemTransaction::cancelArea() const
{
    // For a pane at left 100 and top 700 the strip covers x 101 to 116 and y 700 to 714, as
    // PtInRect leaves out the right and bottom edges. The text, indented by 25, starts beyond it.
    return CRect(paneOnScreen.left + 1, paneOnScreen.top, paneOnScreen.left + 17, paneOnScreen.top + 15);
}

void StatusBarItemTransaction::paint(CDC& dc, const CRect& pane, UINT textFormat) const
{
    CRect bar = pane;
    // A progress of 0.4 in a pane 250 wide fills 100 pixels. Nothing limits the value here, so it
    // has to lie between 0 and 1 for the bar to stay inside the pane.
    bar.right = pane.left + static_cast<int>(pane.Width() * shownProgress);
    if (bar.right > bar.left)
        dc.FillSolidRect(&bar, kProgressColour);
    CRect text = pane;
    text.left += kTextIndent;
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = ::SetBkMode(dc.m_hDC, TRANSPARENT);
    ::DrawTextA(dc.m_hDC, shownText, -1, &text, textFormat);
    ::SetBkMode(dc.m_hDC, oldMode);
    ::SelectObject(dc.m_hDC, oldFont);
}

void StatusBarItemTransaction::onUpdateStatusBarItem(CCmdUI* pCmdUI)
{
    // While the list is open, the shown item and its stored values stay as they are.
    if (closing || list.isOpen() || !pCmdUI || !pCmdUI->m_pOther || !pCmdUI->m_pOther->m_hWnd)
        return;
    CWnd* bar = pCmdUI->m_pOther;
    g_statusBar = bar->m_hWnd;
    CRect pane;
    if (!::SendMessageA(bar->m_hWnd, SB_GETRECT, pCmdUI->m_nIndex, reinterpret_cast<LPARAM>(&pane)))
        return;
    paneOnScreen = pane;
    bar->ClientToScreen(&paneOnScreen);

    const DWORD now = ::GetTickCount();
    const ItemCopy copy = items.copy();
    shown = shownItem(copy, now);
    IKV_TransactionPtr transaction;
    // The transaction comes from the copy made for this thread, matched by item.
    for (const CopiedItem& entry : copy)
        if (entry.item == shown)
            transaction = entry.transaction;
    shownProgress = shown ? progressOf(transaction) : 0;
    shownText = shown ? nameOf(transaction) : CString();

    CClientDC dc(bar);
    dc.FillSolidRect(&pane, background);
    paint(dc, pane, DT_END_ELLIPSIS);
}

void StatusBarItemTransaction::drawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (closing || !drawItem)
        return;
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    CRect pane(drawItem->rcItem);
    CRect grown = pane;
    grown.InflateRect(1, 1);
    HBRUSH brush = ::CreateSolidBrush(background);
    ::FillRect(drawItem->hDC, &grown, brush);
    ::DeleteObject(brush);
    // Draws the values of the last update and asks no transaction anything.
    paint(*dc, pane, DT_WORD_ELLIPSIS);
}

void StatusBarItemTransaction::onLeftButtonDown()
{
    if (closing)
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (shown && cancelArea().PtInRect(cursor)) {
        IKV_TransactionPtr transaction;
        transaction.Attach(shown->transaction.get());
        if (transaction)
            transaction->Cancel();  // an ended transaction refuses: nothing to do
        return;
    }
    const ItemCopy copy = items.copy();
    if (!copy.empty())
        list.open(paneOnScreen, copy, background);
}

void StatusBarItemTransaction::onLeftButtonDblClick()
{
    // Windows sends the double-click in place of the second button-down, so that click has to be
    // handled like the first.
    onLeftButtonDown();
}

StatusBarItemTransactionNumber::StatusBarItemTransactionNumber() : TextItem(kPaneId, ztk::string("9999")) {}

StatusBarItemTransactionNumber::~StatusBarItemTransactionNumber()
{
    if (linked)
        linked->link(nullptr);
}

// Sets this side only. The other pane needs its own link call, or its destructor cannot clear the
// pointer kept here.
void StatusBarItemTransactionNumber::link(StatusBarItemTransaction* pane)
{
    linked = pane;
}

unsigned long StatusBarItemTransactionNumber::getWidth(CDC* pDC)
{
    SIZE size{};
    if (!pDC || !::GetTextExtentPoint32A(pDC->m_hDC, "9999", 4, &size))
        return 0;
    // Room for four digits in the font selected in the DC, so the width does not follow the count.
    return static_cast<unsigned long>(size.cx);
}

ztk::string StatusBarItemTransactionNumber::getText()
{
    if (!linked)
        return ztk::string();
    char text[24];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(linked->itemCount()));
    return ztk::string(text);
}

} // namespace Kavrel6StatusBar
