#include "zfw/ctrl/TreeCtrlImp.h"

namespace Zfw::Ctrl {

TreeCtrl* TreeCtrl::createObject(TreeCtrlController& controller)
{
    auto* control = new TreeCtrlImp;
    TreeCtrl* binding = control;
    binding->setController(&controller);
    controller.setTreeCtrl(binding);
    return binding;
}

TreeCtrlImp::~TreeCtrlImp()
{
    if (m_hasWindow && m_controller)
        m_controller->onBeforeDestroying();
}

TreeCtrlController* TreeCtrlImp::getController() { return m_controller; }

void TreeCtrlImp::setController(TreeCtrlController* controller)
{
    m_controller = controller;
    m_model.setController(controller);
}

TextCache* TreeCtrlImp::getTextCache() { return m_textCache.get(); }

int TreeCtrlImp::getTextCacheSize() { return m_textCache ? m_textCache->size() : 0; }

unsigned TreeCtrlImp::getEntryCount() { return m_model.entryCount(); }

bool TreeCtrlImp::containsEntry(Object object) { return m_model.containsObject(object); }

bool TreeCtrlImp::getParent(Object object, Object& parent)
{
    if (!m_model.containsObject(object))
        return false;
    parent = m_model.parentObject(object);
    return true;
}

bool TreeCtrlImp::isEntryOpen(Object object)
{
    Entry* entry = m_model.findEntry(object);
    return entry && entry->hasChildren();
}

bool TreeCtrlImp::hasEntryChildren(Object object) { return isEntryOpen(std::move(object)); }

void TreeCtrlImp::getChildren(Object object, std::list<Object>& children)
{
    children.clear();
    if (Entry* entry = m_model.findEntry(object))
        for (auto& child : entry->children())
            children.push_back(child->getObject());
}

bool TreeCtrlImp::isParentOf(Object parent, Object object) { return m_model.isAncestorOf(parent, object, true); }

bool TreeCtrlImp::isAncestorOf(Object ancestor, Object object, bool directOnly)
{
    return m_model.isAncestorOf(ancestor, object, directOnly);
}

unsigned TreeCtrlImp::getSelectedCount() { return m_model.selectedCount(); }

bool TreeCtrlImp::hasSelection() { return m_model.selectedCount() != 0; }

void TreeCtrlImp::setFullRowSelection(bool on) { m_model.setFullRowSelection(on); }

bool TreeCtrlImp::isFullRowSelection() { return m_model.isFullRowSelection(); }

void TreeCtrlImp::getFocusCell(Object& object, int& column)
{
    object.reset();
    column = -1;
}

// Operations that need the control window.
BOOL TreeCtrlImp::getClientRect(RECT*) { return FALSE; }
void TreeCtrlImp::clientToScreen(RECT*) {}
CWnd* TreeCtrlImp::setFocus() { return nullptr; }
UINT_PTR TreeCtrlImp::setTimer(UINT_PTR, UINT, TIMERPROC) { return 0; }
BOOL TreeCtrlImp::killTimer(UINT_PTR) { return FALSE; }
void TreeCtrlImp::setWindowRect(const RECT&, bool) {}
void TreeCtrlImp::moveWindow(int, int, int, int, bool) {}
CWnd* TreeCtrlImp::getWnd() { return nullptr; }
bool TreeCtrlImp::create(DWORD, const RECT&, CWnd*, UINT, bool, TextCache*) { return false; }
bool TreeCtrlImp::createEx(DWORD, DWORD, const RECT&, CWnd*, UINT, bool, TextCache*) { return false; }
void TreeCtrlImp::editLabel(Object, int) {}
void TreeCtrlImp::attachImageList(CImageList*) {}
void TreeCtrlImp::setImageList(CImageList*) {}
void TreeCtrlImp::insertEntry(Object, Object, Object, bool) {}
void TreeCtrlImp::deleteEntry(Object, bool) {}
void TreeCtrlImp::deleteAllEntries(bool) {}
void TreeCtrlImp::deleteSelectedEntries(bool) {}
bool TreeCtrlImp::isEditing() { return false; }
void TreeCtrlImp::selectEntry(Object, bool, bool) {}
void TreeCtrlImp::setEntrySelection(Object, bool, bool, bool, bool, bool) {}
void TreeCtrlImp::deselectEntry(Object, bool, bool) {}
bool TreeCtrlImp::isEntrySelected(Object) { return false; }
bool TreeCtrlImp::isEntryPartlySelected(Object) { return false; }
void TreeCtrlImp::selectCell(Object, unsigned long, bool, bool) {}
void TreeCtrlImp::setCellSelection(Object, unsigned long, bool, bool, bool, bool, bool) {}
void TreeCtrlImp::deselectCell(Object, unsigned long, bool) {}
bool TreeCtrlImp::isCellSelected(Object, unsigned long) { return false; }
void TreeCtrlImp::selectColumn(int) {}
void TreeCtrlImp::selectAll() {}
void TreeCtrlImp::clearSelection(bool) {}
void TreeCtrlImp::setSingleSelection(bool) {}
bool TreeCtrlImp::isSingleSelection() { return false; }
void TreeCtrlImp::setFocusCell(Object, int, bool) {}
bool TreeCtrlImp::moveFocusLeft() { return false; }
bool TreeCtrlImp::moveFocusRight() { return false; }
bool TreeCtrlImp::moveFocusUp() { return false; }
bool TreeCtrlImp::moveFocusDown() { return false; }
bool TreeCtrlImp::moveFocusHome() { return false; }
bool TreeCtrlImp::moveFocusEnd() { return false; }
bool TreeCtrlImp::moveFocusPageUp() { return false; }
bool TreeCtrlImp::moveFocusPageDown() { return false; }
void TreeCtrlImp::openEntry(Object, bool) {}
void TreeCtrlImp::closeEntry(Object, bool) {}
void TreeCtrlImp::openAll() {}
void TreeCtrlImp::closeAll() {}
void TreeCtrlImp::openSubtree(Object) {}
void TreeCtrlImp::ensureVisible(Object) {}
void TreeCtrlImp::setScrollingEnabled(bool) {}
void TreeCtrlImp::ensureColumnVisible(int) {}
void TreeCtrlImp::scrollToLine(int, bool) {}
void TreeCtrlImp::setScrollPos(int, bool) {}
void TreeCtrlImp::setInsertionMark(Object, Object, int, bool, bool, bool, bool) {}
void TreeCtrlImp::setInsertionMarkColor(COLORREF) {}
void TreeCtrlImp::onMouseWheel(UINT, short, int, int) {}
bool TreeCtrlImp::onWheelStep(UINT, short, int, int) { return false; }
void TreeCtrlImp::setToolTipTimes(int, int, int) {}
void TreeCtrlImp::getToolTipTimes(int&, int&, int&) {}
bool TreeCtrlImp::hideToolTip() { return false; }
void TreeCtrlImp::setGridColor(COLORREF) {}
COLORREF TreeCtrlImp::getGridColor() { return 0; }
int TreeCtrlImp::addColumn(const string&, int, int) { return -1; }
int TreeCtrlImp::insertColumn(const string&, int, int, int) { return -1; }
int TreeCtrlImp::getColumnIndex(int) { return -1; }
int TreeCtrlImp::getColumnId(int) { return -1; }
void TreeCtrlImp::deleteColumn(int, bool) {}
int TreeCtrlImp::getColumnCount() { return 0; }
void TreeCtrlImp::setAllColumnWidths(int) {}
void TreeCtrlImp::setColumnWidth(int, int) {}
ColumnHdr* TreeCtrlImp::getColumn(int) { return nullptr; }
void TreeCtrlImp::setCheckBoxSize(int, bool) {}
void TreeCtrlImp::setHierarchyLines(bool) {}
bool TreeCtrlImp::hasHierarchyLines() { return false; }
void TreeCtrlImp::setHeaderVisible(bool) {}
void TreeCtrlImp::setHeaderPushButtons(bool) {}
bool TreeCtrlImp::isHeaderVisible() { return false; }
void TreeCtrlImp::setTreeLinesMode(int) {}
int TreeCtrlImp::getTreeLinesMode() { return 0; }
void TreeCtrlImp::setCheckBoxes(bool) {}
bool TreeCtrlImp::hasCheckBoxes() { return false; }
void TreeCtrlImp::setGlobalCheckBox(bool) {}
void TreeCtrlImp::setImages(bool) {}
bool TreeCtrlImp::hasImages() { return false; }
void TreeCtrlImp::setImageSlotWidth(int) {}
void TreeCtrlImp::setGridLines(bool) {}
bool TreeCtrlImp::hasGridLines() { return false; }
void TreeCtrlImp::setLeftSpace(bool) {}
int TreeCtrlImp::getRowExtentMode() { return 0; }
void TreeCtrlImp::setRowExtentMode(int) {}
void TreeCtrlImp::setClearSelectionOnEmptyClick(bool) {}
void TreeCtrlImp::setBackgroundColor(COLORREF) {}
void TreeCtrlImp::setSystemColors(bool) {}
bool TreeCtrlImp::usesSystemColors() { return false; }
void TreeCtrlImp::createFont(CFont&) {}
void TreeCtrlImp::setFont(CFont*) {}
bool TreeCtrlImp::setFontDescription(const char*) { return false; }
void TreeCtrlImp::createHeaderFont(CFont&) {}
void TreeCtrlImp::setHeaderFont(CFont*) {}
bool TreeCtrlImp::isPointInHeader(int, int) { return false; }
void TreeCtrlImp::setHeaderContextMenu(bool) {}
void TreeCtrlImp::setPlainHeaderCursor(bool) {}
void TreeCtrlImp::setSortOnHeaderClick(bool) {}
void TreeCtrlImp::setLineHeight(int) {}
void TreeCtrlImp::setMultiLineRows(bool) {}
bool TreeCtrlImp::hasMultiLineRows() { return false; }
void TreeCtrlImp::setSortColumn(bool, bool, int) {}
bool TreeCtrlImp::getSortColumn(bool&, int&) { return false; }
void TreeCtrlImp::sort() {}
void TreeCtrlImp::getCellRect(RECT&, Object, int) {}
void TreeCtrlImp::getLabelRect(RECT&, Object, int) {}
bool TreeCtrlImp::processKeyMessage(UINT, WPARAM, LPARAM) { return false; }
bool TreeCtrlImp::autoScroll(int, int) { return false; }
void TreeCtrlImp::getSelection(std::list<ztk::auto_ptr<ExternalSelPair>>&) {}
void TreeCtrlImp::setSelectionVisible(bool) {}
int TreeCtrlImp::getLeftSpaceWidth() { return 0; }
void TreeCtrlImp::reload() {}
void TreeCtrlImp::reloadColumns() {}
void TreeCtrlImp::refresh() {}
void TreeCtrlImp::invalidateCell(Object, int, bool) {}
int TreeCtrlImp::updateEntry(Object, unsigned) { return 0; }
void TreeCtrlImp::getLastEntry(Object&) {}
void TreeCtrlImp::getFirstVisibleEntry(Object&) {}
void TreeCtrlImp::getLastVisibleEntry(Object&) {}
int TreeCtrlImp::hitTest(int, int, Object&, int&) { return -1; }
int TreeCtrlImp::getFirstVisibleLine() { return 0; }
} // namespace Zfw::Ctrl
