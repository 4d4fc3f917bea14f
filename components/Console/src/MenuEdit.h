// The console's output pane: a read-only edit with its own context menu (Select All, Copy,
// Clear).
#pragma once

#include <afxwin.h>

namespace Console {

class MenuEdit : public CEdit {
protected:
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    afx_msg void OnCopy();
    afx_msg void OnUpdateCopy(CCmdUI* cmdUI);
    afx_msg void OnClearAll();
    afx_msg void OnUpdateClearAll(CCmdUI* cmdUI);
    afx_msg void OnSelectAll();
    afx_msg void OnUpdateSelectAll(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool hasSelection() const;
    bool hasText() const;
};

} // namespace Console
