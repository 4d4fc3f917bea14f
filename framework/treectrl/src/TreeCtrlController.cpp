/*
 * Supplies the default behaviour of a tree's controller and ties its lifetime to the control: the
 * constructor creates the control, the destructor deletes it. Most notifications do nothing by
 * default, while the column hooks consent to drags and width changes. ControllerAccess finds out
 * whether a derived class supplies row parameters, and TreeCtrlControllerCmd routes commands
 * through the control's window.
 */
#include "zfw/ctrl/TreeCtrl.h"

namespace Zfw::Ctrl {

TreeCtrlController::TreeCtrlController() { TreeCtrl::createObject(*this); }

// Derived parts are already destroyed here, so notifications sent while the control is deleted
// reach this class's defaults.
TreeCtrlController::~TreeCtrlController() { delete m_treeCtrl; }

bool TreeCtrlController::preTranslateMessage(MSG*) { return false; }
void TreeCtrlController::onContextMenu(CWnd*, CPoint) {}
void TreeCtrlController::onTimer(UINT) {}
void TreeCtrlController::onSelChanged() {}
void TreeCtrlController::onFocusChanged(Object, unsigned long, Object, unsigned long) {}
void TreeCtrlController::onGlobalCheckBoxClicked(bool) {}
void TreeCtrlController::onCheckBoxClicked(Object) {}
void TreeCtrlController::onOpenChanged(Object, bool) {}
bool TreeCtrlController::onMouseClicked(ENUMButton, Object, unsigned long) { return true; }
bool TreeCtrlController::onMouseDoubleClicked(ENUMButton, Object, unsigned long) { return true; }
void TreeCtrlController::onVScroll(UINT, UINT) {}
void TreeCtrlController::onHScroll(UINT, UINT) {}
void TreeCtrlController::onVPosChanged(unsigned long, unsigned long) {}
bool TreeCtrlController::onBeginEditLabel(ELabelEditSource, Object, CRect, unsigned long) { return false; }
bool TreeCtrlController::onEndEditLabel(Object, string, unsigned long) { return false; }
void TreeCtrlController::beginDrag(ENUMButton) {}
void TreeCtrlController::onSetFocus(CWnd*) {}
void TreeCtrlController::onKillFocus(CWnd*) {}
ztk::auto_ptr<ztk::iprofile> TreeCtrlController::onGetCtrlProfile() { return {}; }

void TreeCtrlController::onGetTotalEntrySubitemsParameters(Object, MainEntryParameters&,
                                                           std::list<MainSubitemParameters>&)
{
    // Flipping all bits is sure to change the value, which is how queryTotalParameters notices
    // that this default ran.
    m_overrideProbe = static_cast<unsigned char>(~m_overrideProbe);
}

void TreeCtrlController::onBeforeDestroying() {}
void TreeCtrlController::onGetHeaderColumns(std::list<ztk::auto_ptr<ColumnHdr>>&) {}

void TreeCtrlController::onGetToolTipText(Object, unsigned long, bool& ownerDraw, ToolTipTextParams& params)
{
    ownerDraw = false;
    params.text.clear();
}

void TreeCtrlController::onGetToolTipDescription(Object, unsigned long, string& description) { description.clear(); }
void TreeCtrlController::onDrawToolTip(CDC*, Object, unsigned long) {}
bool TreeCtrlController::onExternalLeftCellsSpace() { return false; }
void TreeCtrlController::onDrawLeftCellsSpace(CDC*, std::list<Object>&, std::list<unsigned long>&) {}
bool TreeCtrlController::onGetNeededExternalSort(unsigned long) { return false; }

// Orders rows by object address: consistent while the objects live, but unrelated to their
// content.
bool TreeCtrlController::onGetFirstLessData(Object first, bool, Object second, bool, unsigned long)
{
    return first.get() < second.get();
}

bool TreeCtrlController::onDragColumn(unsigned long, unsigned long, bool) { return true; }
bool TreeCtrlController::onBeginDragHeaderColumn(unsigned long) { return true; }
bool TreeCtrlController::onColumnWidthIsAboutToChange(unsigned long, unsigned long) { return true; }
int TreeCtrlController::onCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) { return 0; }

// Returns true if an override answered for the row. An override that also calls the base version
// flips the probe and is reported as false.
bool ControllerAccess::queryTotalParameters(TreeCtrlController& controller, Object row, MainEntryParameters& entry,
                                            std::list<MainSubitemParameters>& cells)
{
    unsigned char before = controller.m_overrideProbe;
    // Both outputs are reset first, so nothing from an earlier row survives in fields the
    // controller leaves alone.
    entry = MainEntryParameters{};
    cells.clear();
    controller.onGetTotalEntrySubitemsParameters(std::move(row), entry, cells);
    return controller.m_overrideProbe == before;
}

BEGIN_MESSAGE_MAP(TreeCtrlControllerCmd, CCmdTarget)
END_MESSAGE_MAP()

BOOL TreeCtrlControllerCmd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The control window offers the command to its label editor, then back to onCmdMsg.
    if (CWnd* window = getTreeCtrl().getWnd())
        return window->OnCmdMsg(id, code, extra, handlerInfo);
    // Without a window the command goes straight to the controller's own handler.
    return onCmdMsg(id, code, extra, handlerInfo);
}

// The end of the route. The control's OnCmdMsg calls this method, so it goes to the CCmdTarget
// version by name; calling the override above would lead back to the window endlessly.
int TreeCtrlControllerCmd::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

} // namespace Zfw::Ctrl
