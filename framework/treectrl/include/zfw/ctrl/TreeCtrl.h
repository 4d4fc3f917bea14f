/*
 * Defines the abstract interface through which client code drives a tree-list control, together
 * with the small records that carry a selection out of it. Calls go from the client into this
 * interface, while row data, cell data and events travel the other way through the bound
 * TreeCtrlController. A controller gets its control when it is constructed and hands it out
 * through getTreeCtrl, and a window exists only after create or createEx. Rows are named by Object
 * handles and columns by numeric ids. The class holds no data of its own, so all state belongs to
 * the implementing class.
 */
#pragma once

#include <list>

#include "zfw/ctrl/TreeCtrlController.h"

namespace Zfw::Ctrl {

// A forward declaration is enough because the cache appears here only as a pointer; code that
// calls its members must include TextCache.h itself.
class TextCache;

// updateEntry's flags. UpdateWhenChanged: the row is painted again only when what it shows
// changed (a cell's text or style, a widget cell, its picture, check box or child count), and
// where only text cells right of the tree column changed, only those cells are painted; without
// it every update paints the rows again.
enum UpdateEntryFlag : unsigned { UpdateWhenChanged = 2 };

// The tree-list control as its clients drive it. The order of the operations is part of the
// contract; objects come only from createObject.
class ZFW_TREECTRL_API TreeCtrl {
public:
    // A selected row with the ids of its selected columns (empty without columns).
    class ZFW_TREECTRL_API OutSelPair : public ztk::ref_obj {
    public:
        // The handle is taken by value and moved into the member, and columns starts empty, so the
        // column ids have to be added after construction.
        explicit OutSelPair(Object object_) : object(std::move(object_)) {}
        Object object;
        std::list<unsigned long> columns;
    };

    // Has the same members as OutSelPair but is an unrelated type, so a list of one cannot be
    // passed where the other is expected. getSelection works with this one.
    class ZFW_TREECTRL_API ExternalSelPair : public ztk::ref_obj {
    public:
        explicit ExternalSelPair(Object object_) : object(std::move(object_)) {}
        Object object;
        std::list<unsigned long> columns;
    };

    // Makes the control object bound to the controller; no window exists yet.
    static TreeCtrl* createObject(TreeCtrlController& controller);

    // Has to be spelled out: declaring the copy constructor below suppresses the implicit default
    // constructor that derived classes need.
    TreeCtrl() = default;
    // Copies nothing, since the interface has no data members. A derived class with an implicit
    // copy constructor still copies its own members.
    TreeCtrl(const TreeCtrl&) {}
    // Leaves the target as it is; as with copying, a derived class's own members are that class's
    // concern.
    TreeCtrl& operator=(const TreeCtrl&) { return *this; }

    // Window and binding
    virtual ~TreeCtrl() = default;
    virtual BOOL getClientRect(RECT* rect) = 0;
    virtual void clientToScreen(RECT* rect) = 0;
    virtual CWnd* setFocus() = 0;
    // TreeCtrlController::onTimer takes its id as a UINT, so ids meant to be compared there should
    // fit into 32 bits even where UINT_PTR is wider.
    virtual UINT_PTR setTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) = 0;
    virtual BOOL killTimer(UINT_PTR id) = 0;
    // A RECT holds edges, whereas moveWindow takes a size: the rectangle 10, 20, 110, 70
    // corresponds to x 10, y 20, width 100, height 50.
    virtual void setWindowRect(const RECT& rect, bool repaint) = 0;
    virtual void moveWindow(int x, int y, int width, int height, bool repaint) = 0;
    virtual CWnd* getWnd() = 0;
    virtual TreeCtrlController* getController() = 0;
    // The link has two ends, this one and the controller's private m_treeCtrl. TreeCtrl is a
    // friend of the controller, but friendship is not inherited, so a derived control cannot call
    // setTreeCtrl directly.
    virtual void setController(TreeCtrlController* controller) = 0;
    virtual bool create(DWORD style, const RECT& rect, CWnd* parent, UINT id, bool useTextCache,
                        TextCache* textCache) = 0;
    virtual bool createEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id, bool useTextCache,
                          TextCache* textCache) = 0;
    // Text cache and counts
    virtual TextCache* getTextCache() = 0;
    // A TextCache keeps one record per text and style, not per cell: two plain cells reading "A"
    // share a record, and a bold "A" adds a second. A cache may also serve several controls.
    virtual int getTextCacheSize() = 0;
    virtual unsigned getEntryCount() = 0;
    // Editing, images and entries
    virtual void editLabel(Object object, int column) = 0;
    virtual void attachImageList(CImageList* images) = 0;
    virtual void setImageList(CImageList* images) = 0;
    // All three handles have the same type, so the compiler does not catch a swapped parent and
    // before.
    virtual void insertEntry(Object object, Object parent, Object before, bool repaint) = 0;
    virtual void deleteEntry(Object object, bool repaint) = 0;
    virtual void deleteAllEntries(bool repaint) = 0;
    virtual void deleteSelectedEntries(bool onlyWholeRows) = 0;
    virtual bool isEditing() = 0;
    // Selection
    virtual void selectEntry(Object object, bool addToSelection, bool repaint) = 0;
    // Five adjacent bool parameters follow the row; a call with two of them exchanged still
    // compiles, so check the order at each call.
    virtual void setEntrySelection(Object object, bool select, bool addToSelection, bool ensureVisible,
                                   bool setFocus, bool repaint) = 0;
    virtual void deselectEntry(Object object, bool withChildren, bool repaint) = 0;
    virtual bool isEntrySelected(Object object) = 0;
    virtual bool isEntryPartlySelected(Object object) = 0;
    // The cell selection calls take the column as unsigned long, while the focus and column calls
    // take int. A column of -1 passed here arrives as 4294967295 with Windows' 32-bit long.
    virtual void selectCell(Object object, unsigned long column, bool addToSelection, bool repaint) = 0;
    virtual void setCellSelection(Object object, unsigned long column, bool select, bool addToSelection,
                                  bool ensureVisible, bool setFocus, bool repaint) = 0;
    virtual void deselectCell(Object object, unsigned long column, bool repaint) = 0;
    virtual bool isCellSelected(Object object, unsigned long column) = 0;
    virtual void selectColumn(int column) = 0;
    virtual void selectAll() = 0;
    virtual void clearSelection(bool repaint) = 0;
    virtual bool hasSelection() = 0;
    virtual void setSingleSelection(bool single) = 0;
    virtual bool isSingleSelection() = 0;
    // Keyboard focus
    virtual void setFocusCell(Object object, int column, bool repaint) = 0;
    virtual void getFocusCell(Object& object, int& column) = 0;
    virtual bool moveFocusLeft() = 0;
    virtual bool moveFocusRight() = 0;
    virtual bool moveFocusUp() = 0;
    virtual bool moveFocusDown() = 0;
    virtual bool moveFocusHome() = 0;
    virtual bool moveFocusEnd() = 0;
    virtual bool moveFocusPageUp() = 0;
    virtual bool moveFocusPageDown() = 0;
    // Opening and tree queries
    virtual bool isEntryOpen(Object object) = 0;
    virtual void openEntry(Object object, bool repaint) = 0;
    virtual void closeEntry(Object object, bool repaint) = 0;
    virtual void openAll() = 0;
    virtual void closeAll() = 0;
    virtual void openSubtree(Object object) = 0;
    virtual bool hasEntryChildren(Object object) = 0;
    virtual void getChildren(Object object, std::list<Object>& children) = 0;
    virtual void ensureVisible(Object object) = 0;
    // Scrolling, insertion mark, wheel and tool tips
    virtual void setScrollingEnabled(bool enabled) = 0;
    virtual void ensureColumnVisible(int column) = 0;
    virtual void scrollToLine(int line, bool repaint) = 0;
    virtual void setScrollPos(int line, bool repaint) = 0;
    virtual void setInsertionMark(Object object, Object reference, int column, bool top, bool topBracket,
                                  bool bottom, bool bottomBracket) = 0;
    virtual void setInsertionMarkColor(COLORREF color) = 0;
    // By the Windows convention one wheel notch is a delta of 120, positive when the wheel turns
    // away from the user; finer wheels send smaller steps.
    virtual void onMouseWheel(UINT keys, short delta, int x, int y) = 0;
    virtual bool onWheelStep(UINT keys, short delta, int x, int y) = 0;
    virtual void setToolTipTimes(int initial, int reshow, int autoPop) = 0;
    virtual void getToolTipTimes(int& initial, int& reshow, int& autoPop) = 0;
    virtual bool hideToolTip() = 0;
    // Grid colour and tree queries
    virtual void setGridColor(COLORREF color) = 0;
    virtual COLORREF getGridColor() = 0;
    virtual bool containsEntry(Object object) = 0;
    virtual bool getParent(Object object, Object& parent) = 0;
    // Columns
    virtual int addColumn(const string& title, int column, int width) = 0;
    virtual int insertColumn(const string& title, int column, int width, int before) = 0;
    // This takes a column id and getColumnId takes a position, so the two map in opposite
    // directions. Both are plain ints and easily confused.
    virtual int getColumnIndex(int column) = 0;
    virtual int getColumnId(int position) = 0;
    virtual void deleteColumn(int column, bool repaint) = 0;
    virtual int getColumnCount() = 0;
    virtual void setAllColumnWidths(int width) = 0;
    // The width comes first here, unlike in addColumn and insertColumn, where the column id
    // precedes it: setColumnWidth(120, 3) means 120 for column 3.
    virtual void setColumnWidth(int width, int column) = 0;
    virtual ColumnHdr* getColumn(int column) = 0;
    virtual void setCheckBoxSize(int size, bool relayout) = 0;
    // Appearance settings
    virtual void setHierarchyLines(bool on) = 0;
    virtual bool hasHierarchyLines() = 0;
    virtual void setHeaderVisible(bool visible) = 0;
    virtual void setHeaderPushButtons(bool on) = 0;
    virtual bool isHeaderVisible() = 0;
    virtual void setTreeLinesMode(int mode) = 0;
    virtual int getTreeLinesMode() = 0;
    virtual void setFullRowSelection(bool on) = 0;
    virtual bool isFullRowSelection() = 0;
    virtual void setCheckBoxes(bool on) = 0;
    virtual bool hasCheckBoxes() = 0;
    virtual void setGlobalCheckBox(bool on) = 0;
    virtual void setImages(bool on) = 0;
    virtual bool hasImages() = 0;
    virtual void setImageSlotWidth(int width) = 0;
    virtual void setGridLines(bool on) = 0;
    virtual bool hasGridLines() = 0;
    virtual void setLeftSpace(bool on) = 0;
    virtual int getRowExtentMode() = 0;
    virtual void setRowExtentMode(int mode) = 0;
    virtual void setClearSelectionOnEmptyClick(bool on) = 0;
    virtual void setBackgroundColor(COLORREF color) = 0;
    virtual void setSystemColors(bool on) = 0;
    virtual bool usesSystemColors() = 0;
    virtual void createFont(CFont& font) = 0;
    virtual void setFont(CFont* font) = 0;
    // Takes 8-bit text, unlike the column titles, which are the controls' UTF-16 string.
    virtual bool setFontDescription(const char* description) = 0;
    virtual void createHeaderFont(CFont& font) = 0;
    virtual void setHeaderFont(CFont* font) = 0;
    virtual bool isPointInHeader(int x, int y) = 0;
    virtual void setHeaderContextMenu(bool on) = 0;
    virtual void setPlainHeaderCursor(bool on) = 0;
    virtual void setSortOnHeaderClick(bool on) = 0;
    virtual void setLineHeight(int pixels) = 0;
    virtual void setMultiLineRows(bool on) = 0;
    virtual bool hasMultiLineRows() = 0;
    // Sorting, geometry and keys
    virtual void setSortColumn(bool enable, bool descending, int column) = 0;
    virtual bool getSortColumn(bool& descending, int& column) = 0;
    virtual void sort() = 0;
    virtual void getCellRect(RECT& rect, Object object, int column) = 0;
    virtual void getLabelRect(RECT& rect, Object object, int column) = 0;
    virtual bool processKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool autoScroll(int x, int y) = 0;
    // Selection lists, relations and refreshing
    virtual void getSelection(std::list<ztk::auto_ptr<ExternalSelPair>>& selection) = 0;
    // The count is unsigned, so with nothing selected an expression such as count - 1 wraps to
    // 4294967295; test for zero first.
    virtual unsigned getSelectedCount() = 0;
    virtual void setSelectionVisible(bool visible) = 0;
    virtual bool isParentOf(Object parent, Object object) = 0;
    virtual bool isAncestorOf(Object ancestor, Object object, bool directOnly) = 0;
    virtual int getLeftSpaceWidth() = 0;
    virtual void reload() = 0;
    virtual void reloadColumns() = 0;
    virtual void refresh() = 0;
    virtual void invalidateCell(Object object, int column, bool repaint) = 0;
    // The flags travel as a plain unsigned, so 0 is a valid argument and selects the unconditional
    // repaint.
    virtual int updateEntry(Object object, unsigned flags) = 0;
    // This and the two calls below return void, so the referenced handle is the only carrier of
    // the result.
    virtual void getLastEntry(Object& object) = 0;
    virtual void getFirstVisibleEntry(Object& object) = 0;
    virtual void getLastVisibleEntry(Object& object) = 0;
    virtual int hitTest(int x, int y, Object& object, int& column) = 0;
    virtual int getFirstVisibleLine() = 0;
};

} // namespace Zfw::Ctrl
