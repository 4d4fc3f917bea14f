// The list that a click on the transaction pane opens just above it: one row per transaction
// with its progress, name and a stop icon that cancels it. A picture of the moment of the
// click; it closes when it loses the keyboard focus.
#pragma once

#include <afxwin.h>

#include <vector>

#include "TaskProgressCtrl.h"
#include "TransactionItems.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace Kavrel6StatusBar {

// A row bound to one transaction, a proxy of the GUI thread.
class ProgressCtrl : public TaskProgressCtrl, public ztk::ref_obj {
public:
    explicit ProgressCtrl(const IKV_TransactionPtr& transaction) : transaction(transaction) {}
    void onCancel() override;
    HFONT getFont() override;

private:
    IKV_TransactionPtr transaction;
};

class TransactionPopup : public CWnd {
public:
    // Opens over the pane (screen coordinates) with a row per copied item; nothing is shown
    // when the window cannot be made.
    void open(const CRect& pane, const ItemCopy& items, COLORREF background);
    // Destroys the window and releases the rows.
    void close();
    bool isOpen() const { return m_hWnd != nullptr; }
    size_t rowCount() const { return rows.size(); }

protected:
    afx_msg void OnKillFocus(CWnd* newWindow);
    DECLARE_MESSAGE_MAP()

private:
    void addRow(const CopiedItem& entry, const CRect& client, int rowHeight, COLORREF background);

    std::vector<ztk::auto_ptr<ProgressCtrl>> rows;
};

// The transaction's progress (0 when it cannot be read) and its name with its parent's (empty
// when it cannot be read).
double progressOf(IKV_Transaction* transaction);
CString nameOf(IKV_Transaction* transaction);

} // namespace Kavrel6StatusBar
