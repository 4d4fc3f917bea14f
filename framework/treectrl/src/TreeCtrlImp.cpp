#include "zfw/ctrl/TreeCtrlImp.h"

#include <afxcmn.h>
#include <windowsx.h>

#include <algorithm>

namespace Zfw::Ctrl {

namespace {

// Registered when the library loads.
const UINT g_selChangedMessage = ::RegisterWindowMessageA("WM_TREE_CTRL_SEL_CHANGED");
const UINT g_repaintMessage = ::RegisterWindowMessageA("WM_TREE_CTRL_REPAINT");

} // namespace

UINT selChangedMessage() { return g_selChangedMessage; }
UINT repaintMessage() { return g_repaintMessage; }

TreeCtrl* TreeCtrl::createObject(TreeCtrlController& controller)
{
    auto* control = new TreeCtrlImp;
    TreeCtrl* binding = control;
    binding->setController(&controller);
    controller.setTreeCtrl(binding);
    return binding;
}

TreeCtrlImp::TreeCtrlImp()
{
    UINT lines = 0;
    ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    m_wheelLines = Geometry::wheelLinesFromSetting(lines);
    m_wheelDeltaPerLine = std::max(1, static_cast<int>(WHEEL_DELTA / m_wheelLines));
    m_viewPort = std::make_unique<TreeCtrlViewPort>(static_cast<ViewPortHost&>(*this), m_model);
}

TreeCtrlImp::~TreeCtrlImp()
{
    if (m_hasWindow && m_hWnd) {
        notifyBeforeDestroying();
        setFocusEntry(nullptr, true);
        m_model.clearAll();
        for (Entry* top = m_model.topEntries().empty() ? nullptr : m_model.topEntries().front().get(); top;
             top = m_model.topEntries().empty() ? nullptr : m_model.topEntries().front().get())
            removeSubtree(top);
        m_viewPort->resetAfterClear();
        DestroyWindow();
    } else if (m_hasWindow)
        notifyBeforeDestroying();
    m_viewPort.reset();
}

void TreeCtrlImp::notifyBeforeDestroying()
{
    if (m_destroyNotified)
        return;
    m_destroyNotified = true;
    if (m_controller)
        m_controller->onBeforeDestroying();
}

// ---- window and binding

bool TreeCtrlImp::finishCreation(bool created, bool useTextCache, TextCache* textCache)
{
    m_hasWindow = created;
    if (!created)
        return false;
    m_viewPort->initialise();
    if (useTextCache && !m_textCache && m_model.isEmpty())
        m_textCache = textCache ? ztk::auto_ptr<TextCache>(textCache) : ztk::auto_ptr<TextCache>(new TextCache);
    return true;
}

bool TreeCtrlImp::create(DWORD style, const RECT& rect, CWnd* parent, UINT id, bool useTextCache, TextCache* textCache)
{
    return finishCreation(CWnd::Create(nullptr, nullptr, style, rect, parent, id) != FALSE, useTextCache, textCache);
}

bool TreeCtrlImp::createEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id, bool useTextCache,
                           TextCache* textCache)
{
    return finishCreation(CWnd::CreateEx(exStyle, nullptr, nullptr, style | WS_CHILD, rect, parent, id) != FALSE,
                          useTextCache, textCache);
}

BOOL TreeCtrlImp::getClientRect(RECT* rect)
{
    return m_hWnd && rect ? ::GetClientRect(m_hWnd, rect) : FALSE;
}

void TreeCtrlImp::clientToScreen(RECT* rect)
{
    if (m_hWnd && rect)
        ClientToScreen(rect);
}

CWnd* TreeCtrlImp::setFocus() { return m_hWnd ? SetFocus() : nullptr; }

UINT_PTR TreeCtrlImp::setTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    return m_hWnd ? SetTimer(id, elapse, proc) : 0;
}

BOOL TreeCtrlImp::killTimer(UINT_PTR id) { return m_hWnd ? KillTimer(id) : FALSE; }

void TreeCtrlImp::setWindowRect(const RECT& rect, bool repaint)
{
    if (m_hWnd)
        MoveWindow(&rect, repaint);
}

void TreeCtrlImp::moveWindow(int x, int y, int width, int height, bool repaint)
{
    if (m_hWnd)
        MoveWindow(x, y, width, height, repaint);
}

CWnd* TreeCtrlImp::getWnd() { return m_hWnd ? this : nullptr; }

TreeCtrlController* TreeCtrlImp::getController() { return m_controller; }

void TreeCtrlImp::setController(TreeCtrlController* controller)
{
    m_controller = controller;
    m_model.setController(controller);
}

TextCache* TreeCtrlImp::getTextCache() { return m_textCache.get(); }

int TreeCtrlImp::getTextCacheSize() { return m_textCache ? m_textCache->size() : 0; }

unsigned TreeCtrlImp::getEntryCount() { return m_model.entryCount(); }

// ---- deferred notifications

void TreeCtrlImp::selectionChanged()
{
    if (m_selChangedPending || !m_hWnd)
        return;
    m_selChangedPending = true;
    PostMessage(g_selChangedMessage, 0, 0);
}

void TreeCtrlImp::onSelChangedMessage()
{
    m_selChangedPending = false;
    if (m_controller)
        m_model.reportPendingChanges(*m_controller);
}

void TreeCtrlImp::postRepaint()
{
    if (m_repaintPending || !m_hWnd)
        return;
    m_repaintPending = true;
    PostMessage(g_repaintMessage, 0, 0);
}

void TreeCtrlImp::requestRepaint(bool repaint, int level)
{
    if (repaint)
        m_viewPort->requestRepaint(level);
}

// ---- messages

LRESULT TreeCtrlImp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_selChangedMessage) {
        onSelChangedMessage();
        return 0;
    }
    if (message == g_repaintMessage) {
        m_repaintPending = false;
        m_viewPort->repaint();
        return 0;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        m_viewPort->presentRowImage(dc);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        notifyBeforeDestroying();
        break;
    case WM_SIZE:
        m_viewPort->onSize();
        break;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        int code = LOWORD(wParam);
        int position = HIWORD(wParam);
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
            SCROLLINFO info{sizeof(info), SIF_TRACKPOS};
            if (::GetScrollInfo(m_hWnd, message == WM_VSCROLL ? SB_VERT : SB_HORZ, &info))
                position = info.nTrackPos;
        }
        if (message == WM_VSCROLL)
            m_viewPort->scrollVertical(code, position, true);
        else
            m_viewPort->scrollHorizontal(code, position, true);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(m_hWnd, &point);
        onMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point.x, point.y);
        return 0;
    }
    case WM_SYSCOLORCHANGE:
        m_viewPort->onSysColorChange();
        break;
    case WM_WININICHANGE:
        m_viewPort->onWinIniChange();
        break;
    case WM_TIMER:
        if (wParam == ToolTipTimerId)
            return 0;
        if (wParam == ClickEditTimerId) {
            KillTimer(ClickEditTimerId);
            return 0;
        }
        if (m_controller)
            m_controller->onTimer(static_cast<UINT>(wParam));
        break;
    case WM_SETFOCUS: {
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        onSetFocusMessage(reinterpret_cast<HWND>(wParam));
        return result;
    }
    case WM_KILLFOCUS: {
        m_hasFocus = false;
        for (CaptureHolder holder : {LeftPress, RightPress, HeaderPress, LeftRubberBand, RightRubberBand})
            releaseCapture(holder);
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        onKillFocusMessage(reinterpret_cast<HWND>(wParam));
        return result;
    }
    case WM_ENABLE: {
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        m_viewPort->onEnable(wParam != 0);
        return result;
    }
    case WM_CONTEXTMENU:
        if (!m_suppressContextMenu && m_controller)
            m_controller->onContextMenu(this, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        m_suppressContextMenu = false;
        return 0;
    case WM_NCLBUTTONDOWN:
        SetFocus();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void TreeCtrlImp::onSetFocusMessage(HWND previous)
{
    m_hasFocus = true;
    m_viewPort->setActive(true);
    if (m_controller)
        m_controller->onSetFocus(CWnd::FromHandle(previous));
}

void TreeCtrlImp::onKillFocusMessage(HWND next)
{
    if (!next || !::IsChild(m_hWnd, next))
        m_viewPort->setActive(false);
    if (m_controller)
        m_controller->onKillFocus(CWnd::FromHandle(next));
}

BOOL TreeCtrlImp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (m_controller && m_controller->onCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

bool TreeCtrlImp::acquireCapture(CaptureHolder holder)
{
    HWND current = ::GetCapture();
    if (current && current != m_hWnd)
        return false;
    bool first = std::none_of(std::begin(m_captureHolders), std::end(m_captureHolders), [](bool held) { return held; });
    m_captureHolders[holder] = true;
    if (first)
        ::SetCapture(m_hWnd);
    return true;
}

void TreeCtrlImp::releaseCapture(CaptureHolder holder)
{
    if (!m_captureHolders[holder])
        return;
    m_captureHolders[holder] = false;
    if (std::none_of(std::begin(m_captureHolders), std::end(m_captureHolders), [](bool held) { return held; }))
        ::ReleaseCapture();
}

BOOL TreeCtrlImp::PreTranslateMessage(MSG* message)
{
    if (m_controller && m_controller->preTranslateMessage(message))
        return TRUE;
    if (!m_hasFocus || isEditing())
        return FALSE;
    UINT kind = message->message;
    if (kind == WM_KEYDOWN) {
        static const UINT routed[] = {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_F2};
        bool allModifiers = ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_MENU) < 0;
        if (allModifiers || std::find(std::begin(routed), std::end(routed), message->wParam) != std::end(routed)) {
            processKeyMessage(kind, message->wParam, message->lParam);
            return TRUE;
        }
        return FALSE;
    }
    if (kind == WM_CHAR || kind == WM_DEADCHAR || kind == WM_SYSCHAR || kind == WM_SYSDEADCHAR) {
        processKeyMessage(kind, message->wParam, message->lParam);
        return TRUE;
    }
    if (message->message == WM_MOUSEWHEEL) {
        POINT point{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
        ::ScreenToClient(m_hWnd, &point);
        onMouseWheel(GET_KEYSTATE_WPARAM(message->wParam), GET_WHEEL_DELTA_WPARAM(message->wParam), point.x,
                     point.y);
        return TRUE;
    }
    return FALSE;
}

void TreeCtrlImp::onMouseWheel(UINT keys, short delta, int x, int y)
{
    int steps = std::abs(static_cast<int>(delta)) / m_wheelDeltaPerLine;
    for (int i = 0; i < std::max(steps, 1); ++i)
        onWheelStep(keys, delta, x, y);
}

bool TreeCtrlImp::onWheelStep(UINT, short delta, int, int)
{
    int before = m_viewPort->firstVisibleLine();
    m_viewPort->scrollVertical(delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0, true);
    return m_viewPort->firstVisibleLine() != before;
}

// ---- focus and selection

void TreeCtrlImp::setFocusEntry(Entry* entry, bool report)
{
    if (entry == m_focus)
        return;
    Object old = m_focus ? m_focus->getObject() : Object();
    unsigned long oldColumn = static_cast<unsigned long>(m_focusColumn);
    m_focus = entry;
    m_focusColumn = entry ? 0 : -1;
    if (report && m_controller)
        m_controller->onFocusChanged(old, oldColumn, entry ? entry->getObject() : Object(),
                                     static_cast<unsigned long>(m_focusColumn));
    m_viewPort->requestRepaint(-1);
}

void TreeCtrlImp::setFocusCell(Object object, int, bool repaint)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry && object)
        return;
    setFocusEntry(entry, true);
    requestRepaint(repaint);
}

void TreeCtrlImp::getFocusCell(Object& object, int& column)
{
    object = m_focus ? m_focus->getObject() : Object();
    column = m_focus ? getColumnId(std::max(m_focusColumn, 0)) : -1;
}

void TreeCtrlImp::selectEntry(Object object, bool addToSelection, bool repaint)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry)
        return;
    if (!addToSelection || m_singleSelection)
        m_model.clearAll();
    m_model.selectEntry(entry);
    selectionChanged();
    requestRepaint(repaint);
}

void TreeCtrlImp::setEntrySelection(Object object, bool select, bool addToSelection, bool ensureVisible_,
                                    bool setFocus_, bool repaint)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry)
        return;
    if (select)
        selectEntry(object, addToSelection, false);
    else {
        m_model.deselectEntry(entry, false);
        selectionChanged();
    }
    if (setFocus_)
        setFocusEntry(entry, true);
    if (ensureVisible_)
        m_viewPort->ensureEntryVisible(entry, false);
    requestRepaint(repaint);
}

void TreeCtrlImp::deselectEntry(Object object, bool withChildren, bool repaint)
{
    if (Entry* entry = m_model.findEntry(object)) {
        m_model.deselectEntry(entry, withChildren);
        selectionChanged();
        requestRepaint(repaint);
    }
}

bool TreeCtrlImp::isEntrySelected(Object object)
{
    Entry* entry = m_model.findEntry(object);
    return entry && m_model.isEntryFullySelected(entry);
}

bool TreeCtrlImp::isEntryPartlySelected(Object object)
{
    Entry* entry = m_model.findEntry(object);
    return entry && m_model.isEntrySelected(entry);
}

void TreeCtrlImp::selectCell(Object object, unsigned long, bool addToSelection, bool repaint)
{
    selectEntry(std::move(object), addToSelection, repaint);
}

void TreeCtrlImp::setCellSelection(Object, unsigned long, bool, bool, bool, bool, bool) {}

void TreeCtrlImp::deselectCell(Object object, unsigned long, bool repaint)
{
    deselectEntry(std::move(object), false, repaint);
}

bool TreeCtrlImp::isCellSelected(Object object, unsigned long) { return isEntryPartlySelected(std::move(object)); }

void TreeCtrlImp::selectColumn(int)
{
    if (m_singleSelection) {
        if (Entry* first = m_viewPort->firstVisibleEntry())
            m_model.selectOnly(first, 0);
    } else
        for (Entry* entry : m_model.visibleEntries())
            m_model.selectEntry(entry);
    selectionChanged();
    m_viewPort->requestRepaint(-1);
}

void TreeCtrlImp::selectAll()
{
    if (m_singleSelection) {
        if (Entry* first = m_model.firstVisible()) {
            m_model.clearAll();
            m_model.selectEntry(first);
        }
    } else
        for (Entry* entry : m_model.visibleEntries())
            m_model.selectEntry(entry);
    selectionChanged();
    m_viewPort->requestRepaint(-1);
}

void TreeCtrlImp::clearSelection(bool repaint)
{
    if (m_model.clearAll())
        selectionChanged();
    requestRepaint(repaint);
}

bool TreeCtrlImp::hasSelection() { return m_model.selectedCount() != 0; }

void TreeCtrlImp::setSingleSelection(bool single)
{
    m_singleSelection = single;
    if (single && m_model.selectedCount() > 1) {
        m_model.clearAll();
        selectionChanged();
        m_viewPort->requestRepaint(-1);
    }
}

bool TreeCtrlImp::isSingleSelection() { return m_singleSelection; }

unsigned TreeCtrlImp::getSelectedCount() { return m_model.selectedCount(); }

void TreeCtrlImp::getSelection(std::list<ztk::auto_ptr<ExternalSelPair>>& selection)
{
    selection.clear();
    for (Entry* entry : m_model.visibleEntries())
        if (m_model.isEntrySelected(entry))
            selection.push_back(ztk::auto_ptr<ExternalSelPair>(new ExternalSelPair(entry->getObject())));
}

void TreeCtrlImp::setSelectionVisible(bool visible) { m_viewPort->setSelectionVisible(visible); }

void TreeCtrlImp::setFullRowSelection(bool on) { m_model.setFullRowSelection(on); }

bool TreeCtrlImp::isFullRowSelection() { return m_model.isFullRowSelection(); }

bool TreeCtrlImp::moveFocusLeft() { return false; }
bool TreeCtrlImp::moveFocusRight() { return false; }

bool TreeCtrlImp::moveFocusUp()
{
    Entry* target = m_focus ? m_model.previousVisible(m_focus) : m_viewPort->firstVisibleEntry();
    if (!target)
        return false;
    setFocusEntry(target, true);
    return true;
}

bool TreeCtrlImp::moveFocusDown()
{
    Entry* target = m_focus ? m_model.nextVisible(m_focus) : m_viewPort->firstVisibleEntry();
    if (!target)
        return false;
    setFocusEntry(target, true);
    return true;
}

bool TreeCtrlImp::moveFocusHome()
{
    Entry* target = m_model.firstVisible();
    if (!target)
        return false;
    setFocusEntry(target, true);
    return true;
}

bool TreeCtrlImp::moveFocusEnd()
{
    Entry* target = m_model.lastVisible();
    if (!target)
        return false;
    setFocusEntry(target, true);
    return true;
}

bool TreeCtrlImp::moveFocusPageUp()
{
    Entry* target = m_focus ? m_viewPort->entryAtLine(std::max(0, m_viewPort->entryFirstLine(m_focus) -
                                                                  static_cast<int>(m_viewPort->visibleLineCount())))
                            : m_viewPort->firstVisibleEntry();
    if (!target)
        return false;
    setFocusEntry(target, true);
    return true;
}

bool TreeCtrlImp::moveFocusPageDown()
{
    Entry* target = nullptr;
    if (m_focus) {
        int line = m_viewPort->entryFirstLine(m_focus) + static_cast<int>(m_viewPort->visibleLineCount());
        target = line >= m_viewPort->totalLines() ? m_model.lastVisible() : m_viewPort->entryAtLine(line);
    } else
        target = m_viewPort->firstVisibleEntry();
    if (!target)
        return false;
    setFocusEntry(target, true);
    return true;
}

// ---- tree queries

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

void TreeCtrlImp::getLastEntry(Object& object)
{
    Entry* last = m_model.lastVisible();
    object = last ? last->getObject() : Object();
}

void TreeCtrlImp::getFirstVisibleEntry(Object& object)
{
    Entry* first = m_viewPort->firstVisibleEntry();
    object = first ? first->getObject() : Object();
}

void TreeCtrlImp::getLastVisibleEntry(Object& object)
{
    Entry* last = m_model.isEmpty() ? nullptr : m_viewPort->lastVisibleEntry();
    object = last ? last->getObject() : Object();
}

int TreeCtrlImp::hitTest(int x, int y, Object& object, int& column)
{
    auto [entry, position] = m_viewPort->hitCell(POINT{x, y});
    object = entry ? entry->getObject() : Object();
    column = entry && position >= 0 ? getColumnId(position) : -1;
    return column;
}

int TreeCtrlImp::getFirstVisibleLine() { return m_viewPort->firstVisibleLine(); }

// ---- geometry

void TreeCtrlImp::getCellRect(RECT& rect, Object object, int column)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry) {
        rect = RECT{0, 0, -1, -1};
        return;
    }
    rect = m_viewPort->cellRect(entry, getColumnIndex(column));
    rect.left -= 1;
    rect.top -= 1;
    rect.right += 1;
}

void TreeCtrlImp::getLabelRect(RECT& rect, Object object, int column)
{
    Entry* entry = m_model.findEntry(object);
    rect = entry ? m_viewPort->rowTextRect(entry, getColumnIndex(column)) : RECT{0, 0, -1, -1};
}

bool TreeCtrlImp::autoScroll(int x, int y) { return m_viewPort->autoScrollAt(POINT{x, y}); }

int TreeCtrlImp::getLeftSpaceWidth() { return m_viewPort->leftSpaceWidth(); }

// ---- scrolling, mark and tool tips

void TreeCtrlImp::setScrollingEnabled(bool enabled) { m_viewPort->setScrollingEnabled(enabled); }

void TreeCtrlImp::ensureColumnVisible(int) {}

void TreeCtrlImp::scrollToLine(int line, bool repaint)
{
    m_viewPort->scrollToLine(line, false);
    requestRepaint(repaint, -1);
}

void TreeCtrlImp::setScrollPos(int line, bool repaint)
{
    if (!m_viewPort->settings().scrollingEnabled)
        return;
    m_viewPort->scrollVertical(SB_THUMBPOSITION, line, false);
    requestRepaint(repaint, -1);
}

void TreeCtrlImp::setInsertionMark(Object, Object, int, bool, bool, bool, bool) {}

void TreeCtrlImp::setInsertionMarkColor(COLORREF color) { m_insertionMarkColor = color; }

void TreeCtrlImp::setToolTipTimes(int initial, int reshow, int autoPop)
{
    m_toolTipTimes[0] = initial;
    m_toolTipTimes[1] = reshow;
    m_toolTipTimes[2] = autoPop;
}

void TreeCtrlImp::getToolTipTimes(int& initial, int& reshow, int& autoPop)
{
    initial = m_toolTipTimes[0];
    reshow = m_toolTipTimes[1];
    autoPop = m_toolTipTimes[2];
}

bool TreeCtrlImp::hideToolTip() { return false; }

void TreeCtrlImp::setGridColor(COLORREF color) { m_viewPort->setGridColor(color); }

COLORREF TreeCtrlImp::getGridColor() { return m_viewPort->gridColor(); }

// ---- columns: the control runs in single-column mode until header columns exist

int TreeCtrlImp::addColumn(const string&, int, int) { return -1; }
int TreeCtrlImp::insertColumn(const string&, int, int, int) { return -1; }
int TreeCtrlImp::getColumnIndex(int) { return 0; }
int TreeCtrlImp::getColumnId(int) { return 0; }
void TreeCtrlImp::deleteColumn(int, bool) {}
int TreeCtrlImp::getColumnCount() { return 0; }
void TreeCtrlImp::setAllColumnWidths(int) {}
void TreeCtrlImp::setColumnWidth(int, int) {}
ColumnHdr* TreeCtrlImp::getColumn(int) { return nullptr; }
void TreeCtrlImp::reloadColumns() {}
void TreeCtrlImp::setHeaderVisible(bool) {}
void TreeCtrlImp::setHeaderPushButtons(bool) {}
bool TreeCtrlImp::isHeaderVisible() { return false; }
void TreeCtrlImp::createHeaderFont(CFont&) {}
void TreeCtrlImp::setHeaderFont(CFont*) {}
bool TreeCtrlImp::isPointInHeader(int, int) { return false; }
void TreeCtrlImp::setGlobalCheckBox(bool) {}
void TreeCtrlImp::setLeftSpace(bool) {}

// ---- appearance

void TreeCtrlImp::setCheckBoxSize(int size, bool relayout) { m_viewPort->setCheckBoxSize(size, relayout); }
void TreeCtrlImp::setHierarchyLines(bool on) { m_viewPort->setHierarchyLines(on); }
bool TreeCtrlImp::hasHierarchyLines() { return m_viewPort->settings().showHierarchyLines; }
void TreeCtrlImp::setTreeLinesMode(int mode) { m_viewPort->setTreeLinesMode(mode); }
int TreeCtrlImp::getTreeLinesMode() { return m_viewPort->settings().treeLinesMode; }
void TreeCtrlImp::setCheckBoxes(bool on) { m_viewPort->setCheckBoxes(on); }
bool TreeCtrlImp::hasCheckBoxes() { return m_viewPort->settings().showCheckBoxes; }
void TreeCtrlImp::setImages(bool on) { m_viewPort->setImages(on); }
bool TreeCtrlImp::hasImages() { return m_viewPort->settings().showImages; }
void TreeCtrlImp::setImageSlotWidth(int width) { m_viewPort->setImageSlotWidth(width); }
void TreeCtrlImp::setGridLines(bool on) { m_viewPort->setGridLines(on); }
bool TreeCtrlImp::hasGridLines() { return m_viewPort->settings().gridLines; }
int TreeCtrlImp::getRowExtentMode() { return m_viewPort->settings().rowExtentMode; }
void TreeCtrlImp::setRowExtentMode(int mode) { m_viewPort->setRowExtentMode(mode); }
void TreeCtrlImp::setClearSelectionOnEmptyClick(bool on) { m_clearSelectionOnEmptyClick = on; }
void TreeCtrlImp::setBackgroundColor(COLORREF color) { m_viewPort->setBackgroundColour(color); }
void TreeCtrlImp::setSystemColors(bool on)
{
    if (on)
        m_viewPort->useSystemBackground();
    else
        m_viewPort->setBackgroundColour(m_viewPort->backgroundColour());
}
bool TreeCtrlImp::usesSystemColors() { return m_viewPort->usesSystemBackground(); }
void TreeCtrlImp::setHeaderContextMenu(bool on) { m_headerContextMenu = on; }
void TreeCtrlImp::setPlainHeaderCursor(bool on) { m_plainHeaderCursor = on; }
void TreeCtrlImp::setSortOnHeaderClick(bool on) { m_sortOnHeaderClick = on; }
void TreeCtrlImp::setLineHeight(int pixels) { m_viewPort->setLineHeight(pixels); }
void TreeCtrlImp::setMultiLineRows(bool on) { m_viewPort->setMultiLineRows(on); }
bool TreeCtrlImp::hasMultiLineRows() { return m_viewPort->settings().multiLineRows; }

void TreeCtrlImp::attachImageList(CImageList* images)
{
    m_images = images;
    m_viewPort->attachImageList(images->GetSafeHandle());
}

void TreeCtrlImp::setImageList(CImageList* images)
{
    attachImageList(images);
    IMAGEINFO info{};
    if (images && ImageList_GetImageInfo(images->GetSafeHandle(), 0, &info))
        m_viewPort->setImageSlotWidth(info.rcImage.right - info.rcImage.left);
    else
        m_viewPort->setImageSlotWidth(0);
}

void TreeCtrlImp::createFont(CFont& font)
{
    LOGFONTA description = m_viewPort->font().toLogFont(false, false);
    font.DeleteObject();
    font.CreateFontIndirect(&description);
}

void TreeCtrlImp::setFont(CFont* font)
{
    LOGFONTA description{};
    if (font && font->m_hObject && ::GetObjectA(font->m_hObject, sizeof(description), &description))
        m_viewPort->applyFont(&description);
    else
        m_viewPort->applyFont(nullptr);
}

bool TreeCtrlImp::setFontDescription(const char* description) { return m_viewPort->applyFaceName(description); }

// ---- editing and keys: label editing and the keyboard come with their own parts

void TreeCtrlImp::editLabel(Object, int) {}
bool TreeCtrlImp::isEditing() { return false; }
bool TreeCtrlImp::processKeyMessage(UINT, WPARAM, LPARAM) { return false; }

void TreeCtrlImp::invalidateCell(Object object, int, bool repaint)
{
    if (Entry* entry = m_model.findEntry(object)) {
        entry->invalidateAllParams();
        requestRepaint(repaint, -1);
    }
}

int TreeCtrlImp::updateEntry(Object object, unsigned)
{
    if (!updateRowData(object))
        return 0;
    m_viewPort->requestRepaint(-1);
    return 1;
}

} // namespace Zfw::Ctrl
