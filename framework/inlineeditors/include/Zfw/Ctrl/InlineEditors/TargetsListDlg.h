#pragma once

#include <afxwin.h>

#include <vector>

#include "Zfw/Ctrl/InlineEditors/Export.h"
#include "ztk/string.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// What the list sends the dialog for every key pressed in it (wParam: the key).
const UINT LIST_KEY_MESSAGE = 1845;

// The targets of a path editor's text, one per row, ending with an empty row where a new one
// can be typed; rows are added through a file or folder dialog, edited in place, deleted and
// moved. OK joins them with the divider.
class ZFW_INLINEEDITORS_API TargetsListDlg : public CDialog {
public:
    enum { IDD = 9004 };

    // The list: rows edited in place with an edit (1000) and a browse button (1001).
    class ZFW_INLINEEDITORS_API CustomListBox : public CListBox {
    public:
        CustomListBox();
        ~CustomListBox() override;

        void setTargetType(long type) { targetType = type; }
        void setFilter(const ztk::string& text) { filter = text; }
        long getEditedRow() const { return editedRow; }
        CEdit& getInPlaceEdit() { return inPlaceEdit; }
        bool isEditing() const { return editedRow >= 0; }
        // Ends a running edit, taking its text or not; reselect selects the row again.
        void endEdit(bool takeText, bool reselect);
        void startEdit(int row);
        void normalise();
        ztk::string rowText(int row) const;

        void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
        void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
        int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }
        void DeleteItem(LPDELETEITEMSTRUCT) override {}
        BOOL PreTranslateMessage(MSG* pMsg) override;

    protected:
        afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
        afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
        afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
        afx_msg void OnSelChange();
        afx_msg void OnInPlaceBrowse();
        DECLARE_MESSAGE_MAP()

    private:
        void placeInPlaceControls();
        void setRowText(int row, const ztk::string& text);

        long targetType;
        int editedRow;
        ztk::string filter;
        CEdit inPlaceEdit;
        CButton inPlaceBrowse;
        CFont font;
    };

    TargetsListDlg(long targetType, const ztk::string& text, const ztk::string& divider, CWnd* parent);
    ~TargetsListDlg() override;

    void setFilter(const ztk::string& text) { filter = text; }
    const ztk::string& getResult() const { return result; }
    CustomListBox& getList() { return list; }
    BOOL Create(UINT templateId, CWnd* parent);
    INT_PTR DoModal() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnUp();
    afx_msg void OnDown();
    afx_msg LRESULT OnListKey(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    ztk::string browseNewTarget();

    ztk::string result;
    ztk::string divider;
    ztk::string filter;
    long targetType;
    std::vector<ztk::string> entries;
    CustomListBox list;
    CButton addButton;
    CButton deleteButton;
    CButton upButton;
    CButton downButton;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
