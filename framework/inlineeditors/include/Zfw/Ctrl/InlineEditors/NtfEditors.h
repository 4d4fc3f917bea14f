#pragma once

#include <afxwin.h>

#include <string>

#include "Zfw/Ctrl/InlineEditors/ComboCtrl.h"
#include "Zfw/Ctrl/InlineEditors/EditCtrl.h"
#include "Zfw/Ctrl/InlineEditors/EditPathCtrl.h"
#include "Zfw/Ctrl/InlineEditors/RawEditor.h"
#include "Zfw/Ctrl/InlineEditors/Sender.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// The notifying editors report every notification their control sends (reflected to them) to
// the handler registered under its code; the end of an edit arrives as CBN_KILLFOCUS (4) or
// EN_KILLFOCUS (0x200), after which the editor has hidden itself. They take ComboCtrl's and
// EditCtrl's behaviour over, with their own message maps.

typedef InternalEdit NtfInternalEdit;

class ZFW_INLINEEDITORS_API NtfComboCtrl : public ComboCtrl, public Sender {
public:
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()
};

class ZFW_INLINEEDITORS_API NtfFlatComboCtrl : public NtfComboCtrl {
public:
    NtfFlatComboCtrl();
    void setBorderColor(const ztk::color_ref& color) { borderColor = color; }
    ztk::color_ref getBorderColor() const { return borderColor; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    ztk::color_ref borderColor;
    int dropButtonWidth;
};

class ZFW_INLINEEDITORS_API NtfEditCtrl : public EditCtrl, public Sender {
public:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    DECLARE_MESSAGE_MAP()
};

class ZFW_INLINEEDITORS_API NtfEditPathCtrl : public EditPathCtrl, public Sender {
public:
    NtfEditPathCtrl();
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    bool buttonFocus;
};

// A raw Unicode edit window, subclassed; not an MFC window object. It reports 0x200 when the
// window loses the focus and, for any other message whose wParam carries its id in the low
// word, the message number.
class ZFW_INLINEEDITORS_API NtfEditCtrlW : public RawEditor {
public:
    NtfEditCtrlW();

    BOOL Create(unsigned long style, const RECT& rect, CWnd* parent, unsigned int id);
    void runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height, const std::wstring& text);
    void runEditor(const CRect& rect, const std::wstring& text);
    std::wstring getText() const;
    void setText(const std::wstring& text);
    void Paste();

protected:
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    DECLARE_MESSAGE_MAP()

private:
    static LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT processKeyDown(WPARAM wParam, LPARAM lParam);

    std::wstring startText;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
