#pragma once

#include "zfw/ctrl/SelectionModel.h"
#include "zfw/ctrl/TreeCtrl.h"

namespace Zfw::Ctrl {

// The control object. It holds the model and the controller binding; the window and the
// operations that need it are not built yet and answer neutrally (false, 0, -1, null).
class ZFW_TREECTRL_API TreeCtrlImp : public TreeCtrl {
public:
    TreeCtrlImp() = default;
    ~TreeCtrlImp() override;

    RealTreeCtrlModel& model() { return m_model; }
    bool hasWindow() const { return m_hasWindow; }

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
    bool isEditing() override;
    void selectEntry(Object object, bool addToSelection, bool repaint) override;
    void setEntrySelection(Object object, bool select, bool addToSelection, bool ensureVisible, bool setFocus, bool repaint) override;
    void deselectEntry(Object object, bool withChildren, bool repaint) override;
    bool isEntrySelected(Object object) override;
    bool isEntryPartlySelected(Object object) override;
    void selectCell(Object object, unsigned long column, bool addToSelection, bool repaint) override;
    void setCellSelection(Object object, unsigned long column, bool select, bool addToSelection, bool ensureVisible, bool setFocus, bool repaint) override;
    void deselectCell(Object object, unsigned long column, bool repaint) override;
    bool isCellSelected(Object object, unsigned long column) override;
    void selectColumn(int column) override;
    void selectAll() override;
    void clearSelection(bool repaint) override;
    bool hasSelection() override;
    void setSingleSelection(bool single) override;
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
    RealTreeCtrlModel m_model;
    TreeCtrlController* m_controller = nullptr;
    ztk::auto_ptr<TextCache> m_textCache;
    bool m_hasWindow = false;
};

} // namespace Zfw::Ctrl
