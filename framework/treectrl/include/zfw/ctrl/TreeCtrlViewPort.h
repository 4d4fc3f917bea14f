#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zfw/ctrl/MemoryPicture.h"
#include "zfw/ctrl/SelectionModel.h"
#include "zfw/ctrl/TCLogFont.h"
#include "zfw/ctrl/TextCalculationBuffer.h"
#include "zfw/ctrl/TreeCtrlController.h"
#include "zfw/ctrl/TreeGeometry.h"
#include "zfw/ctrl/Uniscribe.h"

namespace Zfw::Ctrl {

// What the view port needs of the control window that owns it.
class ViewPortHost {
public:
    virtual ~ViewPortHost() = default;
    virtual HWND windowHandle() const = 0;
    virtual TreeCtrlController* controller() const = 0;
    virtual TextCache* textCache() const = 0;
    virtual Entry* focusEntry() const = 0;
    virtual bool isEditing() const = 0;
    // Makes sure one repaint message is on its way.
    virtual void postRepaint() = 0;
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
// window. The control runs it in single-column mode: the tree column spans the client width.
class ZFW_TREECTRL_API TreeCtrlViewPort : public TextMeasurer {
public:
    TreeCtrlViewPort(ViewPortHost& host, RealTreeCtrlModel& model);
    TreeCtrlViewPort(const TreeCtrlViewPort&) = delete;
    TreeCtrlViewPort& operator=(const TreeCtrlViewPort&) = delete;
    ~TreeCtrlViewPort() override;
    virtual RECT cellRect(Entry* entry, int column);

    // TextMeasurer
    bool isColumnsMode() const override { return false; }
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

    // Layout and hit testing
    Geometry::TreeIndent indentOf(const Entry* entry) const;
    int entryFirstLine(Entry* entry);
    int entryLineCount(Entry* entry);
    std::pair<int, int> rowVerticalRange(Entry* entry);
    int lineCentreY(int line) const;
    int lineCentreAbsolute(int line) const { return line * m_lineHeight + m_lineHeight / 2; }
    std::pair<int, int> cellHorizontalRange(int column) const;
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
    void ensureCellParameters(Entry* entry, int column);
    string cellText(Entry* entry, int column);
    bool applyTotalParameters(const Object& object, MainEntryParameters& entry,
                              std::list<MainSubitemParameters>& cells, bool repaint);
    void refreshCell(Entry* entry, int column);
    bool refreshRow(const Object& object, bool repaint);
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

    ViewPortHost& m_host;
    RealTreeCtrlModel& m_model;
    ViewPortSettings m_settings;

    std::optional<TCLOGFONT> m_font;
    bool m_defaultFont = true;
    std::string m_faceName;
    bool m_haveFaceName = false;
    Uniscribe m_uniscribe;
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
    bool m_firstResize = true;
    ViewOutputData m_output;
    RepaintControlParams m_request;
    bool m_initialised = false;
    bool m_painting = false;
    bool m_repaintAgain = false;
    bool m_deferred = false;
    int m_passes = 0;
    int m_fullRecounts = 0;
};

} // namespace Zfw::Ctrl
