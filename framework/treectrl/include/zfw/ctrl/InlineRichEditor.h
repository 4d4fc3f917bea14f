#pragma once

#include "zfw/ctrl/MfcTypes.h"
#include "zfw/ctrl/String.h"

namespace Zfw::Ctrl {

// The in-place label editor of the tree-list: a "RichEdit50W" child of the control whose
// Enter, Ctrl+Enter, Escape, Tab and focus loss end or shape an in-place edit. Cut, Copy and
// Paste reach it through command routing.
class ZFW_TREECTRL_API InlineRichEditor : public CCmdTarget {
public:
    static constexpr UINT CutCommand = 57635;
    static constexpr UINT CopyCommand = 57634;
    static constexpr UINT PasteCommand = 57637;

    InlineRichEditor() = default;
    InlineRichEditor(const InlineRichEditor&) = delete;
    InlineRichEditor& operator=(const InlineRichEditor&) = delete;
    ~InlineRichEditor() override;

    bool create(DWORD style, const RECT& rect, HWND parent, UINT id);
    void startEdit(const RECT& rect, const string& text, bool ansiMode);
    void setFont(CFont* font);
    // The window text with CR LF turned into LF; the raw text as the window holds it.
    string getText() const;
    string getRawText() const;
    const string& startText() const { return m_startText; }
    int lineCount() const;
    bool getWindowPlacement(WINDOWPLACEMENT* placement) const;
    bool setWindowPlacement(const WINDOWPLACEMENT* placement);
    void resetFormattingRect();
    void cut();
    void copy();
    void clear();
    void paste();
    DWORD selection() const;
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    HWND window() const { return m_window; }
    bool isMultiLine() const { return m_multiLine; }
    bool isAnsiMode() const { return m_ansiMode; }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT callOld(UINT message, WPARAM wParam, LPARAM lParam);
    // ANSI round trip in ANSI mode, tabs to spaces.
    string prepared(const string& text) const;
    void putText(const string& text);
    int caretTextIndex() const;
    void insertAtCaret(const string& text, bool lineBreak);
    void notifyParent(WORD code);
    void showContextMenu(POINT screen);
    bool hasSelection() const;

    string m_startText;
    HWND m_window = reinterpret_cast<HWND>(-1);
    HWND m_parent = reinterpret_cast<HWND>(-1);
    WNDPROC m_oldProc = nullptr;
    int m_id = -1;
    bool m_multiLine = false;
    bool m_enterHandled = false;
    bool m_ansiMode = true;
    bool m_rectAdjusted = false;
};

} // namespace Zfw::Ctrl
