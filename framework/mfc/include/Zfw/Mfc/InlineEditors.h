#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// Small editors that a list or grid lays over one cell. The owner creates one hidden, calls
// runEditor to place, fill, show and focus it; the editor hides itself when it loses the focus,
// and getKillFocusCode tells how the edit ended.

class ZFWMFC_API InlineComboCtrl : public CComboBox {
public:
    enum eKillFocusCode { eCancel = 0, eAccept = 1, eFocusLost = 2 };

    InlineComboCtrl();

    void runEditor(const CRect& rect);
    void runEditor(int left, int top, int width, int height);
    void addString(const ztk::string& text, DWORD_PTR data);
    void selectString(const ztk::string& text);
    void setCurSel(int index);
    int getCurSel() const;
    DWORD_PTR getCurSelData() const;
    eKillFocusCode getKillFocusCode() const { return killFocusCode; }

protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    int savedSelection;
    eKillFocusCode killFocusCode;
};

class ZFWMFC_API InlineEditCtrl : public CEdit {
public:
    enum eKillFocusCode { eCancel = 0, eAccept = 1, eFocusLost = 2 };

    InlineEditCtrl();

    void runEditor(int left, int top, int width, int height, const ztk::string& text);
    void runEditor(const CRect& rect, const ztk::string& text);
    void setText(const ztk::string& text);
    ztk::string getText() const;
    eKillFocusCode getKillFocusCode() const { return killFocusCode; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditCopyCut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    ztk::string restoreText;
    eKillFocusCode killFocusCode;
};

class ZFWMFC_API InlineRichEditCtrl : public CRichEditCtrl {
public:
    InlineRichEditCtrl();
    ~InlineRichEditCtrl() override;

protected:
    DECLARE_MESSAGE_MAP()
};

} // namespace Mfc
} // namespace Zfw
