/*
 * Implements the tree control's window: creation and teardown, message dispatch, focus, mouse
 * capture, and the public calls that look up entries in the model and pass layout and drawing to
 * the view port. Callers name rows by object and columns by identifier; these are translated to
 * entries and positions before the view port sees them. Selection reports and repaints are posted
 * as messages, so that a burst of changes is handled once.
 */
#include "zfw/ctrl/TreeCtrlImp.h"

#include <afxcmn.h>
#include <windowsx.h>

#include <algorithm>

#include "zfw/ctrl/InlineRichEditor.h"

namespace Zfw::Ctrl {

namespace {

// Registered when the library loads.
const UINT g_selChangedMessage = ::RegisterWindowMessageA("WM_TREE_CTRL_SEL_CHANGED");
const UINT g_repaintMessage = ::RegisterWindowMessageA("WM_TREE_CTRL_REPAINT");

} // namespace

UINT selChangedMessage() { return g_selChangedMessage; }
UINT repaintMessage() { return g_repaintMessage; }

// The control and its controller are linked in both directions before this returns. The controller
// owns the control and deletes it in its destructor.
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
    // With 3 lines per notch, 120 / 3 gives 40 units per line. A setting above 120 lines would
    // give 0, so the result is held at 1 or more.
    m_wheelDeltaPerLine = std::max(1, static_cast<int>(WHEEL_DELTA / m_wheelLines));
    // The view port exists from the start, which lets appearance setters work before there is a
    // window.
    m_viewPort = std::make_unique<TreeCtrlViewPort>(static_cast<ViewPortHost&>(*this), m_model);
}

TreeCtrlImp::~TreeCtrlImp()
{
    // With a live window the controller is told first, while the tree still has its entries; then
    // the focus and the rows go, and the window last.
    if (m_hasWindow && m_hWnd) {
        notifyBeforeDestroying();
        setFocusEntry(nullptr, true);
        m_model.clearAll();
        // The first top entry is fetched anew on each turn, because removeSubtree changes the
        // list.
        for (Entry* top = m_model.topEntries().empty() ? nullptr : m_model.topEntries().front().get(); top;
             top = m_model.topEntries().empty() ? nullptr : m_model.topEntries().front().get())
            removeSubtree(top);
        m_viewPort->resetAfterClear();
        DestroyWindow();
    } else if (m_hasWindow)
        notifyBeforeDestroying();
    // Released by hand while the model it was given in the constructor still exists.
    m_viewPort.reset();
}

void TreeCtrlImp::notifyBeforeDestroying()
{
    // Both WM_DESTROY and the destructor come here; the flag limits the controller to one
    // notification.
    if (m_destroyNotified)
        return;
    m_destroyNotified = true;
    if (m_controller)
        m_controller->onBeforeDestroying();
}

// ---- window and binding

bool TreeCtrlImp::finishCreation(bool created, bool useTextCache, TextCache* textCache)
{
    // Stays true after the window is destroyed, unlike m_hWnd, so the destructor can tell a
    // control that once had a window from one that never did.
    m_hasWindow = created;
    if (!created)
        return false;
    m_viewPort->initialise();
    m_rectSelection.bind(this);
    // A text cache is attached just to an empty tree that has none yet. A cache passed by the
    // caller is handed to m_textCache; otherwise a new one is made.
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
    // WS_CHILD is added here, so callers of createEx need not pass it.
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
    // Without a window there is no timer, and the result is 0, as when SetTimer fails.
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
    // The model keeps its own pointer to the controller, so the two have to change together.
    m_model.setController(controller);
}

TextCache* TreeCtrlImp::getTextCache() { return m_textCache.get(); }

int TreeCtrlImp::getTextCacheSize() { return m_textCache ? m_textCache->size() : 0; }

unsigned TreeCtrlImp::getEntryCount() { return m_model.entryCount(); }

// ---- deferred notifications

void TreeCtrlImp::selectionChanged()
{
    // While a report is already posted, further changes join it. Without a window there is nothing
    // to post to and no flag is set.
    if (m_selChangedPending || !m_hWnd)
        return;
    m_selChangedPending = true;
    PostMessage(g_selChangedMessage, 0, 0);
}

void TreeCtrlImp::onSelChangedMessage()
{
    // Cleared before the report, so that a selection change made by the controller during it posts
    // a new message.
    m_selChangedPending = false;
    if (m_controller)
        m_model.reportPendingChanges(*m_controller);
}

void TreeCtrlImp::postRepaint()
{
    // Same scheme as selectionChanged: several requests before the message arrives lead to one
    // repaint.
    if (m_repaintPending || !m_hWnd)
        return;
    m_repaintPending = true;
    PostMessage(g_repaintMessage, 0, 0);
}

void TreeCtrlImp::stopClickEditTimer()
{
    // KillTimer does not remove a WM_TIMER that is already queued. The cleared flag makes such a
    // late tick do nothing.
    m_clickEditPending = false;
    if (m_hWnd)
        KillTimer(ClickEditTimerId);
}

void TreeCtrlImp::requestRepaint(bool repaint, int level)
{
    if (repaint)
        m_viewPort->requestRepaint(level);
}

// ---- messages

LRESULT TreeCtrlImp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registered message numbers are known at run time, so they cannot be case labels in the
    // switch below.
    if (message == g_selChangedMessage) {
        onSelChangedMessage();
        return 0;
    }
    if (message == g_repaintMessage) {
        // Cleared first, so a request made during the repaint is not lost.
        m_repaintPending = false;
        m_viewPort->repaint();
        return 0;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        // Painting just presents the row image; the repaint itself is done by the posted message
        // above.
        m_viewPort->presentRowImage(dc);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, which keeps Windows from filling it before each paint
        // and causing flicker.
        return 1;
    case WM_DESTROY:
        // Covers a window destroyed from outside, for instance along with its parent, while the
        // control object lives on.
        notifyBeforeDestroying();
        break;
    case WM_SIZE:
        m_viewPort->onSize();
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        onScrollMessage(message == WM_VSCROLL, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // Wheel messages carry screen coordinates, unlike the button messages below, and must be
        // converted.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(m_hWnd, &point);
        // A cell handler under the pointer gets the wheel first; the tree scrolls if there is none
        // or it declines.
        if (ICellHandler* handler = m_viewPort->widgetAt(point).first)
            if (handler->onMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), CPoint(point)))
                return 0;
        onMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point.x, point.y);
        return 0;
    }
    case WM_LBUTTONDOWN:
        onLeftButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        onLeftButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_LBUTTONDBLCLK:
        onLeftDoubleClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_RBUTTONDOWN: {
        // Default processing comes first here, then the control's own handling; its result is what
        // the message returns.
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        onRightButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return result;
    }
    case WM_RBUTTONUP:
        onRightButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_RBUTTONDBLCLK:
        onRightDoubleClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_MOUSEMOVE:
        onMouseMoveMessage(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_SETCURSOR: {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        // When chooseCursor returns false, TRUE stops default processing, which would otherwise
        // set the window class cursor.
        if (reinterpret_cast<HWND>(wParam) == m_hWnd && !m_viewPort->chooseCursor(cursor, m_columnDragRunning))
            return TRUE;
        break;
    }
    case WM_SYSCOLORCHANGE:
        m_viewPort->onSysColorChange();
        break;
    case WM_WININICHANGE:
        m_viewPort->onWinIniChange();
        break;
    case WM_TIMER:
        // The control's own two timers are consumed here; other ids are passed to the controller.
        if (wParam == ToolTipTimerId) {
            m_viewPort->tooltipTimerTick();
            return 0;
        }
        if (wParam == ClickEditTimerId) {
            // Window timers repeat until killed, and a click must open the editor once at most.
            KillTimer(ClickEditTimerId);
            if (m_clickEditPending) {
                m_clickEditPending = false;
                editAtPoint(m_clickEditPoint);
            }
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
        // Losing the focus abandons whatever the mouse was doing: the tool tip, the rubber band,
        // pending presses and their capture.
        m_hasFocus = false;
        m_viewPort->hideTooltip();
        resetRubberBand();
        m_leftPress.pending = m_rightPress.pending = false;
        // ColumnResize is left out, because runColumnResize releases it itself when its loop ends.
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
        // The suppress flag works for one message: it is reset below whether or not the menu was
        // held back.
        if (!m_suppressContextMenu && m_controller)
            m_controller->onContextMenu(this, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        m_suppressContextMenu = false;
        return 0;
    case WM_NCLBUTTONDOWN:
        // Clicks on the scroll bars are non-client messages, so the focus is taken here
        // explicitly.
        SetFocus();
        break;
    case WM_COMMAND:
        // lParam is zero for menu and accelerator commands; a child control's notification carries
        // its window handle.
        if (lParam && onEditorCommand(wParam))
            return 0;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void TreeCtrlImp::onSetFocusMessage(HWND previous)
{
    m_hasFocus = true;
    // The quick search window does not outlive the return of the focus to the tree.
    if (m_quickSearchOpen && m_quickSearch->GetSafeHwnd())
        m_quickSearch->DestroyWindow();
    m_viewPort->setActive(true);
    if (m_controller)
        m_controller->onSetFocus(CWnd::FromHandle(previous));
}

void TreeCtrlImp::onKillFocusMessage(HWND next)
{
    // If the focus moves to a child window, such as a label editor, the view stays active.
    if (!next || !::IsChild(m_hWnd, next))
        m_viewPort->setActive(false);
    if (m_controller)
        m_controller->onKillFocus(CWnd::FromHandle(next));
}

BOOL TreeCtrlImp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Commands are offered to the active label editor first, then to the controller, and last to
    // the CCmdTarget handler. The first one to accept ends the search.
    if (isEditingLabel())
        if (InlineRichEditor* editor = m_viewPort->activeEditor())
            if (editor->OnCmdMsg(id, code, extra, handlerInfo))
                return TRUE;
    if (m_controller && m_controller->onCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

// Several holders can share the one mouse capture. It is set for the first holder and given up
// with the last, so releasing one of two leaves the other still tracking.
bool TreeCtrlImp::acquireCapture(CaptureHolder holder)
{
    HWND current = ::GetCapture();
    // Capture held by another window of this thread is respected: the call fails and registers no
    // holder.
    if (current && current != m_hWnd)
        return false;
    // Must be evaluated before this holder is marked, or it would never be true.
    bool first = std::none_of(std::begin(m_captureHolders), std::end(m_captureHolders), [](bool held) { return held; });
    m_captureHolders[holder] = true;
    if (first)
        ::SetCapture(m_hWnd);
    return true;
}

void TreeCtrlImp::releaseCapture(CaptureHolder holder)
{
    // Releasing a holder that is not registered does nothing, so callers may release without
    // checking.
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
    // During label editing the keys belong to the editor, so they are left untranslated here.
    if (!m_hasFocus || isEditing())
        return FALSE;
    UINT kind = message->message;
    if (kind == WM_KEYDOWN) {
        // These keys are handled before dialog navigation or accelerators in the caller can use
        // them.
        static const UINT routed[] = {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_F2};
        // The high bit of GetKeyState, seen as a negative value, means the key is down. With Ctrl,
        // Shift and Alt together any key is routed.
        bool allModifiers = ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_MENU) < 0;
        if (allModifiers || std::find(std::begin(routed), std::end(routed), message->wParam) != std::end(routed)) {
            processKeyMessage(kind, message->wParam, message->lParam);
            return TRUE;
        }
        // Other keys pass on, so TranslateMessage can still turn them into the WM_CHAR handled
        // next.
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

// ---- tree queries

bool TreeCtrlImp::containsEntry(Object object) { return m_model.containsObject(object); }

bool TreeCtrlImp::getParent(Object object, Object& parent)
{
    // An unknown object returns false and leaves parent untouched.
    if (!m_model.containsObject(object))
        return false;
    parent = m_model.parentObject(object);
    return true;
}

// An entry counts as open when it has child entries in the model; an unknown object counts as
// closed.
bool TreeCtrlImp::isEntryOpen(Object object)
{
    Entry* entry = m_model.findEntry(object);
    return entry && entry->hasChildren();
}

bool TreeCtrlImp::hasEntryChildren(Object object) { return isEntryOpen(std::move(object)); }

void TreeCtrlImp::getChildren(Object object, std::list<Object>& children)
{
    // Cleared first, so an unknown object yields an empty list rather than old contents.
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
    // An empty object tells the caller that there is no such entry.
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

// Returns the column identifier, not its position, and stores the same value in column. A miss
// gives an empty object and -1.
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
        // The negative right and bottom mark an unknown entry, since a real cell does not have
        // them.
        rect = RECT{0, 0, -1, -1};
        return;
    }
    rect = m_viewPort->cellRect(entry, getColumnIndex(column));
    // Grows the cell by one pixel at the left, top and right, but not at the bottom: 10, 20, 110,
    // 36 becomes 9, 19, 111, 36.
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


void TreeCtrlImp::scrollToLine(int line, bool repaint)
{
    // The view is told not to repaint by itself; requestRepaint then decides from the caller's
    // flag.
    m_viewPort->scrollToLine(line, false);
    requestRepaint(repaint, -1);
}

void TreeCtrlImp::setScrollPos(int line, bool repaint)
{
    // With scrolling disabled the call has no effect, not even a repaint.
    if (!m_viewPort->settings().scrollingEnabled)
        return;
    m_viewPort->scrollVertical(SB_THUMBPOSITION, line, false);
    requestRepaint(repaint, -1);
}

void TreeCtrlImp::setInsertionMark(Object object, Object reference, int column, bool top, bool topBracket,
                                   bool bottom, bool bottomBracket)
{
    Entry* target = object ? m_model.findEntry(object) : nullptr;
    // Position -1 stands for no particular column; it is also used when the tree has no columns.
    int position = column == -1 || !m_hasColumns ? -1 : getColumnIndex(column);
    if (object && !target)
        target = nullptr;
    m_viewPort->setInsertionMark(target, reference ? m_model.findEntry(reference) : nullptr, position, top, topBracket,
                                 bottom, bottomBracket);
}

void TreeCtrlImp::setInsertionMarkColor(COLORREF color)
{
    m_insertionMarkColor = color;
    m_viewPort->setInsertionMarkColour(color);
}

void TreeCtrlImp::setToolTipTimes(int initial, int reshow, int autoPop)
{
    m_viewPort->setTooltipDelays(initial, reshow, autoPop);
}

void TreeCtrlImp::getToolTipTimes(int& initial, int& reshow, int& autoPop)
{
    m_viewPort->getTooltipDelays(initial, reshow, autoPop);
}

bool TreeCtrlImp::hideToolTip()
{
    m_viewPort->hideTooltip();
    return true;
}

void TreeCtrlImp::setGridColor(COLORREF color) { m_viewPort->setGridColor(color); }

COLORREF TreeCtrlImp::getGridColor() { return m_viewPort->gridColor(); }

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
    // Switching system colours off fixes the background at its present colour, so nothing changes
    // on screen until another colour is set.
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
    // GetSafeHandle accepts a null CImageList pointer and then gives a null handle, so passing
    // null is allowed.
    m_viewPort->attachImageList(images->GetSafeHandle());
}

void TreeCtrlImp::setImageList(CImageList* images)
{
    attachImageList(images);
    IMAGEINFO info{};
    // The slot takes the width of the first image, for example 16 for 16 by 16 icons. No list, or
    // an empty one, gives a slot of 0.
    if (images && ImageList_GetImageInfo(images->GetSafeHandle(), 0, &info))
        m_viewPort->setImageSlotWidth(info.rcImage.right - info.rcImage.left);
    else
        m_viewPort->setImageSlotWidth(0);
}

void TreeCtrlImp::createFont(CFont& font)
{
    LOGFONTA description = m_viewPort->font().toLogFont(false, false);
    // CreateFontIndirect needs a CFont with no font attached, so an old one is deleted first.
    font.DeleteObject();
    font.CreateFontIndirect(&description);
}

void TreeCtrlImp::setFont(CFont* font)
{
    LOGFONTA description{};
    // A null or empty font, or one that cannot be read, is passed on as a null description.
    if (font && font->m_hObject && ::GetObjectA(font->m_hObject, sizeof(description), &description))
        m_viewPort->applyFont(&description);
    else
        m_viewPort->applyFont(nullptr);
}

bool TreeCtrlImp::setFontDescription(const char* description) { return m_viewPort->applyFaceName(description); }

// ---- keys: the keyboard comes with its own part


void TreeCtrlImp::invalidateCell(Object object, int, bool repaint)
{
    if (Entry* entry = m_model.findEntry(object)) {
        // The whole row is invalidated, since the column argument is not used. The repaint stays
        // optional, so that a caller can batch several cells.
        entry->invalidateAllParams();
        requestRepaint(repaint, -1);
    }
}

int TreeCtrlImp::updateEntry(Object object, unsigned flags)
{
    RowUpdate update;
    // Returns 0 if the row data could not be updated, and 1 otherwise, whether or not anything
    // changed.
    if (!updateRowData(object, &update))
        return 0;
    // Without UpdateWhenChanged there is a full repaint regardless. With it, a change confined to
    // cells repaints the listed columns, any other change repaints in full, and no change repaints
    // nothing.
    if (!(flags & UpdateWhenChanged) || (update.changed && !update.cellsOnly))
        m_viewPort->requestRepaint(-1);
    else if (update.changed)
        m_viewPort->requestCellRepaint(object, update.columns);
    return 1;
}

} // namespace Zfw::Ctrl
