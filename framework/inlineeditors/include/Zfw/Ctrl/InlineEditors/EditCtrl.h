#pragma once

#include <afxwin.h>

#include <memory>

#include "Zfw/Ctrl/InlineEditors/KillFocusCode.h"
#include "ztk/color_ref.h"
#include "ztk/string.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// A plain single-line cell editor. The owner learns of the end from the edit's own
// EN_KILLFOCUS. Created with WS_BORDER, it frames its client area in the border colour.
class ZFW_INLINEEDITORS_API EditCtrl : public CEdit, public KillFocusCode {
public:
    EditCtrl();
    ~EditCtrl() override;

    void runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height, const ztk::string& text);
    void runEditor(const CRect& rect, const ztk::string& text);
    ztk::string getText();
    void setText(const ztk::string& text);
    ztk::color_ref getBorderColor() const { return borderColor; }
    void setBorderColor(const ztk::color_ref& color);
    bool hasBorderBrush() const { return borderBrush != nullptr; }

    using CEdit::GetWindowTextA;
    void GetWindowTextA(CString& text) const { CEdit::GetWindowTextA(text); }
    void SetWindowTextA(const char* text) { CEdit::SetWindowTextA(text); }

protected:
    void recreateBrush();

    afx_msg int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnPaint();
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    ztk::string startText;
    ztk::color_ref borderColor;
    bool borderFlag;
    std::unique_ptr<CBrush> borderBrush;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
