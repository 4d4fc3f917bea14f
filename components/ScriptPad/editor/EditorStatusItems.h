// The editor frame's status-bar panes: the caret's line and column (110), overstrike (900).
#pragma once

#include "Zfw/Mfc/StatusBarItem.h"

namespace EditPanes {

class EditorView;

class StatusBarItemLinePos : public Zfw::Mfc::StatusBarItem::TextItem {
public:
    // lineBase is added to the controller's 0-based line and column.
    StatusBarItemLinePos(EditorView& view, int lineBase);
    ztk::string getText() override;

private:
    EditorView& m_view;
    int m_lineBase;
};

class StatusBarItemOvr : public Zfw::Mfc::StatusBarItem::TextItem {
public:
    explicit StatusBarItemOvr(EditorView& view);
    // Enabled while the model is in overstrike mode.
    void onUpdateStatusBarItem(CCmdUI* pCmdUI) override;

private:
    EditorView& m_view;
};

} // namespace EditPanes
