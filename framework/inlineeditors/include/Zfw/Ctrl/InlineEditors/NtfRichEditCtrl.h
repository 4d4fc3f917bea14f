#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

#include "Zfw/Ctrl/InlineEditors/RawEditor.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// A Unicode rich-edit cell editor (a raw "RICHEDIT20W" window, subclassed): Enter accepts,
// Ctrl+Enter breaks the line, Escape cancels, and an optional sorted list of known texts
// completes what is typed. Texts are handed on unchanged.
class ZFW_INLINEEDITORS_API NtfRichEditCtrl : public RawEditor {
public:
    NtfRichEditCtrl();

    // The rich-edit class must be registered (riched20 loaded).
    BOOL Create(unsigned long style, const RECT& rect, CWnd* parent, unsigned int id);
    void runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height, const std::wstring& text);
    void runEditor(const CRect& rect, const std::wstring& text);
    std::wstring getText();
    void setText(const std::wstring& text);
    void enableAutoComplete(bool enable) { autoComplete = enable; }
    bool isEnableAutoComplete() const { return autoComplete; }
    void setAutoCompleteStrings(std::vector<std::wstring> strings);

    void Paste();
    LRESULT sendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL postMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool isWindowVisible();
    bool getWindowPlacement(WINDOWPLACEMENT* placement);
    bool setWindowPlacement(const WINDOWPLACEMENT* placement);

protected:
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    DECLARE_MESSAGE_MAP()

private:
    static LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT processKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT onKillFocus(HWND newFocus);
    LRESULT onChar(WPARAM wParam, LPARAM lParam);
    void doAutoComplete();
    std::wstring getNotCorrectedText();
    void setNotCorrectedText(const std::wstring& text);
    void clear();
    void moveCaretToSymbol(unsigned long index);
    unsigned long getIndexOfCaretChar();
    void insertBeforeCaret(std::wstring& text);
    void insertLineBreakBeforeCaret();
    bool getTextFromClipboard(std::wstring& text);

    std::wstring startText;
    bool enterPressed;
    bool rectangleAdjusted;
    std::vector<std::wstring> completions;
    bool autoComplete;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
