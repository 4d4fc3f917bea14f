/*
 * Opens a drop-down list over a tree cell and turns an accepted choice into an ordinary label
 * edit. runInlineComboEdit hangs the row and column on the editor as user data before starting it;
 * when the editor closes, MyInlineComboBox::onEditorEnd calls back into the owner, and
 * onInlineComboEditEnd passes row, text and column to onEndEditLabel. The remaining methods
 * forward to the tree control or refuse drops.
 */
#include "grid/TreeCtrlBase.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace KavrelCtrls {

BEGIN_MESSAGE_MAP(TreeCtrlBase, Zfw::Ctrl::TreeCtrlControllerCmd)
END_MESSAGE_MAP()

void TreeCtrlBase::MyInlineComboBox::onEditorEnd()
{
    // The focus goes back to the tree only if no label edit is open there, since that editor would
    // lose it.
    if (!m_owner.isInlineEditorActive())
        if (CWnd* tree = m_owner.getTreeCtrl().getWnd(); tree && tree->GetSafeHwnd())
            tree->SetFocus();
    m_owner.onInlineComboEditEnd();
}

TreeCtrlBase::TreeCtrlBase() : m_comboEditor(*this) {}

TreeCtrlBase::~TreeCtrlBase() = default;

void TreeCtrlBase::initialize()
{
    Zfw::Mfc::ResSwitcher resources;
    CFont treeFont;
    getTreeCtrl().createFont(treeFont);
    LOGFONTA description{};
    // Without a usable font the editors keep the ones they have.
    if (!treeFont.GetSafeHandle() || treeFont.GetObject(sizeof description, &description) == 0)
        return;
    setInlineComboFont(description);
}

void TreeCtrlBase::setInlineComboFont(const LOGFONTA& font)
{
    // A CFont can take a new GDI handle only after the old one is gone, so this order lets the
    // font be set repeatedly.
    m_editorFont.DeleteObject();
    m_editorFont.CreateFontIndirect(&font);
    m_comboEditor.setFont(font);
}

void TreeCtrlBase::setInlineEditFilterCallback(InlineComboBox::EditCallback callback)
{
    m_comboEditor.setEditCallback(callback);
}

void TreeCtrlBase::runInlineComboEdit(bool editable, Zfw::Ctrl::Object row, const ztk::string& text,
                                      unsigned long column, CRect& cell)
{
    m_comboEditor.setUserStateData(ztk::auto_ptr<InlineComboBox::UserStateData>(
        new InlineComboData(text, std::move(row), column)));
    m_comboEditor.runEditor(editable, getTreeCtrl().getWnd(), cell);
}

void TreeCtrlBase::onInlineComboEditEnd()
{
    if (m_comboEditor.getExitCode() != InlineComboBox::Accepted)
        return;
    ztk::auto_ptr<InlineComboBox::UserStateData> data = m_comboEditor.getUserStateData();
    auto* combo = dynamic_cast<InlineComboData*>(data.get());
    if (!combo)
        return;
    // Cleared before onEndEditLabel, so that an edit begun there keeps its own data; the local
    // pointer still holds this row and column.
    m_comboEditor.setUserStateData({});
    onEndEditLabel(combo->row, Zfw::Ctrl::string(m_comboEditor.getResult()), combo->column);
}

void TreeCtrlBase::selectObject(Zfw::Ctrl::Object row, bool add)
{
    getTreeCtrl().ensureVisible(row);
    getTreeCtrl().selectEntry(row, add, true);
}

void TreeCtrlBase::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (rect)
        getTreeCtrl().setWindowRect(*rect, repaint != FALSE);
}

void TreeCtrlBase::setFocus()
{
    if (isInlineEditorActive())
        return;
    if (CWnd* tree = getTreeCtrl().getWnd(); tree && tree->GetSafeHwnd())
        tree->SetFocus();
}

bool TreeCtrlBase::isInlineEditorActive()
{
    return getTreeCtrl().isEditing();
}

DROPEFFECT TreeCtrlBase::OnDragEnter(COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT TreeCtrlBase::OnDragOver(COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

void TreeCtrlBase::OnDragLeave() {}

BOOL TreeCtrlBase::OnDrop(COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

} // namespace KavrelCtrls
