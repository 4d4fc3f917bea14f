#pragma once

#include <stingray.h>

#include <vector>

#include "Zfw/Mfc/StatusBarItem.h"
#include "ztk/auto_ptr.h"

namespace Mdx {

// The main frame's status bar: the stretching message pane, then one pane per item that the
// components contribute (at most kMaxItems: further items are left out). Pane k (1..100) has
// the id MID_STATUS_BAR_ITEM_FIRST + k - 1; the bar asks its item for the width, text, updates
// and painting and passes the mouse clicks on the pane to it.
class StatusBar : public SECStatusBar {
public:
    static constexpr int kMaxItems = 100;
    // The message pane: no borders, stretching.
    static constexpr UINT kMessagePaneStyle = 0x08000100;
    // Pixels a pane takes beyond its text width.
    static constexpr int kPaneBorder = 6;

    StatusBar();

    // Replaces the items with the set's, in its order, and builds the panes: 0, or -1 when a
    // pane could not be set.
    int setItems(const Zfw::Mfc::StatusBarItem::ItemSet& items);
    int getItemCount() const { return static_cast<int>(items.size()); }
    Zfw::Mfc::StatusBarItem* getItem(int index) const;
    // The pane id list: pane 0 is 0, pane k is MID_STATUS_BAR_ITEM_FIRST + k - 1.
    const UINT* getPaneIds() const { return paneIds; }

    // Builds the panes from the ids (the message pane and one per item).
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount) override;
    // Lays the panes out from their widths (items asked again) when asked, and shows the texts
    // marked for an update.
    void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnUpdateItem(CCmdUI* pCmdUI);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // The item of a pane id, or null.
    Zfw::Mfc::StatusBarItem* itemOfPaneId(UINT id) const;
    // The item whose pane holds the point (client), or null.
    Zfw::Mfc::StatusBarItem* itemAt(CPoint point) const;
    // The click to the item under the point, if any.
    void passClick(CPoint point, void (Zfw::Mfc::StatusBarItem::*call)());
    BOOL buildPanes();
    void layOutRects(CDC& dc);

    UINT paneIds[kMaxItems + 1];
    std::vector<ztk::auto_ptr<Zfw::Mfc::StatusBarItem>> items;
};

} // namespace Mdx
