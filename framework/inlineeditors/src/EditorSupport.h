// What the editors of this library share: the edit commands' states, the module's instance,
// text of windows, the flat frame of combo boxes and the dialog-code answer.
#pragma once

#include <afxwin.h>

#include <string>

#include "ztk/string.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {
namespace support {

HINSTANCE moduleInstance();

// An edit window's selection is not empty.
bool hasSelection(HWND edit);
// The clipboard offers CF_TEXT.
bool clipboardHasText();

ztk::string windowText(const CWnd& window);
std::wstring windowTextW(HWND window);

// Frames the client rectangle with one pixel of the brush, on a device context of the window.
void frameClient(CWnd& window, CBrush& brush);
// Draws a combo box's flat frame and framed drop button in the colour.
void paintFlatCombo(CWnd& combo, COLORREF color, int buttonWidth);

// The parent of a window that moves the focus away from an editor; none for a top-level one.
void focusParent(CWnd& window);

} // namespace support
} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw

// The copy, cut and paste commands of the MFC routing and their update handlers, for an editor
// class that declares OnEditCopy ... OnUpdateEditPaste.
#define ZFW_INLINE_EDIT_COMMANDS()                              \
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)                        \
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)                          \
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)                      \
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)        \
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)          \
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)

// The handlers themselves for an editor whose own window is the edit field.
#define ZFW_INLINE_EDIT_COMMAND_HANDLERS(theClass)                                                              \
    void theClass::OnEditCopy() { SendMessage(WM_COPY); }                                                       \
    void theClass::OnEditCut() { SendMessage(WM_CUT); }                                                         \
    void theClass::OnEditPaste() { SendMessage(WM_PASTE); }                                                     \
    void theClass::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(support::hasSelection(m_hWnd)); }          \
    void theClass::OnUpdateEditCut(CCmdUI* pCmdUI) { pCmdUI->Enable(support::hasSelection(m_hWnd)); }           \
    void theClass::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(support::clipboardHasText()); }
