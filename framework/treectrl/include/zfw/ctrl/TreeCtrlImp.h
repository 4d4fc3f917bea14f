/*
 * Joins an MFC window to the TreeCtrl interface and turns mouse, keyboard and API calls into
 * changes of selection, focus, columns and rows. The view port and the rectangle selection call
 * back through two privately inherited host interfaces, so outside code cannot use the control as
 * either host. Input enters by the CWnd overrides, is sorted by what lies under the point or by
 * the key, and ends in the private selection, editing and loading steps. Those steps share the
 * focus pair, the anchor pair and the pending actions, all held as plain row pointers that must
 * not outlive their rows.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "zfw/ctrl/CorrectRectSelection.h"
#include "zfw/ctrl/SearchDialogs.h"
#include "zfw/ctrl/SelectionModel.h"
#include "zfw/ctrl/TreeCtrl.h"
#include "zfw/ctrl/TreeCtrlViewPort.h"
#include "zfw/ctrl/TreeSearch.h"

namespace Zfw::Ctrl {

// The registered messages that defer the selection report and the repaint.
ZFW_TREECTRL_API UINT selChangedMessage();
// The message number is a function result, not a compile-time constant, so it cannot be a case
// label in a switch and has to be compared with ==.
ZFW_TREECTRL_API UINT repaintMessage();

// The control window: it owns the model and the view port, defers selection reports and
// repaints through its two registered messages, and loads rows from its controller.
class ZFW_TREECTRL_API TreeCtrlImp : public CWnd, public TreeCtrl, private ViewPortHost, private RectSelectionHost {
public:
    // Timer ids are shared by everything that sets a timer on this window. Starting a timer with
    // an id already running replaces that timer, so 1121 and 1122 must stay distinct from each
    // other and from other ids passed to setTimer().
    static constexpr UINT_PTR ToolTipTimerId = 1121;
    static constexpr UINT_PTR ClickEditTimerId = 1122;

    TreeCtrlImp();
    ~TreeCtrlImp() override;

    RealTreeCtrlModel& model() { return m_model; }
    // Dereferences the pointer without a test, so it may be called only while the view port
    // exists. The private isEditing() makes that test itself because it can be asked earlier.
    TreeCtrlViewPort& viewPort() { return *m_viewPort; }
    bool hasWindow() const { return m_hasWindow; }
    unsigned wheelLines() const { return m_wheelLines; }
    // The selection step: one posted report for every burst of changes.
    void selectionChanged();
    // The cell search in display order under the control's sort order (TreeCtrlKeyboard.cpp).
    SortOrder searchOrder();
    // The start position, the result and the continue flag are non-const references: the call can
    // write to all three, so a caller that needs its old start position must keep a copy.
    bool find(const string& text, SearchPosition& start, SearchPosition& result, bool allColumns, bool matchCase,
              bool lookClosed, bool up, bool& continues);
    bool isFindDialogOpen() const { return m_findDialogOpen; }
    bool isQuickSearchOpen() const { return m_quickSearchOpen; }
    // The dialog object is created along with the control, so this reference does not depend on
    // the dialog being open; isFindDialogOpen() answers that.
    FastSearchDlg& findDialog() { return *m_findDialog; }
    QuickSearchDlg& quickSearch() { return *m_quickSearch; }
    // Clears the flag alone. The dialog object stays owned by the control and can be opened again.
    void onFindDialogClosed() { m_findDialogOpen = false; }
    void onQuickSearchClosed() { m_quickSearchOpen = false; }
    // Overrides the view port's host interface but is public here, unlike the other host methods.
    // It returns null while no row has the focus.
    Entry* focusEntry() const override { return m_focus; }
    Entry* anchorEntry() const { return m_anchor; }

    // The class declares no message map, so mouse, focus and scroll messages get to the private
    // handlers below through this override and not through ON_WM entries. A new handler has to be
    // called from code to run at all.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // MFC calls this before the message is translated and dispatched, which is the chance to take
    // a key before the usual dispatch sees it.
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // The holders of the mouse capture: the first one takes it, the last one gives it back.
    enum CaptureHolder { LeftPress, RightPress, HeaderPress, ColumnResize, LeftRubberBand, RightRubberBand,
                         // The count must stay last: it sizes m_captureHolders. A new holder goes
                         // in front of it.
                         CaptureHolderCount };
    // Holders overlap: if a left press and its rubber band both hold the capture, releasing
    // LeftPress must leave it in place until LeftRubberBand is released too.
    bool acquireCapture(CaptureHolder holder);
    // The border-resize loop and the header click sort (TreeCtrlColumns.cpp).
    void resizeColumnByBorder(int position, int pressX);
    void headerClickSort(int position);
    void releaseCapture(CaptureHolder holder);
    // Indexes the array without a range check, so CaptureHolderCount itself is not a valid
    // argument.
    bool holdsCapture(CaptureHolder holder) const { return m_captureHolders[holder]; }

    // TreeCtrl is a base beside CWnd, so a caller that has only a TreeCtrl pointer reaches the
    // window's own functions through these lower-case methods.
    BOOL getClientRect(RECT* rect) override;
    void clientToScreen(RECT* rect) override;
    CWnd* setFocus() override;
    UINT_PTR setTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) override;
    BOOL killTimer(UINT_PTR id) override;
    void setWindowRect(const RECT& rect, bool repaint) override;
    void moveWindow(int x, int y, int width, int height, bool repaint) override;
    CWnd* getWnd() override;
    TreeCtrlController* getController() override;
    void setController(TreeCtrlController* controller) override;
    // create() and createEx() differ in the extended style only. Their result and their two cache
    // arguments are what finishCreation() takes, so the work after the window is made has one
    // place.
    bool create(DWORD style, const RECT& rect, CWnd* parent, UINT id, bool useTextCache, TextCache* textCache) override;
    bool createEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id, bool useTextCache, TextCache* textCache) override;
    TextCache* getTextCache() override;
    int getTextCacheSize() override;
    unsigned getEntryCount() override;
    void editLabel(Object object, int column) override;
    void attachImageList(CImageList* images) override;
    void setImageList(CImageList* images) override;
    void insertEntry(Object object, Object parent, Object before, bool repaint) override;
    void deleteEntry(Object object, bool repaint) override;
    void deleteAllEntries(bool repaint) override;
    void deleteSelectedEntries(bool onlyWholeRows) override;
    // Two methods of this name differ only in const: this one comes from TreeCtrl, the private one
    // from ViewPortHost. A call on a non-const object picks this one, a call through the host
    // interface the other, so their answers must agree.
    bool isEditing() override;
    void selectEntry(Object object, bool addToSelection, bool repaint) override;
    void setEntrySelection(Object object, bool select, bool addToSelection, bool ensureVisible, bool setFocus, bool repaint) override;
    void deselectEntry(Object object, bool withChildren, bool repaint) override;
    bool isEntrySelected(Object object) override;
    bool isEntryPartlySelected(Object object) override;
    // The column is unsigned here, while the class keeps int columns that start at -1. A -1 passed
    // in arrives as 4294967295, since unsigned long has 32 bits on Windows, so a test for below
    // zero would not catch it.
    void selectCell(Object object, unsigned long column, bool addToSelection, bool repaint) override;
    void setCellSelection(Object object, unsigned long column, bool select, bool addToSelection, bool ensureVisible, bool setFocus, bool repaint) override;
    void deselectCell(Object object, unsigned long column, bool repaint) override;
    bool isCellSelected(Object object, unsigned long column) override;
    void selectColumn(int column) override;
    void selectAll() override;
    void clearSelection(bool repaint) override;
    bool hasSelection() override;
    void setSingleSelection(bool single) override;
    // Has a const twin among the host methods, like isEditing(); both must give the same answer.
    bool isSingleSelection() override;
    void setFocusCell(Object object, int column, bool repaint) override;
    void getFocusCell(Object& object, int& column) override;
    bool moveFocusLeft() override;
    bool moveFocusRight() override;
    bool moveFocusUp() override;
    bool moveFocusDown() override;
    bool moveFocusHome() override;
    bool moveFocusEnd() override;
    bool moveFocusPageUp() override;
    bool moveFocusPageDown() override;
    bool isEntryOpen(Object object) override;
    void openEntry(Object object, bool repaint) override;
    void closeEntry(Object object, bool repaint) override;
    void openAll() override;
    void closeAll() override;
    void openSubtree(Object object) override;
    bool hasEntryChildren(Object object) override;
    void getChildren(Object object, std::list<Object>& children) override;
    void ensureVisible(Object object) override;
    void setScrollingEnabled(bool enabled) override;
    void ensureColumnVisible(int column) override;
    void scrollToLine(int line, bool repaint) override;
    void setScrollPos(int line, bool repaint) override;
    void setInsertionMark(Object object, Object reference, int column, bool top, bool topBracket, bool bottom, bool bottomBracket) override;
    void setInsertionMarkColor(COLORREF color) override;
    void onMouseWheel(UINT keys, short delta, int x, int y) override;
    bool onWheelStep(UINT keys, short delta, int x, int y) override;
    void setToolTipTimes(int initial, int reshow, int autoPop) override;
    void getToolTipTimes(int& initial, int& reshow, int& autoPop) override;
    bool hideToolTip() override;
    void setGridColor(COLORREF color) override;
    COLORREF getGridColor() override;
    bool containsEntry(Object object) override;
    bool getParent(Object object, Object& parent) override;
    int addColumn(const string& title, int column, int width) override;
    int insertColumn(const string& title, int column, int width, int before) override;
    // Columns are numbered in two ways: by the identifier the controller knows and by the position
    // on screen. Moving a column changes its position but not its identifier, so a stored position
    // goes stale while a stored identifier does not.
    int getColumnIndex(int column) override;
    int getColumnId(int position) override;
    void deleteColumn(int column, bool repaint) override;
    int getColumnCount() override;
    void setAllColumnWidths(int width) override;
    void setColumnWidth(int width, int column) override;
    ColumnHdr* getColumn(int column) override;
    void setCheckBoxSize(int size, bool relayout) override;
    void setHierarchyLines(bool on) override;
    bool hasHierarchyLines() override;
    void setHeaderVisible(bool visible) override;
    void setHeaderPushButtons(bool on) override;
    bool isHeaderVisible() override;
    void setTreeLinesMode(int mode) override;
    int getTreeLinesMode() override;
    void setFullRowSelection(bool on) override;
    bool isFullRowSelection() override;
    void setCheckBoxes(bool on) override;
    bool hasCheckBoxes() override;
    void setGlobalCheckBox(bool on) override;
    void setImages(bool on) override;
    bool hasImages() override;
    void setImageSlotWidth(int width) override;
    void setGridLines(bool on) override;
    bool hasGridLines() override;
    void setLeftSpace(bool on) override;
    int getRowExtentMode() override;
    void setRowExtentMode(int mode) override;
    void setClearSelectionOnEmptyClick(bool on) override;
    void setBackgroundColor(COLORREF color) override;
    void setSystemColors(bool on) override;
    bool usesSystemColors() override;
    void createFont(CFont& font) override;
    void setFont(CFont* font) override;
    bool setFontDescription(const char* description) override;
    void createHeaderFont(CFont& font) override;
    void setHeaderFont(CFont* font) override;
    bool isPointInHeader(int x, int y) override;
    void setHeaderContextMenu(bool on) override;
    void setPlainHeaderCursor(bool on) override;
    void setSortOnHeaderClick(bool on) override;
    void setLineHeight(int pixels) override;
    void setMultiLineRows(bool on) override;
    bool hasMultiLineRows() override;
    void setSortColumn(bool enable, bool descending, int column) override;
    bool getSortColumn(bool& descending, int& column) override;
    void sort() override;
    void getCellRect(RECT& rect, Object object, int column) override;
    void getLabelRect(RECT& rect, Object object, int column) override;
    bool processKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool autoScroll(int x, int y) override;
    void getSelection(std::list<ztk::auto_ptr<ExternalSelPair>>& selection) override;
    unsigned getSelectedCount() override;
    void setSelectionVisible(bool visible) override;
    bool isParentOf(Object parent, Object object) override;
    bool isAncestorOf(Object ancestor, Object object, bool directOnly) override;
    int getLeftSpaceWidth() override;
    void reload() override;
    void reloadColumns() override;
    void refresh() override;
    void invalidateCell(Object object, int column, bool repaint) override;
    int updateEntry(Object object, unsigned flags) override;
    void getLastEntry(Object& object) override;
    void getFirstVisibleEntry(Object& object) override;
    void getLastVisibleEntry(Object& object) override;
    int hitTest(int x, int y, Object& object, int& column) override;
    int getFirstVisibleLine() override;
private:
    // ViewPortHost
    HWND windowHandle() const override { return m_hWnd; }
    // Can return null: the member starts as null and the constructor takes no controller.
    TreeCtrlController* controller() const override { return m_controller; }
    // Lends the cache without giving up ownership; the caller must not delete it.
    TextCache* textCache() const override { return m_textCache.get(); }
    // Answers false while there is no view port, so the question is valid at any time in the
    // control's life.
    bool isEditing() const override { return m_viewPort && m_viewPort->isEditing(); }
    void onLabelEdited(int columnId) override;
    // A burst of calls needs only one message in the queue; m_repaintPending remembers that one is
    // already on its way.
    void postRepaint() override;
    bool sortState(int& columnPosition, bool& descending) const override;
    // Keeps a copy of the view port's mode. cellSelection() reads the copy, so the rectangle
    // selection switches between rows and cells only after this call.
    void onColumnsModeChanged(bool columnsMode) override { m_hasColumns = columnsMode; }
    bool isSingleSelection() const override { return m_singleSelection; }
    bool keepsPlainHeaderCursor() const override { return m_plainHeaderCursor; }
    void stopClickEditTimer() override;
    int focusColumn() const override { return m_focusColumn; }

    // Columns (TreeCtrlColumns.cpp)
    bool externalSortOf(int column);
    std::list<ztk::auto_ptr<ColumnHdr>> currentColumns();
    void applyColumnList(const std::list<ztk::auto_ptr<ColumnHdr>>& list);
    // An empty result is different from 0, so the caller has to test the optional before using the
    // number.
    std::optional<int> runColumnResize(int position, int pressX);
    // The next three calls belong together, in the order press, moves, end. They share the pressed
    // column, the press point and the pending flag, so a press that is not ended would leave that
    // state behind for the next one.
    void beginHeaderPress(int position, POINT client);
    bool headerPressMove(POINT client, bool leftDown);
    void endHeaderPress();

    bool finishCreation(bool created, bool useTextCache, TextCache* textCache);
    void notifyBeforeDestroying();
    void onSelChangedMessage();
    void onSetFocusMessage(HWND previous);
    void onKillFocusMessage(HWND next);
    void setFocusEntry(Entry* entry, bool report);

    // Selection, focus and anchor (TreeCtrlSelection.cpp)
    enum ActionKind { RowAction = 0, ColumnAction = 1, CellAction = 2, AllAction = 3 };
    // An action noted at one mouse event and possibly run at a later one. The other fields count
    // only while pending is set. The row is a plain pointer, so an action waiting for a row that
    // is removed must be dropped first.
    struct MouseAction {
        Entry* row = nullptr;
        int column = -1;
        // Held as int, so the compiler does not check that it is one of the ActionKind values.
        int kind = RowAction;
        bool pending = false;
        bool toggle = false;
        bool exclusive = false;
        void reset();
    };
    enum FocusMove { MoveUp, MoveDown, MoveHome, MoveEnd, MovePageUp, MovePageDown };
    void setFocusPair(Entry* entry, int column, bool report);
    int firstVisibleColumn() const;
    // Rows can differ in their number of cells: a whole-row entry shows one even in columns mode.
    // A focus in column 3 has no cell of its own there, so a move between rows must choose a
    // column for the target row.
    int columnForRow(Entry* target, int column);
    void setAnchor(Entry* entry, int column);
    // Focus, anchor, mouse target, both band ends and the two mouse actions hold plain row
    // pointers. A new member that keeps a row pointer needs the same care when a row goes, or it
    // will dangle.
    void forgetRow(Entry* entry);
    void changed(bool modelChanged);
    void selectRowStep(Entry* entry, bool add, bool repaint);
    void selectCellStep(Entry* entry, int column, bool add, bool repaint);
    void toggleRow(Entry* entry);
    void toggleCell(Entry* entry, int column);
    std::vector<Entry*> rowsBetween(Entry* from, Entry* to);
    void selectRowRange(Entry* from, Entry* to);
    void selectCellRect(Entry* corner, int cornerColumn, Entry* other, int otherColumn);
    void rangeFromFocus(Entry* entry, int column);
    void selectColumnStep(int position);
    void deselectColumnStep(int position);
    bool ensureFocus();
    // Takes the action as const and so leaves it as it was, while the next two methods take it by
    // plain reference and may change it.
    void runActionOwnForm(const MouseAction& action);
    void runActionWithControl(MouseAction& action);
    void runActionExactly(MouseAction& action);
    void prepareAction(MouseAction& action, Entry* row, int column, int kind, bool toggle, bool exclusive);
    Entry* rowForMove(FocusMove move);
    void scrollRowOnPage(Entry* entry);
    bool moveFocusRow(FocusMove move);
    // One signed step serves both directions, so left and right share the same code.
    bool moveFocusColumn(int step);

    // Keyboard input and the search windows (TreeCtrlKeyboard.cpp)
    void selectFocusTarget(Entry* entry, int column);
    bool moveRowWithSelection(FocusMove move);
    bool moveColumnWithSelection(int step);
    bool onNavigationKey(WPARAM key);
    bool onTypeAheadKey(WPARAM key);
    bool onSpaceChar();
    bool openFindDialog();

    // Mouse input (TreeCtrlMouse.cpp)
    struct PointInfo {
        // A snapshot of one point. The row and widget pointers in it hold only as long as the row
        // does, so it should be used within the event and not stored. A number of -1 means that
        // nothing of that sort was hit.
        Entry* row = nullptr;
        int column = -1;
        int headerColumn = -1;
        int headerBorder = -1;
        // noModifier starts as true to agree with ctrl and shift starting as false; code that sets
        // one of these must keep the three consistent.
        bool onPlusBox = false, onCheckBox = false, ctrl = false, shift = false, noModifier = true;
        bool onRow = false, onLabel = false, onRowCell = false, onEmptyArea = false, onHeaderBorder = false;
        bool inHeader = false, headerOverStrip = false, onGlobalCheckBox = false, inLeftSpace = false;
        bool inRowsArea = false, onWidget = false;
        ICellHandler* widget = nullptr;
    };
    struct PressState {
        // The point starts as (0, 0), which is also a real client position, so this flag and not
        // the point tells whether a press is recorded.
        bool pending = false;
        POINT point{};
    };
    struct RubberBand {
        // Armed and started are separate states: a press only arms the band, and a plain click
        // must be able to end without ever having selected by rectangle.
        bool armed = false;
        bool left = true;
        bool started = false;
        bool selected = false;
        POINT origin{};
        RECT rect{};
    };
    PointInfo classify(POINT client);
    // A client point names another row after a scroll, while a content point stays with its row.
    // The view port takes the rubber band in content coordinates, so mouse points must be
    // converted before they become band corners.
    POINT toContent(POINT client) const;
    void recordPress(bool left, POINT client);
    void armRubberBand(bool left, POINT client);
    bool resetRubberBand();
    void openOrClose(Entry* row);
    // The cell (columns mode) or row under the point alone, the focus and anchor on it.
    void selectAloneWithFocus(const PointInfo& p);
    void onLeftButtonDown(POINT client);
    bool singleColumnPress(const PointInfo& p, POINT client);
    void columnsModePress(const PointInfo& p, POINT client);
    void onLeftButtonUp(POINT client);
    void onLeftDoubleClick(POINT client);
    void onRightButtonDown(POINT client);
    void onRightButtonUp(POINT client);
    void onRightDoubleClick(POINT client);
    void onMouseMoveMessage(UINT keys, POINT client);
    void moveRubberBand(POINT client);
    void autoScrollBand(POINT client);
    // The previous rectangle is a pointer because it may be missing: the first step of a band has
    // nothing before it to compare with.
    void applyBand(const RECT& rect, const RECT* previous);
    bool cursorInClient() const;
    void onScrollMessage(bool vertical, int code, int position);
    // RectSelectionHost
    std::vector<BandRow> rowsMeeting(int top, int bottom) override;
    // Tells the rectangle selection which unit it works in: cells in columns mode, whole rows
    // otherwise.
    bool cellSelection() const override { return m_hasColumns; }
    std::vector<std::pair<int, int>> columnSpans() override;
    void setRowSelected(Entry* row, bool selected) override;
    void setCellSelected(Entry* row, int column, bool selected) override;

    // Label editing (TreeCtrlEditing.cpp)
    bool isEditingLabel() const;
    void onViewDoubleClick(POINT client, const PointInfo& p);
    void editAtPoint(POINT client);
    bool onEditorCommand(WPARAM wParam);
    // Takes the repaint flag of the public methods as an argument, so they can pass it on without
    // a branch of their own.
    void requestRepaint(bool repaint, int level = 0);

    // Loading (TreeCtrlLoading.cpp)
    Entry* createRow(const Object& object, Entry* parent, Entry* before, bool placeSorted = true);
    bool openRow(Entry* entry, bool repaint);
    void openRecursively(Entry* entry);
    void loadPath(const Object& object, bool onlyWhenNotLoaded);
    bool closeRow(Entry* entry, bool repaint);
    void removeRow(Entry* entry, Entry* replacement, bool usePrevious, bool repaint);
    void removeSubtree(Entry* entry);
    void refreshChildren(Entry* parent);
    // Re-reads a row's data: in one call when the controller answers so, else part by part.
    bool updateRowData(const Object& object, RowUpdate* update = nullptr);
    void loadTopLevel();
    bool isColumnPositionValid(int column);
    Entry* inSubtreeOf(Entry* probe, Entry* root) const;

    // Declared before the view port, which keeps a reference to its model. Members are destroyed
    // in reverse order, so the view port goes first; swapping the two would leave it with a dead
    // reference.
    RealTreeCtrlModel m_model;
    TreeCtrlController* m_controller = nullptr;
    std::unique_ptr<TreeCtrlViewPort> m_viewPort;
    ztk::auto_ptr<TextCache> m_textCache;
    bool m_hasWindow = false;
    bool m_destroyNotified = false;
    // This is the keyboard focus of the window. The focus row in m_focus is another matter and can
    // be set while the window has no keyboard focus.
    bool m_hasFocus = false;
    Entry* m_focus = nullptr;
    int m_focusColumn = -1;
    bool m_singleSelection = false;
    bool m_clearSelectionOnEmptyClick = true;
    // True between posting the report message and handling it. Five changes in that time lead to
    // one report. It must be cleared when the message is handled, or later changes would go
    // unreported.
    bool m_selChangedPending = false;
    bool m_repaintPending = false;
    bool m_suppressContextMenu = false;
    bool m_headerContextMenu = false;
    bool m_plainHeaderCursor = false;
    bool m_sortOnHeaderClick = true;
    bool m_sortEnabled = false;
    bool m_sorted = false;
    bool m_sortDescending = false;
    // Column 0 is a real column, so the default says nothing about sorting; the sort flags above
    // decide whether this value counts.
    int m_sortColumn = 0;
    unsigned m_wheelLines = 3;
    // Matches the default of 3 lines: 120, the wheel delta of one notch, divided by 3 gives 40.
    // The two values have to change together.
    int m_wheelDeltaPerLine = 40;
    COLORREF m_insertionMarkColor = RGB(255, 0, 0);
    CImageList* m_images = nullptr;
    // One flag per holder, not a counter: a holder that acquires twice still needs just one
    // release. All flags start as false.
    bool m_captureHolders[CaptureHolderCount] = {};
    bool m_hasColumns = false;
    int m_rememberedColumn = 0;
    // Needed beside the number because the default 0 is a valid column and cannot stand for
    // nothing remembered.
    bool m_columnRemembered = false;
    // The fixed end of a range selection; it is kept apart from the focus so that the focus can
    // move while the range still starts here.
    Entry* m_anchor = nullptr;
    int m_anchorColumn = -1;
    MouseAction m_releaseAction;
    MouseAction m_pressAction;
    Entry* m_mouseTarget = nullptr;
    Entry* m_bandFirst = nullptr;
    Entry* m_bandLast = nullptr;
    PressState m_leftPress;
    PressState m_rightPress;
    RubberBand m_band;
    CorrectRectSelection m_rectSelection;
    bool m_pressOnFocusedCell = false;
    bool m_bandScrolling = false;
    POINT m_clickEditPoint{};
    // Guards m_clickEditPoint, whose initial (0, 0) is a possible click position as well.
    bool m_clickEditPending = false;
    std::vector<int> m_columnIds;
    bool m_headerClickPending = false;
    int m_pressedHeaderColumn = -1;
    POINT m_headerPressPoint{};
    bool m_columnDragRunning = false;
    int m_resizeEndX = 0;
    // Creating the dialogs here needs their complete types, so SearchDialogs.h has to be included
    // and forward declarations would not do.
    std::unique_ptr<FastSearchDlg> m_findDialog = std::make_unique<FastSearchDlg>();
    std::unique_ptr<QuickSearchDlg> m_quickSearch = std::make_unique<QuickSearchDlg>();
    bool m_findDialogOpen = false;
    bool m_quickSearchOpen = false;
    ztk::auto_ptr<ztk::iprofile> m_profile;
    // A null m_profile alone cannot tell a profile not yet asked for from one asked for and not
    // found; this flag keeps the two apart.
    bool m_profileFetched = false;
};

} // namespace Zfw::Ctrl
