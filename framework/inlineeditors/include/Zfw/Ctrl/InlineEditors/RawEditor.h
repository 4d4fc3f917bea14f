#pragma once

#include <afxwin.h>

#include "Zfw/Ctrl/InlineEditors/KillFocusCode.h"
#include "Zfw/Ctrl/InlineEditors/Sender.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// What the raw Unicode editors share: a system window made and subclassed by the editor object,
// which a window property names, and the window operations over it. No MFC window object:
// before Create, or after it failed, the operations act on no window.
class ZFW_INLINEEDITORS_API RawEditor : public CCmdTarget, public KillFocusCode, public Sender {
public:
    ~RawEditor() override;

    void Copy();
    void Cut();
    void GetSel(long& start, long& end) const;
    // The parent recorded by Create (null when none), also after SetParent.
    CWnd* GetParent() const;
    HWND GetSafeHwnd() const { return window; }
    void SetParent(CWnd* parent);
    void SetFont(CFont* font);
    bool preTranslateMessage(MSG*) { return false; }

protected:
    explicit RawEditor(const wchar_t* property);

    // Makes the window of the class under the parent, and puts the procedure and the property
    // in place.
    BOOL createWindow(const wchar_t* className, unsigned long style, const RECT& rect, CWnd* parent, unsigned int id,
                      WNDPROC procedure);
    // The editor that the window's property names (null for another window).
    static RawEditor* editorOf(HWND window, const wchar_t* property);
    // The window's previous procedure; 0 once the window is gone.
    LRESULT callPrevious(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_NCDESTROY: the procedure goes back and the editor forgets the window.
    LRESULT windowDestroyed(UINT message, WPARAM wParam, LPARAM lParam);
    // Moves the window to the top of the z-order at the place and shows it.
    void show(unsigned long x, unsigned long y, unsigned long width, unsigned long height);
    // The window's own visible style, whatever its parents show.
    bool isShown() const;
    // WM_COMMAND to the parent: the id in the low word, the code in the high word, the window.
    void sendCommand(UINT code);

    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);

    HWND window;
    HWND parentWindow;
    WNDPROC previousProc;
    unsigned int controlId;

private:
    const wchar_t* property;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
