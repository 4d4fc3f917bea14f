#pragma once

#include <afxwin.h>

#include <memory>

#include "Zfw/Ctrl/InlineEditors/KillFocusCode.h"
#include "ztk/string.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// What the browse button sends its owner when clicked (a fixed number, not registered).
const UINT BROWSE_CLICK_MESSAGE = 1844;
const UINT BROWSE_BUTTON_ID = 15342;

// The "..." button at the right end of a path editor.
class ZFW_INLINEEDITORS_API BrowseButton : public CButton {
protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnClicked();
    DECLARE_MESSAGE_MAP()
};

// A cell editor for a file or folder path with a browse button. The owner learns of the end
// from MID_PATH_EDIT_KILL_FOCUS, sent when the focus leaves both the edit and its button while
// no browse dialog runs.
class ZFW_INLINEEDITORS_API EditPathCtrl : public CEdit, public KillFocusCode {
public:
    enum TargetType { FileTarget = 0, FolderTarget = 1 };
    enum AllowMultiSelect { MultiSelect = 0, SingleSelect = 1 };

    static unsigned int MID_PATH_EDIT_KILL_FOCUS;

    EditPathCtrl();
    ~EditPathCtrl() override;

    void runEditor(TargetType type, AllowMultiSelect mode, unsigned long x, unsigned long y, unsigned long width,
                   unsigned long height, const ztk::string& text);
    void runEditor(TargetType type, AllowMultiSelect mode, const CRect& rect, const ztk::string& text);
    ztk::string getText();
    // Shows the text; what Escape restores stays the text of the last runEditor.
    void setText(const ztk::string& text);
    void setFilter(const ztk::string& filter) { this->filter = filter; }
    void setDivider(const ztk::string& divider) { this->divider = divider; }
    CButton* getBrowseButton() const { return browseButton.get(); }

protected:
    bool isControlsPart(CWnd* window);
    void browseTargets();
    void browseFolder();
    void browseFile();

    afx_msg LRESULT OnBrowseClick(WPARAM, LPARAM);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    ztk::string filter;
    ztk::string divider;
    ztk::string startText;
    RECT editorRect;
    TargetType targetType;
    AllowMultiSelect selectionMode;
    std::unique_ptr<BrowseButton> browseButton;
    bool dialogOpen;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
