// The status bar's transaction panes: the oldest running transaction as a green bar with its
// name (pane 1500, 250 pixels; a click on its left strip cancels it, elsewhere opens the list of
// all), and the count of the transactions listed (pane 1600).
#pragma once

#include "TransactionItems.h"
#include "TransactionMonitor.h"
#include "TransactionPopup.h"
#include "Zfw/Mfc/StatusBarItem.h"

namespace Kavrel6StatusBar {

class StatusBarItemTransactionNumber;

class StatusBarItemTransaction : public Zfw::Mfc::StatusBarItem, public TransactionListener {
public:
    static constexpr unsigned long kPaneId = 1500;
    static constexpr unsigned long kWidth = 250;
    static constexpr int kTextIndent = 25;

    // Watches the project (may be null) and starts the program's repaint timer.
    explicit StatusBarItemTransaction(IKV_Project* project);
    ~StatusBarItemTransaction() override;

    // Watches another project from now on.
    void watch(IKV_Project* project);
    IKV_Project* watched() const { return watchedProject; }

    void drawItem(LPDRAWITEMSTRUCT drawItem) override;
    void onUpdateStatusBarItem(CCmdUI* pCmdUI) override;
    void onLeftButtonDown() override;
    void onLeftButtonDblClick() override;
    unsigned long getWidth(CDC* pDC) override;

    void onTransactions(const TransactionList& list) override;

    void link(StatusBarItemTransactionNumber* number) { linked = number; }
    // The number of items; 0 once closing.
    size_t itemCount() const;
    // The items for the calling thread; empty once closing.
    ItemCopy copyItems() const;
    const TransactionPopup& popup() const { return list; }
    // The rectangle of the pane's cancel strip, screen coordinates (from the last update).
    CRect cancelArea() const;

private:
    void paint(CDC& dc, const CRect& pane, UINT textFormat) const;

    COLORREF background;
    TransactionItems items;
    TransactionMonitor monitor;
    IKV_ProjectPtr watchedProject;
    ItemRef shown;
    double shownProgress = 0;
    CString shownText;
    CRect paneOnScreen;
    TransactionPopup list;
    StatusBarItemTransactionNumber* linked = nullptr;
    bool closing = false;
};

class StatusBarItemTransactionNumber : public Zfw::Mfc::StatusBarItem::TextItem {
public:
    static constexpr unsigned long kPaneId = 1600;

    StatusBarItemTransactionNumber();
    ~StatusBarItemTransactionNumber() override;

    void link(StatusBarItemTransaction* pane);
    unsigned long getWidth(CDC* pDC) override;
    // The count of the linked pane's items; empty when unlinked.
    ztk::string getText() override;

private:
    StatusBarItemTransaction* linked = nullptr;
};

} // namespace Kavrel6StatusBar
