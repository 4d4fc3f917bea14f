#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>

#include "Zfw/Ctrl/InlineEditors/KillFocusCode.h"
#include "ztk/color_ref.h"
#include "ztk/string.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

class ComboCtrl;

// The edit field of a drop-down ComboCtrl: Enter and Escape typed there end the edit.
class ZFW_INLINEEDITORS_API InternalEdit : public CEdit {
protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()
};

// A cell editor picking a value from a list (CBS_DROPDOWNLIST) or from a list with an edit
// field (CBS_DROPDOWN). The owner learns of the end from CBN_KILLFOCUS; Escape returns to the
// selection last set through setCurSel or selectString.
class ZFW_INLINEEDITORS_API ComboCtrl : public CComboBox, public KillFocusCode {
public:
    ComboCtrl();
    ~ComboCtrl() override;

    void runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height, bool dropDown);
    void runEditor(const CRect& rect, bool dropDown);
    long addString(const ztk::string& text, unsigned long data);
    void setCurSel(long index);
    void selectString(const ztk::string& text);
    long getCurSel() const;
    unsigned long getCurSelData() const;
    ztk::string getCurSelString();
    ztk::string getWindowText();
    CEdit* getInternalEdit() const { return internalEdit.get(); }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    friend class InternalEdit;
    void endFromEdit(eKillFocusCode code);

    long savedSelection;
    std::unique_ptr<InternalEdit> internalEdit;
};

// An extended combo box whose items carry images. Enter and Escape are taken in
// pre-translation; Escape keeps the selection the user made.
class ZFW_INLINEEDITORS_API ComboExCtrl : public CComboBoxEx, public KillFocusCode {
public:
    ComboExCtrl();

    void runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height, bool dropDown);
    void runEditor(const CRect& rect, bool dropDown);
    void addString(const ztk::string& text, unsigned long data, unsigned long image);
    void setCurSel(long index);
    void selectString(const ztk::string& text);
    long getCurSel() const;
    unsigned long getCurSelData();
    ztk::string getCurSelString();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    void hideCombo(const eKillFocusCode& code);

    long savedSelection;
};

// ComboCtrl drawn flat: a two-pixel frame and a framed drop button in the border colour.
class ZFW_INLINEEDITORS_API FlatComboCtrl : public ComboCtrl {
public:
    FlatComboCtrl();
    void setBorderColor(const ztk::color_ref& color) { borderColor = color; }
    ztk::color_ref getBorderColor() const { return borderColor; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    ztk::color_ref borderColor;
    int dropButtonWidth;
};

class ZFW_INLINEEDITORS_API FlatComboExCtrl : public ComboExCtrl {
public:
    FlatComboExCtrl();
    void setBorderColor(const ztk::color_ref& color) { borderColor = color; }
    ztk::color_ref getBorderColor() const { return borderColor; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    void paintCombo();

    ztk::color_ref borderColor;
    int dropButtonWidth;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
