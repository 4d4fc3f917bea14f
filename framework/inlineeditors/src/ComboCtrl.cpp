/*
 * Runs drop-down cell editors over a plain combo box and over an extended one with images, with
 * flat variants that draw their own frame. runEditor resets the end code and shows the control;
 * Enter or Escape then records accept or cancel and posts WM_KILLFOCUS, so the end arrives as a
 * loss of focus. In the plain box these keys may land in the edit field, which InternalEdit
 * subclasses and which reports back to the box, while the extended box catches them before they
 * are dispatched.
 */
#include "Zfw/Ctrl/InlineEditors/ComboCtrl.h"

#include "ComboSupport.h"
#include "EditorSupport.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

namespace {

bool isDropList(const CWnd& box)
{
    // The two low style bits form a number, not separate flags: CBS_DROPDOWNLIST is 3 and
    // CBS_DROPDOWN is 2, so testing the bit 2 alone would match both.
    return (box.GetStyle() & 0x3) == CBS_DROPDOWNLIST;
}

bool isDropDown(const CWnd& box)
{
    return (box.GetStyle() & 0x3) == CBS_DROPDOWN;
}

} // namespace

// InternalEdit

BEGIN_MESSAGE_MAP(InternalEdit, CEdit)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

UINT InternalEdit::OnGetDlgCode()
{
    // Without this a dialog would take Enter and Escape for its default and cancel buttons.
    return DLGC_WANTALLKEYS;
}

void InternalEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
    // Only a permanent ComboCtrl object counts as the parent; under any other window the keys keep
    // their normal edit behaviour.
    auto* parent = dynamic_cast<ComboCtrl*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    if (!parent)
        return;
    if (nChar == VK_ESCAPE) {
        // The code is recorded before the focus message is posted, so whoever handles the end of
        // the edit already finds it.
        parent->endFromEdit(KillFocusCode::eCancel);
        parent->setCurSel(parent->savedSelection);
        // The field's text is put back to the restored item, which drops what was typed.
        SetWindowTextA(parent->getCurSelString().c_str());
        // Posted rather than sent, so this key handler has returned before the edit is hidden.
        PostMessage(WM_KILLFOCUS);
    } else if (nChar == VK_RETURN) {
        parent->endFromEdit(KillFocusCode::eAccept);
        PostMessage(WM_KILLFOCUS);
    }
}

void InternalEdit::OnKillFocus(CWnd* pNewWnd)
{
    // runEditor shows the field again, since hiding it here outlasts the edit.
    ShowWindow(SW_HIDE);
    CEdit::OnKillFocus(pNewWnd);
}

// ComboCtrl

BEGIN_MESSAGE_MAP(ComboCtrl, CComboBox)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_CTLCOLOR()
    ON_WM_GETDLGCODE()
    ZFW_INLINE_EDIT_COMMANDS()
END_MESSAGE_MAP()

ComboCtrl::ComboCtrl() : savedSelection(-1), internalEdit(std::make_unique<InternalEdit>()) {}

ComboCtrl::~ComboCtrl() = default;

void ComboCtrl::runEditor(const CRect& rect, bool dropDown)
{
    runEditor(rect.left, rect.top, rect.Width(), rect.Height(), dropDown);
}

void ComboCtrl::runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height, bool dropDown)
{
    // Every run starts as a plain loss of focus, so the result of the previous edit cannot be
    // reported again.
    setKillFocusCode(eFocusLost);
    combo::show(*this, x, y, width, height, dropDown);
    // The field has a handle only after OnCtlColor has attached it; until then it was never hidden
    // by InternalEdit.
    if (internalEdit->m_hWnd)
        internalEdit->ShowWindow(SW_SHOW);
}

long ComboCtrl::addString(const ztk::string& text, unsigned long data)
{
    return combo::addString(*this, text, data);
}

void ComboCtrl::setCurSel(long index)
{
    // The index set from code is what Escape returns to; a choice made by the user in the list
    // does not change it.
    savedSelection = index;
    SetCurSel(static_cast<int>(index));
}

void ComboCtrl::selectString(const ztk::string& text)
{
    setCurSel(combo::findExact(*this, text));
}

long ComboCtrl::getCurSel() const
{
    return GetCurSel();
}

unsigned long ComboCtrl::getCurSelData() const
{
    return combo::curSelData(*this);
}

ztk::string ComboCtrl::getCurSelString()
{
    return combo::curSelString(*this);
}

ztk::string ComboCtrl::getWindowText()
{
    return support::windowText(*this);
}

void ComboCtrl::endFromEdit(eKillFocusCode code)
{
    setKillFocusCode(code);
}

BOOL ComboCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A null pHandlerInfo means the command is being carried out; otherwise the caller only looks
    // for a handler, and the box must stay visible.
    if (nCode == CBN_KILLFOCUS && !pHandlerInfo)
        ShowWindow(SW_HIDE);
    // The edit field gets the command first, and the box only sees what the field leaves
    // unhandled.
    if (internalEdit->m_hWnd && internalEdit->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CComboBox::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int ComboCtrl::OnCreate(LPCREATESTRUCTA lpCreateStruct)
{
    return CComboBox::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void ComboCtrl::OnDestroy()
{
    // Detaching clears the field's handle, so the object does not cling to a dying window and
    // OnCtlColor can attach it to a new one.
    if (internalEdit->m_hWnd)
        internalEdit->UnsubclassWindow();
    CComboBox::OnDestroy();
}

void ComboCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
    // These keys arrive here when the box itself has the focus, as in a drop-down list, which has
    // no edit field.
    if (nChar == VK_ESCAPE) {
        setKillFocusCode(eCancel);
        setCurSel(savedSelection);
        PostMessage(WM_KILLFOCUS);
    } else if (nChar == VK_RETURN) {
        setKillFocusCode(eAccept);
        PostMessage(WM_KILLFOCUS);
    }
}

void ComboCtrl::OnKillFocus(CWnd* pNewWnd)
{
    // Moving the focus between the box and its own parts must not end the edit, so the box is
    // hidden only when the focus goes elsewhere.
    if (!combo::focusStaysInside(*this, pNewWnd))
        ShowWindow(SW_HIDE);
    CComboBox::OnKillFocus(pNewWnd);
}

HBRUSH ComboCtrl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The edit field asks its parent for colours before it paints, which gives the box the handle
    // to subclass. The empty handle check makes this happen once per window.
    if (nCtlColor == CTLCOLOR_EDIT && !internalEdit->m_hWnd && pWnd && pWnd->m_hWnd)
        internalEdit->SubclassWindow(pWnd->m_hWnd);
    return CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
}

UINT ComboCtrl::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void ComboCtrl::OnEditCopy() { SendMessage(WM_COPY); }
void ComboCtrl::OnEditCut() { SendMessage(WM_CUT); }
void ComboCtrl::OnEditPaste() { SendMessage(WM_PASTE); }

void ComboCtrl::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    // The handle is tested before the selection is asked for, because the field may not be
    // attached yet.
    pCmdUI->Enable(!isDropList(*this) && internalEdit->m_hWnd && support::hasSelection(internalEdit->m_hWnd));
}

void ComboCtrl::OnUpdateEditCut(CCmdUI* pCmdUI)
{
    OnUpdateEditCopy(pCmdUI);
}

void ComboCtrl::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(isDropDown(*this) && support::clipboardHasText());
}

// ComboExCtrl

BEGIN_MESSAGE_MAP(ComboExCtrl, CComboBoxEx)
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

ComboExCtrl::ComboExCtrl() : savedSelection(-1) {}

void ComboExCtrl::runEditor(const CRect& rect, bool dropDown)
{
    runEditor(rect.left, rect.top, rect.Width(), rect.Height(), dropDown);
}

void ComboExCtrl::runEditor(unsigned long x, unsigned long y, unsigned long width, unsigned long height, bool dropDown)
{
    setKillFocusCode(eFocusLost);
    combo::show(*this, x, y, width, height, dropDown);
}

void ComboExCtrl::addString(const ztk::string& text, unsigned long data, unsigned long image)
{
    COMBOBOXEXITEMA item = {};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    // The index one past the last item appends: with 3 items, the new one gets index 3.
    item.iItem = GetCount();
    // The structure wants a writable pointer, but inserting only reads the text.
    item.pszText = const_cast<char*>(text.c_str());
    item.iImage = static_cast<int>(image);
    item.iSelectedImage = static_cast<int>(image);
    item.lParam = static_cast<LPARAM>(data);
    InsertItem(&item);
}

void ComboExCtrl::setCurSel(long index)
{
    savedSelection = index;
    SetCurSel(static_cast<int>(index));
}

void ComboExCtrl::selectString(const ztk::string& text)
{
    setCurSel(combo::findExact(*this, text));
}

long ComboExCtrl::getCurSel() const
{
    return GetCurSel();
}

unsigned long ComboExCtrl::getCurSelData()
{
    int index = GetCurSel();
    // No selection gives 0, which a caller cannot tell from an item stored with data 0.
    if (index < 0)
        return 0;
    COMBOBOXEXITEMA item = {};
    item.mask = CBEIF_LPARAM;
    item.iItem = index;
    return GetItem(&item) ? static_cast<unsigned long>(item.lParam) : 0;
}

ztk::string ComboExCtrl::getCurSelString()
{
    return combo::curSelString(*this);
}

void ComboExCtrl::hideCombo(const eKillFocusCode& code)
{
    setKillFocusCode(code);
    ShowWindow(SW_HIDE);
    PostMessage(WM_KILLFOCUS);
}

BOOL ComboExCtrl::PreTranslateMessage(MSG* pMsg)
{
    // MFC offers a message to the parents of its target window as well, so keys pressed in the
    // inner combo or edit are caught here without subclassing.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) {
        hideCombo(pMsg->wParam == VK_ESCAPE ? eCancel : eAccept);
        // The key is used up here, so neither the control nor a surrounding dialog acts on it.
        return TRUE;
    }
    return CComboBoxEx::PreTranslateMessage(pMsg);
}

BOOL ComboExCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == CBN_KILLFOCUS && !pHandlerInfo)
        ShowWindow(SW_HIDE);
    return CComboBoxEx::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

UINT ComboExCtrl::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

// Flat variants

BEGIN_MESSAGE_MAP(FlatComboCtrl, ComboCtrl)
    ON_WM_PAINT()
END_MESSAGE_MAP()

FlatComboCtrl::FlatComboCtrl() : borderColor(::GetSysColor(COLOR_BTNFACE)), dropButtonWidth(::GetSystemMetrics(SM_CXHTHUMB)) {}

void FlatComboCtrl::OnPaint()
{
    // The system edges would surround the flat frame. Once they are gone the call changes nothing,
    // so later paints do not recalculate the frame again.
    ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME, 0, SWP_FRAMECHANGED);
    // The box paints itself first; drawn earlier, the flat frame would be painted over.
    Default();
    support::paintFlatCombo(*this, borderColor.get_value(), dropButtonWidth);
}

FlatComboExCtrl::FlatComboExCtrl()
    : borderColor(::GetSysColor(COLOR_BTNFACE)), dropButtonWidth(::GetSystemMetrics(SM_CXHTHUMB))
{
}

BOOL FlatComboExCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Only queued messages pass through here, so the frame is drawn when a paint is fetched from
    // the queue, and the message then goes on as usual.
    if (pMsg->message == WM_PAINT)
        paintCombo();
    return ComboExCtrl::PreTranslateMessage(pMsg);
}

// Runs the pending paint first, so the frame lies over what the box painted.
void FlatComboExCtrl::paintCombo()
{
    // This sends WM_PAINT straight to the window procedure, past the queue, so it does not lead
    // back into PreTranslateMessage.
    UpdateWindow();
    support::paintFlatCombo(*this, borderColor.get_value(), dropButtonWidth);
}

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
