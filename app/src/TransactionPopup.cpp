/*
 * Shows a popup window with one row per copied transaction. open makes the window and stacks the
 * rows from the bottom up, and addRow reads progress and name once, so an open list does not
 * follow later changes. A click on a row's icon reaches ProgressCtrl::onCancel, which passes it to
 * the transaction. close, also called on loss of focus, destroys the window before it releases the
 * rows.
 */
#include "TransactionPopup.h"

#include <comdef.h>

namespace Kavrel6StatusBar {

double progressOf(IKV_Transaction* transaction)
{
    double progress = 0;
    if (!transaction || FAILED(transaction->get_Progress(&progress)))
        return 0;
    return progress;
}

CString nameOf(IKV_Transaction* transaction)
{
    BSTR name = nullptr;
    if (!transaction || FAILED(transaction->GetName(2, &name)))
        return CString();
    // The false makes the wrapper take over the string without a copy and free it at the end.
    const _bstr_t owned(name, false);
    return CString(owned.length() ? static_cast<const char*>(owned) : "");
}

void ProgressCtrl::onCancel()
{
    if (transaction)
        transaction->Cancel();  // a transaction that has ended refuses: nothing to do
}

HFONT ProgressCtrl::getFont()
{
    // A stock font belongs to the system and needs no deletion.
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

BEGIN_MESSAGE_MAP(TransactionPopup, CWnd)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void TransactionPopup::open(const CRect& pane, const ItemCopy& items, COLORREF background)
{
    const int paneHeight = pane.Height();
    const int rowHeight = paneHeight + 2;
    // The window grows upwards from the pane's bottom edge. A pane 20 pixels high with its bottom
    // at 1000 gives rows of 22; three items put the top at 1000 - 66 - 6 = 928.
    const CRect window(pane.left, pane.bottom - static_cast<int>(items.size()) * rowHeight - 6, pane.right, pane.bottom);
    static const LPCSTR className = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    CWnd* owner = AfxGetMainWnd();
    if (!CreateEx(0, className, "", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, window.left, window.top, window.Width(),
                  window.Height(), owner ? owner->m_hWnd : nullptr, nullptr))
        return;
    CRect client;
    GetClientRect(&client);
    for (size_t index = 0; index < items.size(); ++index) {
        addRow(items[index], client, rowHeight, background);
        // The next row goes above this one: in a client 66 pixels high, rows of 22 start at 44, 22
        // and 0. The space is used up even when a row could not be made.
        client.bottom -= rowHeight;
    }
}

void TransactionPopup::addRow(const CopiedItem& entry, const CRect& client, int rowHeight, COLORREF background)
{
    ztk::auto_ptr<ProgressCtrl> row(new ProgressCtrl(entry.transaction));
    if (!row->create(this))
        return;
    row->setBackground(background);
    row->setProgress(progressOf(entry.transaction));
    row->setText(nameOf(entry.transaction));
    // The row was created hidden and empty; it is placed and shown once its colour, progress and
    // text are set.
    row->SetWindowPos(&CWnd::wndTop, 0, client.bottom - rowHeight, client.Width(), rowHeight, SWP_SHOWWINDOW);
    rows.push_back(row);
}

void TransactionPopup::close()
{
    // The row windows are children and go with the popup, so the row objects released below no
    // longer own a window.
    if (m_hWnd)
        DestroyWindow();
    rows.clear();
}

void TransactionPopup::OnKillFocus(CWnd* newWindow)
{
    CWnd::OnKillFocus(newWindow);
    close();
}

} // namespace Kavrel6StatusBar
