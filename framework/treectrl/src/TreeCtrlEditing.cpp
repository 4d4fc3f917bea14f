// The control's side of label editing: the operation, the click-to-edit timer, double clicks
// and the editors' notifications.
#include "zfw/ctrl/TreeCtrlImp.h"

#include "zfw/ctrl/InlineRichEditor.h"

namespace Zfw::Ctrl {

bool TreeCtrlImp::isEditingLabel() const { return m_viewPort->isEditing(); }

bool TreeCtrlImp::isEditing() { return m_viewPort->isEditing(); }

void TreeCtrlImp::editLabel(Object object, int column)
{
    Entry* entry = m_model.findEntry(object);
    // Without columns the single cell is position 0. An unknown column gives -1 and no editing
    // starts.
    int position = m_hasColumns ? getColumnIndex(column) : 0;
    if (entry && position >= 0)
        m_viewPort->editCell(EditByOperation, entry, position);
}

void TreeCtrlImp::editAtPoint(POINT client) { m_viewPort->editAtPoint(client); }

void TreeCtrlImp::onViewDoubleClick(POINT client, const PointInfo& p)
{
    // Passes the position of the header border under the pointer, or -1 if there is none.
    m_viewPort->onLeftDoubleClick(client, false, p.onHeaderBorder ? p.headerBorder : -1);
}

void TreeCtrlImp::onLabelEdited(int columnId)
{
    // An edit in another column cannot change the order, so it triggers no sort.
    if (m_sorted && columnId == m_sortColumn)
        sort();
}

// Returns true for any notification from the two editors, even those it does nothing with, so they
// go no further.
bool TreeCtrlImp::onEditorCommand(WPARAM wParam)
{
    UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id != TreeCtrlViewPort::SingleLineEditorId && id != TreeCtrlViewPort::MultiLineEditorId)
        return false;
    // Losing the focus ends the edit.
    if (code == EN_KILLFOCUS)
        m_viewPort->endEdit();
    else if (code == EN_UPDATE && id == TreeCtrlViewPort::MultiLineEditorId)
        m_viewPort->onEditUpdate();
    return true;
}

} // namespace Zfw::Ctrl
