#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zfw/ctrl/ColumnList.h"
#include "zfw/ctrl/ControlFonts.h"
#include "zfw/ctrl/ImageStamps.h"
#include "zfw/ctrl/InsertionMarkUnderground.h"
#include "zfw/ctrl/MemoryPicture.h"
#include "zfw/ctrl/SelectionModel.h"
#include "zfw/ctrl/TCLogFont.h"
#include "zfw/ctrl/TextCalculationBuffer.h"
#include "zfw/ctrl/TreeCtrlController.h"
#include "zfw/ctrl/TreeGeometry.h"
#include "zfw/ctrl/Uniscribe.h"

namespace Zfw::Ctrl {

class CellDrawState;
class InlineRichEditor;
class TCToolTip;

// What an update of a row changed: nothing, only some of its text cells (their positions, each
// painted alone), or more.
struct RowUpdate {
    bool changed = false;
    bool cellsOnly = true;
    std::vector<int> columns;
};

// The cell tooltip's state: the cell under it, the kind waiting for its delay, how it shows.
struct CellToolTipState {
    enum Kind { OwnerDrawn = 0, Text = 1, InPlace = 2, KindCount = 3 };
    Entry* entry = nullptr; // the tooltip cell: none while hidden
    int column = -1;
    bool description = false; // the cursor is on the cell's marker triangle
    POINT hover{};
    SIZE ownerSize{};
    bool cellTextMode = false;
    bool columnCut = false;
    bool textCut = false;
    bool selectionSeen = false;
    bool inPlaceShown = false;
    bool pending[KindCount] = {};
    int delays[KindCount] = {500, 500, 0};
    DWORD startTimes[KindCount] = {};
};

// What the view port needs of the control window that owns it.
class ViewPortHost {
public:
    virtual ~ViewPortHost() = default;
    virtual HWND windowHandle() const = 0;
    virtual TreeCtrlController* controller() const = 0;
    virtual TextCache* textCache() const = 0;
    virtual Entry* focusEntry() const = 0;
    virtual int focusColumn() const = 0;
    virtual bool isEditing() const = 0;
    // Makes sure one repaint message is on its way.
    virtual void postRepaint() = 0;
    // The sort state the header shows: false when the rows are not sorted.
    virtual bool sortState(int& columnPosition, bool& descending) const = 0;
    // The view port went into or out of columns mode.
    virtual void onColumnsModeChanged(bool columnsMode) = 0;
    virtual bool isSingleSelection() const = 0;
    virtual bool keepsPlainHeaderCursor() const = 0;
    virtual void stopClickEditTimer() = 0;
    // An accepted label edit of the column: rows sorted by it are sorted again.
    virtual void onLabelEdited(int columnId) = 0;
};

// A header caption as the last header paint laid it out (client x, unscrolled).
struct HeaderCaption {
    int left = 0;
    int right = 0;
    int textLeft = 0;
    int textRight = 0;
    int arrowLeft = -1; // -1: no sort arrow
    bool ellipsis = false;
};

// The column-drag feedback: set by the window, the drop computed by the header paint.
struct ColumnDragState {
    bool active = false;
    int column = -1;
    int cursorX = 0;
    int startX = 0;
    int dropColumn = -1;
    bool dropLeft = false;
    int markerX = 0;
};

// The settings of the view port, with their defaults after construction.
struct ViewPortSettings {
    int treeLinesMode = 2;
    bool showCheckBoxes = true;
    bool showImages = true;
    bool imageSlotFollowsLine = true;
    bool multiLineRows = true;
    bool gridLines = true;
    bool showLeftSpace = false;
    bool showHierarchyLines = true;
    int rowExtentMode = 2;
    bool headerVisible = false;
    bool headerPushButtons = true;
    bool selectionVisible = true;
    bool scrollingEnabled = true;
    bool active = false;
};

struct HitResult {
    Entry* entry = nullptr;
    bool onPlusBox = false;
    bool onCheckBox = false;
};

// The geometry, the line bookkeeping, the rows' parameters and the painting of a tree-list
// window: one tree column across the client width, or header columns in columns mode.
class ZFW_TREECTRL_API TreeCtrlViewPort : public TextMeasurer {
public:
    TreeCtrlViewPort(ViewPortHost& host, RealTreeCtrlModel& model);
    TreeCtrlViewPort(const TreeCtrlViewPort&) = delete;
    TreeCtrlViewPort& operator=(const TreeCtrlViewPort&) = delete;
    ~TreeCtrlViewPort() override;
    virtual RECT cellRect(Entry* entry, int column);

    // TextMeasurer
    bool isColumnsMode() const override { return m_columns.columnsMode(); }
    int horizontalScrollPos() const override { return m_scrollX; }
    bool hasMultiLineRows() const override { return m_settings.multiLineRows; }
    int textWidth(const wchar_t* text, int length, bool bold, bool italic) override;
    void fitFromStart(const wchar_t* text, int length, int width, bool bold, bool italic,
                      TextFragment& fragment) override;
    void fitFromEnd(const wchar_t* text, int length, int width, bool bold, bool italic,
                    TextFragment& fragment) override;
    const ClippingDots& clippingDotsFor(bool bold, bool italic) override;
    wchar_t* textCalculationBuffer(unsigned long n) override;

    // Window life (16.161)
    void initialise();
    void releaseResources();
    void onSize();
    void presentRowImage(HDC paintDC);
    void repaint();
    void onSysColorChange();
    void onEnable(bool enabled);
    void setActive(bool active);
    void setBackgroundColour(COLORREF colour);
    void useSystemBackground();
    bool usesSystemBackground() const { return !m_clientBackground; }
    COLORREF backgroundColour() const { return m_background; }
    COLORREF defaultColour(int kind) const { return m_defaultColours[kind]; }
    RepaintControlParams& repaintRequest() { return m_request; }
    void requestRepaint(int level, bool keepPosition = false, bool present = false);
    bool isPainting() const { return m_painting; }
    HDC rowImageDC() const;
    const ViewOutputData& output() const { return m_output; }
    int passCount() const { return m_passes; }
    // The passes that painted only changed cells (counted in passCount too).
    int cellPassCount() const { return m_cellPasses; }
    int fullRecountCount() const { return m_fullRecounts; }

    // Settings (16.160)
    const ViewPortSettings& settings() const { return m_settings; }
    void setTreeLinesMode(int mode);
    void setCheckBoxes(bool on);
    void setImages(bool on);
    void setImageSlotWidth(int width);
    void setMultiLineRows(bool on);
    void setGridLines(bool on);
    void setHierarchyLines(bool on);
    void setRowExtentMode(int mode);
    void setSelectionVisible(bool on);
    void setScrollingEnabled(bool on) { m_settings.scrollingEnabled = on; }
    void setGridColor(COLORREF colour);
    COLORREF gridColor() const { return m_gridColour; }
    void attachImageList(HIMAGELIST images);
    HIMAGELIST imageList() const { return m_images; }

    // Fonts and line height
    bool applyFont(const LOGFONTA* font);
    bool applyFaceName(const char* face);
    void onWinIniChange();
    const TCLOGFONT& font() const { return *m_font; }
    int setLineHeight(int height);
    void setPlusBoxSize(int size, bool repaint);
    void setCheckBoxSize(int size, bool repaint);
    int lineHeight() const { return m_lineHeight; }
    int fontHeight() const { return m_fontHeight; }
    int plusBoxSize() const { return m_plusBoxSize; }
    int checkBoxSize() const { return m_checkBoxSize; }
    int imageSlotWidth() const { return m_imageSlotWidth; }
    int imageSlotHeight() const { return m_imageSlotHeight; }
    int headerHeight() const { return m_headerHeight; }
    int leftSpaceWidth() const { return m_leftSpaceWidth; }
    const RECT& clientRect() const { return m_clientRect; }
    const RECT& rowsRect() const { return m_rowsRect; }
    int scrollX() const { return m_scrollX; }

    // Header and columns (ViewPortColumns.cpp)
    ColumnList& columns() { return m_columns; }
    const ColumnList& columns() const { return m_columns; }
    int columnCount() const { return m_columns.count(); }
    // The controller's column number of a position: the identifier, 0 without columns.
    int columnIdAt(int position) const;
    int treeColumn() const { return m_treeColumn; }
    void setHeaderVisible(bool visible);
    void setHeaderPushButtons(bool on);
    void setHeaderFont(CFont* font);
    void createHeaderFont(CFont& font) const { m_headerFont.createHeaderFont(font); }
    void appendHeaderColumn(const string& title, int identifier, int width, bool externalSort);
    void insertHeaderColumn(const string& title, int identifier, int width, bool externalSort, int position);
    void removeHeaderColumn(int index, bool repaint);
    void updateColumns(const std::list<ztk::auto_ptr<ColumnHdr>>& columns);
    void getColumns(std::vector<ztk::auto_ptr<RealColumn>>& columns) const;
    void setHeaderColumnWidth(int index, int width);
    void setAllColumnWidths(int width);
    // Moves a column and every row's cell of it to another position.
    void moveColumn(int from, int to);
    int defaultNewColumnWidth() const;
    int columnAtX(int clientX) const;
    int columnBorderAt(int contentX, int clientY) const;
    int fitColumnWidth(int column);
    void ensureColumnVisible(int column);
    void setLeftSpace(bool on);
    void setGlobalCheckBox(bool shown);
    bool globalCheckBoxShown() const { return m_globalCheckBox; }
    bool globalCheckBoxChecked() const { return m_globalChecked; }
    bool toggleGlobalCheckBox() { return m_globalChecked = !m_globalChecked; }
    ColumnDragState& columnDrag() { return m_drag; }
    const std::vector<HeaderCaption>& headerCaptions() const { return m_captions; }
    void paintHeader(HDC rowImage);

    // Services for the control window (ViewPortServices.cpp)
    bool chooseCursor(POINT screen, bool columnDragging);
    int cursorKind() const { return m_cursorKind; }
    bool isPointOverHeader(POINT screen) const;
    bool isPointOverLeftStrip(POINT screen) const;
    bool isCursorOnColumnBorder() const;
    RECT headerCheckBoxRect() const;
    bool isOnHeaderCheckBox(int x, int y) const;
    bool isRowBottomPixel(int contentY, Entry* entry);
    bool isColumnRightPixel(int contentX, Entry* entry, int column) const;
    bool isColumnLeftVisible(int column) const;
    bool isColumnRightReachable(int column) const;
    int treeColumnWidth() const;
    Entry* rowAtFromAbove(int contentY, Entry* start);
    Entry* rowAtFromBelow(int contentY, Entry* start);
    Entry* rowAtNearest(int contentY, Entry* upper, Entry* lower);
    Entry* rowStartingAt(Entry* row, int contentY, Entry* limit);
    Entry* rowEndingAt(Entry* row, int contentY, Entry* limit);
    void setInsertionMark(Entry* target, Entry* reference, int column, bool top, bool topBracket, bool bottom,
                          bool bottomBracket);
    void setInsertionMarkColour(COLORREF colour);
    bool isMarkPending() const { return m_markPending; }
    RECT markRect() const { return m_markRect; }
    Object firstRowObject() const;
    Object lastRowObject();
    bool compareRows(const Object& a, const Object& b, int column, bool descending, bool mainColumn,
                     bool externalSort);
    // The row's extent under rowExtentMode, content x (single-column mode).
    std::pair<int, int> selectableExtent(Entry* entry);
    // The rubber band drawn by the pass (content coordinates), none when empty.
    void setRubberBand(const RECT* band);

    // Label editing (ViewPortEditing.cpp)
    static constexpr UINT SingleLineEditorId = 1118;
    static constexpr UINT MultiLineEditorId = 1119;
    InlineRichEditor* editor(bool multiLine) const { return m_editors[multiLine ? 1 : 0].get(); }
    InlineRichEditor* activeEditor() const;
    HCURSOR savedCursor() const { return m_savedCursor; }
    bool isEditing() const { return m_editEntry != nullptr; }
    Entry* editedEntry() const { return m_editEntry; }
    int editedColumn() const { return m_editColumn; }
    RECT editorRect(Entry* entry, int column);
    bool beginEdit(ELabelEditSource source, Entry* entry, const RECT& rect, int column);
    bool editCell(ELabelEditSource source, Entry* entry, int column);
    bool editAtPoint(POINT client);
    void onEditUpdate();
    void endEdit();
    // A row goes: an edit of it ends unreported, a mark at it is dropped.
    void forgetEntry(Entry* entry);
    // A left double click: a border column is fitted; otherwise (unless cellOnly) the cell's
    // controller answer may start an edit.
    bool onLeftDoubleClick(POINT client, bool cellOnly, int borderColumn);
    bool isOnSelection(Entry* entry, int column, int contentX);
    // The widget of the cell that takes the mouse at a client point: below the header, off the
    // plus and check boxes and the grid pixel between columns, in column 0 right of the text left.
    std::pair<ICellHandler*, int> widgetAt(POINT client, bool* onGrid = nullptr);
    bool forwardMouseMove(UINT keys, POINT client);

    // Cell tooltips (ViewPortToolTip.cpp)
    TCToolTip* tooltipWindow() const { return m_tip.get(); }
    const TOOLINFOA& tooltipTool() const { return m_tool; }
    const CellToolTipState& tooltipState() const { return m_tipState; }
    const ToolTipTextParams& tooltipParams() const { return m_tipParams; }
    // The font a text tip with bold or italic parameters was drawn in.
    const CFont& tooltipFont() const { return m_tipFont; }
    bool isTooltipShown() const;
    void evaluateHover();
    void tooltipTimerTick();
    void hideTooltip();
    void setTooltipDelays(int ownerDrawn, int text, int inPlace);
    void getTooltipDelays(int& ownerDrawn, int& text, int& inPlace) const;
    void moveTooltip(int x, int y);
    bool isCursorOnTooltipScrollBar() const;
    void resetTooltipParams();
    void setHidden(bool hidden);
    // The extent of a tip text cut at every CR and LF: (0, 0, widest - 1, heights - 1).
    static RECT measureTooltipText(const string& text, HDC dc);

    // Layout and hit testing
    Geometry::TreeIndent indentOf(const Entry* entry) const;
    int entryFirstLine(Entry* entry);
    int entryLineCount(Entry* entry);
    std::pair<int, int> rowVerticalRange(Entry* entry);
    int lineCentreY(int line) const;
    int lineCentreAbsolute(int line) const { return line * m_lineHeight + m_lineHeight / 2; }
    std::pair<int, int> cellHorizontalRange(int column) const;
    RECT cellRectInCells(Entry* entry, int column);
    // Where a label editor over the tree cell starts (window x).
    int editorLeft(Entry* entry) const;
    int contentWidth();
    Entry* entryAtLine(int line);
    HitResult hitTest(POINT client);
    std::pair<Entry*, int> hitCell(POINT client);
    bool isLineVisible(Entry* entry);
    double visibleLineCount() const;
    RECT rowTextRect(Entry* entry, int column);
    int rowExtentRight(int highlightRight) const;
    int cellsWidth() const { return m_cellsRect.right - m_cellsRect.left; }
    int totalLines() const { return m_totalLines; }
    int firstVisibleLine() const { return m_firstVisibleLine; }
    Entry* firstVisibleEntry();
    // The next sibling through the display order: no walk along the sibling list.
    Entry* followingSibling(Entry* entry) const;
    Entry* lastVisibleEntry();
    bool isVScrollVisible() const { return m_vScrollVisible; }
    bool isHScrollVisible() const { return m_hScrollVisible; }

    // Scrolling
    void ensureEntryVisible(Entry* entry, bool repaint);
    void setFirstVisibleEntry(Entry* entry);
    void updateVerticalScrollBar(bool keepCachedOnTop);
    void updateHorizontalScrollBar();
    void scrollVertical(int code, int position, bool notify);
    void scrollHorizontal(int code, int position, bool notify);
    void scrollToLine(int line, bool notify);
    void scrollByCode(int code);
    bool autoScrollAt(POINT client);
    void resetAfterClear();

    // Row parameters and line bookkeeping (16.166)
    const MainEntryParameters& queryEntryPart(const Object& object, EntryQueryFlag part);
    void ensureAppearance(Entry* entry);
    int entryImageIndex(Entry* entry);
    bool entryHasCheckBox(Entry* entry);
    bool entryChecked(Entry* entry);
    bool entryGrayed(Entry* entry);
    unsigned long entryChildCount(Entry* entry);
    void setUpRowCells(Entry* entry);
    // The cells a row shows: one per column, one for a whole-row entry or without columns.
    int rowCellCount(Entry* entry) const;
    void ensureCellParameters(Entry* entry, int column);
    string cellText(Entry* entry, int column);
    bool applyTotalParameters(const Object& object, MainEntryParameters& entry,
                              std::list<MainSubitemParameters>& cells, bool repaint);
    void refreshCell(Entry* entry, int column);
    // Asks the row's parts and each cell once again; update (if given) tells what it shows
    // differently now.
    bool refreshRow(const Object& object, bool repaint, RowUpdate* update = nullptr);
    // Paints the row's cells at these positions again at the next pass, and nothing else where
    // nothing else asks for a repaint meanwhile.
    void requestCellRepaint(const Object& object, const std::vector<int>& columns);
    void markRowAdded(Entry* entry, bool repaint);
    void noteRowRemoved(Entry* entry);
    void recountLines(bool full);
    void shiftFirstLines(Entry* entry, int delta);
    void resetRowIndents();
    void rewrapColumnZero(int width, bool repaint);
    void invalidateAllCellParams();
    // The lines a paint pass that shows the entry would have to move when its line count changed.
    void adjustLinesAfter(Entry* entry, int oldLines);

private:
    Geometry::IndentSettings indentSettings() const;
    void recomputeBoxSizes();
    void relayoutIndents();
    void recomputeImageSlot();
    void afterFontChange();
    void measureClippingDots();
    HDC measureDC(bool bold, bool italic);
    void readDefaultColours();
    void updateClientRects();
    void setFirstVisibleLine(int line, bool notify);
    void rebuildLineIndex();
    int widestTextRight();
    void prepareCell(Entry* entry, int column, const MainSubitemParameters& params, bool insert);
    MainSubitemParameters& querySubitem(Entry* entry, int column, SubitemQueryFlag parts);
    // The row's picture, check box and child count asked again (the parts not asked before
    // stay unasked); true when any differs.
    bool refreshRowParts(Entry* entry);
    bool isWindowShowable() const;
    // Painting (ViewPortPaint.cpp)
    void paintPass();
    void paintConnectors(HDC dc, Entry* entry, int top, int bottom, int centreY);
    void paintVerticalDots(HDC dc, int x, int y1, int y2);
    void paintHorizontalDots(HDC dc, int x1, int x2, int y);
    void paintDecorations(HDC dc, Entry* entry, int centreY);
    ztk::auto_ptr<EntryOutputData> buildRowRecord(Entry* entry, int centreY, int top, int bottom);
    void paintRow(HDC dc, const EntryOutputData& record, int maxTextWidth);
    void paintFocus(HDC dc, const EntryOutputData* focus, int maxTextWidth);
    int decorationLimit(const Entry* entry) const;
    int cellBackgroundLeft(Entry* entry, int column) const;
    int cellRightEdge(Entry* entry, int column) const;
    // The recorded lines of a cell in the DC's current font and colours.
    void paintCellLines(HDC dc, const EntryOutputData& record, const CellOutputData& cell);
    void paintCell(HDC dc, const EntryOutputData& record, const CellOutputData& cell, CellDrawState& state);
    // The pass's font for a cell style (one look-up per style a pass).
    HGDIOBJ passFont(bool bold, bool italic);
    void paintVerticalGrid(HDC dc, int bottom);
    void eraseGridAcross(HDC dc, int top, int bottom);
    void paintLeftStrip(HDC image);
    void paintInsertionMark(HDC dc);
    // The pass of cells alone, onto the last pass's picture; false when it cannot stand for a
    // whole pass (anything but those cells may look different).
    bool paintChangedCells();
    // The focus mark's rectangle of a pass, or false where it draws none.
    bool focusRect(const EntryOutputData* focus, int maxTextWidth, RECT& rect);
    int cellWidthFor(Entry* entry, int column) const;
    int cellIndentFor(Entry* entry, int column) const;
    void recomputeTreeColumn();
    void refreshColumnsMode();
    void updateHeaderHeight();
    void afterColumnsChanged();
    void loadHeaderChecks();
    void createEditors();
    void saveCursor();
    void createTooltip();
    void startTooltipWait(int kind);
    void showTooltip(int kind);
    POINT tooltipBelowCursor(Entry* entry) const;
    POINT inPlacePosition(Entry* entry, int column);
    bool tooltipCellSelected(Entry* entry, int column) const;
    void followTooltipCell();
    void drawTextTooltip(POINT screen);
    bool onMarkerTriangle(Entry* entry, int column, POINT client);

    ViewPortHost& m_host;
    RealTreeCtrlModel& m_model;
    ViewPortSettings m_settings;
    ColumnList m_columns;
    int m_treeColumn = -1;
    bool m_wasColumnsMode = false;
    HeaderFont m_headerFont;
    bool m_globalCheckBox = false;
    bool m_globalChecked = false;
    ColumnDragState m_drag;
    std::vector<HeaderCaption> m_captions;
    HBITMAP m_headerChecks[2] = {nullptr, nullptr};
    int m_cursorKind = 0;
    bool m_markPending = false;
    Entry* m_markTarget = nullptr;
    Entry* m_markReference = nullptr;
    int m_markColumn = -1;
    bool m_markTop = false;
    bool m_markTopBracket = false;
    bool m_markBottom = false;
    bool m_markBottomBracket = false;
    RECT m_markRect{};
    RECT m_markRow{}; // top, bottom and right of the marked row in the last pass; right < 0: none
    COLORREF m_markColour = RGB(255, 0, 0);
    bool m_markDrawn = false;
    InsertionMarkUnderground m_markSaver;
    std::unique_ptr<InlineRichEditor> m_editors[2];
    HCURSOR m_savedCursor = nullptr; // a copy of the arrow for the tool tips
    std::unique_ptr<TCToolTip> m_tip;
    TOOLINFOA m_tool{};
    CellToolTipState m_tipState;
    ToolTipTextParams m_tipParams;
    CFont m_tipFont; // the parameters' font made bold or italic

    Entry* m_editEntry = nullptr;
    int m_editColumn = -1;
    int m_editLines = 0;
    int m_otherLines = 0;
    int m_rowLines = 0;
    int m_spareLines = 0;
    bool m_resizeGuard = false;
    bool m_bandActive = false;
    RECT m_band{};

    std::optional<TCLOGFONT> m_font;
    bool m_defaultFont = true;
    std::string m_faceName;
    bool m_haveFaceName = false;
    Uniscribe m_uniscribe;
    HGDIOBJ m_passFonts[4] = {};
    TextCalculationBuffer m_buffer;
    ClippingDots m_dots[4];

    int m_lineHeight = 7;
    int m_fontHeight = 0;
    int m_plusBoxSize = 7;
    int m_checkBoxSize = 7;
    int m_imageSlotWidth = 7;
    int m_imageSlotHeight = 7;
    int m_fixedImageSlotWidth = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    HIMAGELIST m_images = nullptr;
    ImageStamps m_imageStamps;
    int m_headerHeight = 0;
    int m_leftSpaceWidth = 0;
    RECT m_clientRect{};
    RECT m_rowsRect{};
    RECT m_cellsRect{};
    int m_totalLines = 0;
    int m_firstVisibleLine = 0;
    Entry* m_firstVisibleEntry = nullptr;
    int m_scrollX = 0;
    bool m_vScrollVisible = false;
    bool m_hScrollVisible = false;
    bool m_updatingVScroll = false;
    std::array<int, 3> m_vScrollSet{-1, -1, -1}; // range maximum, page and position last set
    bool m_updatingHScroll = false;
    int m_vScrollWidth = 0;
    int m_maxTextWidth = 0;
    int m_widestText = -1;

    // Line bookkeeping: lines removed under a row since the last recount, keyed by the row
    // that preceded the removed one in display order (none: the top of the list).
    std::map<Entry*, int> m_removedAfter;
    int m_removedAtTop = 0;
    std::vector<Entry*> m_lineIndex;
    bool m_lineIndexValid = false;

    MainEntryParameters m_entryParams;
    MainSubitemParameters m_subitemParams;

    COLORREF m_defaultColours[ColorKindCount] = {};
    COLORREF m_background = 0xFFFFFF;
    COLORREF m_savedBackground = 0xFFFFFF;
    bool m_clientBackground = false;
    bool m_enabled = true;
    COLORREF m_gridColour = 0;
    HPEN m_gridPen = nullptr;
    HPEN m_backPen = nullptr;
    HPEN m_markerPen = nullptr;
    HBRUSH m_markerBrush = nullptr;

    std::unique_ptr<MemoryPicture> m_rowImage;
    std::unique_ptr<MemoryPicture> m_cellsPicture;
    bool m_firstResize = true;
    ViewOutputData m_output;
    RepaintControlParams m_request;
    bool m_initialised = false;
    bool m_painting = false;
    bool m_repaintAgain = false;
    bool m_deferred = false;
    int m_passes = 0;
    int m_cellPasses = 0;
    // Cells to paint alone, and whether anything since the last pass asked for more.
    std::vector<std::pair<Entry*, int>> m_changedCells;
    bool m_wholePassAsked = false;
    // What the last whole pass drew on: a pass of cells alone needs the same.
    struct PassGeometry {
        bool valid = false;
        int firstVisibleLine = 0;
        int scrollX = 0;
        int width = 0;
        int height = 0;
        Entry* focus = nullptr;
        int focusColumn = 0;
        bool focusDrawn = false;
        RECT focusRect{};
    } m_lastPass;
    int m_fullRecounts = 0;
};

} // namespace Zfw::Ctrl
