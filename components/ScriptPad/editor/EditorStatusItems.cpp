/*
 * Two status-bar panes that read the editor whenever they are asked, keeping no copy of its state.
 * Both hold a plain reference to the view, so the view has to outlive them.
 */
#include "EditorStatusItems.h"

#include "EditorView.h"

#include <cstdio>

namespace EditPanes {

StatusBarItemLinePos::StatusBarItemLinePos(EditorView& view, int lineBase)
    : TextItem(110, " Ln   , Col    .", false, &view), m_view(view), m_lineBase(lineBase)
{
}

ztk::string StatusBarItemLinePos::getText()
{
    const SECEditController* controller = m_view.GetSECEditController();
    if (!controller)
        return TextItem::getText();
    const SECEditLineCol caret = controller->GetCaretPos();
    char text[64];
    // The base is added to both numbers: with a base of 1, a caret at 0, 0 shows as "Ln 1, Col 1".
    std::snprintf(text, sizeof text, "Ln %d, Col %d", caret.line + m_lineBase, caret.col + m_lineBase);
    return text;
}

StatusBarItemOvr::StatusBarItemOvr(EditorView& view) : TextItem(900, "OVR", false, &view), m_view(view) {}

void StatusBarItemOvr::onUpdateStatusBarItem(CCmdUI* pCmdUI)
{
    TextItem::onUpdateStatusBarItem(pCmdUI);
    // Runs after the base class's update so that this state is the one that stays; without a model
    // the pane is disabled.
    const SECEdit* model = m_view.GetEditModel();
    pCmdUI->Enable(model && model->GetOverStrike());
}

} // namespace EditPanes
