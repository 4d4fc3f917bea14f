/*
 * Gives a diagram controller its default behaviour: hooks that do nothing or decline, so that a
 * derived controller overrides only what it needs. The constructor creates the control and the
 * destructor destroys it, so the two live together. GraphCtrlControllerCmd adds MFC command
 * routing between the control's window and its own message map.
 */
#include "zfw/graph/GraphCtrlController.h"

namespace Zfw::Graph {

// createObject hands the new control back through setGraphCtrl while the derived constructor has
// not yet run.
GraphCtrlController::GraphCtrlController() { GraphCtrl::createObject(*this); }

GraphCtrlController::~GraphCtrlController()
{
    // destroy can still report a focus change to the controller. The derived part is gone by then,
    // so the report reaches the empty hook here.
    if (m_control)
        m_control->destroy();
}

bool GraphCtrlController::preTranslateMessage(MSG*) { return false; }

void GraphCtrlController::onContextMenu(CWnd*, CPoint) {}

void GraphCtrlController::onTimer(UINT_PTR) {}

void GraphCtrlController::onSelChanged() {}

void GraphCtrlController::onFocusChanged(EntryRef, EntryRef) {}

void GraphCtrlController::onOpenChanged(EntryRef, bool) {}

void GraphCtrlController::onMouseMove(UINT, CPoint) {}

void GraphCtrlController::onMouseBDown(ENUMButton, UINT, CPoint) {}

void GraphCtrlController::onMouseBUp(ENUMButton, UINT, CPoint) {}

void GraphCtrlController::onMouseClicked(ENUMButton, UINT, CPoint) {}

void GraphCtrlController::onMouseDoubleClicked(ENUMButton, UINT, CPoint) {}

bool GraphCtrlController::onSetCursor(CWnd*, UINT, UINT) { return false; }

void GraphCtrlController::onVScroll(UINT, UINT) {}

void GraphCtrlController::onHScroll(UINT, UINT) {}

void GraphCtrlController::beginDrag(ENUMButton) {}

void GraphCtrlController::onSetFocus(CWnd*) {}

void GraphCtrlController::onKillFocus(CWnd*) {}

ztk::auto_ptr<ztk::iprofile> GraphCtrlController::onGetCtrlProfile() { return {}; }

void GraphCtrlController::onResortZOrder(std::list<EntryRef>& entries, bool& resorted)
{
    // For two or more entries this answers false, upon which orderEntries simply reverses its
    // list.
    resorted = entries.size() < 2;
}

void GraphCtrlController::onDrawToolTip(CDC*) {}

bool GraphCtrlController::isPointOnConnection(CPoint) { return false; }

BOOL GraphCtrlController::onCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) { return FALSE; }

// ---- with command routing

BEGIN_MESSAGE_MAP(GraphCtrlControllerCmd, CCmdTarget)
END_MESSAGE_MAP()

GraphCtrlControllerCmd::~GraphCtrlControllerCmd() = default;

BOOL GraphCtrlControllerCmd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return getGraphCtrl().getWnd()->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL GraphCtrlControllerCmd::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The base version is named explicitly to search this object's own message map; a plain
    // OnCmdMsg would go to the window instead.
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

} // namespace Zfw::Graph
