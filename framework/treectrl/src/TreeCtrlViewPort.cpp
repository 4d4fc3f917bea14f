/*
 * Turns fonts and settings into pixel sizes, rows into line numbers, and both into client
 * rectangles and back again for hit tests. Vertical scrolling counts whole text lines from
 * m_firstVisibleLine, horizontal scrolling counts pixels in m_scrollX, and nearly all geometry
 * here depends on these two. Line numbers are worked out on demand and stored in the rows, while
 * the row at the top of the view is cached beside its line. A font change runs from line height
 * through box sizes and indents to a repaint. Scrolling limits the new position, moves the bar,
 * tells the controller, then repaints and checks the hover again.
 */
#include "zfw/ctrl/TreeCtrlViewPort.h"

#include "zfw/ctrl/TCToolTip.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "zfw/ctrl/ControlFonts.h"
#include "zfw/ctrl/InlineRichEditor.h"
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"

namespace Zfw::Ctrl {

namespace {

// Stores a setting; true when it changed.
template <class T>
bool changed(T& setting, T value)
{
    // An equal value ends here, which lets the setters below skip their relayout and repaint.
    if (setting == value)
        return false;
    setting = value;
    return true;
}

} // namespace

// The pens and the brush made here belong to this object until the destructor deletes them;
// setGridColor replaces the grid pen in between.
TreeCtrlViewPort::TreeCtrlViewPort(ViewPortHost& host, RealTreeCtrlModel& model)
    : m_host(host), m_model(model), m_vScrollWidth(::GetSystemMetrics(SM_CXVSCROLL))
{
    // Runs before the grid pen is created, which takes its colour from m_gridColour.
    readDefaultColours();
    m_background = ::GetSysColor(COLOR_WINDOW);
    m_gridPen = ::CreatePen(PS_SOLID, 1, m_gridColour);
    m_backPen = ::CreatePen(PS_SOLID, 1, m_background);
    m_markerPen = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    m_markerBrush = ::CreateSolidBrush(RGB(255, 0, 0));
}

TreeCtrlViewPort::~TreeCtrlViewPort()
{
    releaseResources();
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(m_gridPen), static_cast<HGDIOBJ>(m_backPen),
                           static_cast<HGDIOBJ>(m_markerPen), static_cast<HGDIOBJ>(m_markerBrush)})
        if (object)
            ::DeleteObject(object);
}

void TreeCtrlViewPort::releaseResources()
{
    hideTooltip();
    m_tip.reset();
    m_editEntry = nullptr;
    for (auto& editor : m_editors)
        editor.reset();
    // The member is emptied in the same step as its handle is destroyed, here and for the header
    // checks. A second call, such as the one from the destructor, then finds nothing left to
    // destroy.
    if (m_savedCursor)
        ::DestroyCursor(std::exchange(m_savedCursor, nullptr));
    for (HBITMAP& check : m_headerChecks)
        if (check)
            ::DeleteObject(std::exchange(check, nullptr));
    m_output.entries.clear();
    m_rowImage.reset();
    m_initialised = false;
}

// ---- measuring

HDC TreeCtrlViewPort::measureDC(bool bold, bool italic)
{
    // Measuring may come before any font was set, so the default one is filled in on first use.
    // The returned DC belongs to the shared cache, and the callers here do not release it.
    if (!m_font)
        m_font.emplace(defaultLogFont());
    return TreeCtrlGDIObjectsCash::instance().getMeasureDC(*m_font, bold, italic)->m_hDC;
}

int TreeCtrlViewPort::textWidth(const wchar_t* text, int length, bool bold, bool italic)
{
    if (length <= 0)
        return 0;
    Uniscribe::Widths widths;
    m_uniscribe.measureText(measureDC(bold, italic), text, length, widths);
    // The sum of the three ABC widths is the advance of the text. The outer two may be negative
    // where glyphs overhang, so the middle one alone would not do.
    return widths.a + widths.b + widths.c;
}

void TreeCtrlViewPort::fitFromStart(const wchar_t* text, int length, int width, bool bold, bool italic,
                                    TextFragment& fragment)
{
    m_uniscribe.fitFromStart(measureDC(bold, italic), text, length, width, fragment);
}

void TreeCtrlViewPort::fitFromEnd(const wchar_t* text, int length, int width, bool bold, bool italic,
                                  TextFragment& fragment)
{
    m_uniscribe.fitFromEnd(measureDC(bold, italic), text, length, width, fragment);
}

const ClippingDots& TreeCtrlViewPort::clippingDotsFor(bool bold, bool italic)
{
    // Bold counts 1 and italic 2, so bold italic is entry 3. measureClippingDots fills the table
    // by the same two bits, and both must change together.
    return m_dots[(bold ? 1 : 0) + (italic ? 2 : 0)];
}

void TreeCtrlViewPort::measureClippingDots()
{
    for (int variant = 0; variant < 4; ++variant) {
        ClippingDots& dots = m_dots[variant];
        for (int d = 0; d < 3; ++d)
            dots.width[d] = textWidth(dots.text[d], dots.length[d], variant & 1, variant & 2);
    }
}

wchar_t* TreeCtrlViewPort::textCalculationBuffer(unsigned long n)
{
    // One buffer serves all callers, and a larger request may move it, so the pointer must not be
    // kept across calls.
    m_buffer.reserve(n);
    return m_buffer.data();
}

// ---- fonts and line height

bool TreeCtrlViewPort::applyFont(const LOGFONTA* font)
{
    // A null font means the default, and that choice is remembered so that onWinIniChange can read
    // the default anew. The face name flag is dropped because at most one of the two sources holds
    // at a time.
    m_defaultFont = font == nullptr;
    m_haveFaceName = false;
    m_font.emplace(font ? *font : defaultLogFont());
    afterFontChange();
    return true;
}

bool TreeCtrlViewPort::applyFaceName(const char* face)
{
    if (!face)
        return applyFont(nullptr);
    // Just the face is replaced; size and weight come from the message font. lstrcpynA cuts a long
    // name to fit and still ends it with a zero.
    LOGFONTA description = messageLogFont();
    lstrcpynA(description.lfFaceName, face, LF_FACESIZE);
    // Tried out before any member changes, so that a failure leaves the current font in force.
    HFONT probe = ::CreateFontIndirectA(&description);
    if (!probe)
        return false;
    ::DeleteObject(probe);
    m_defaultFont = false;
    m_faceName = face;
    m_haveFaceName = true;
    m_font.emplace(description);
    afterFontChange();
    return true;
}

void TreeCtrlViewPort::afterFontChange()
{
    CFont* normal = TreeCtrlGDIObjectsCash::instance().getFont(*m_font, false, false);
    if (HWND window = m_host.windowHandle())
        ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(normal->m_hObject), FALSE);
    // The tooltip is given the font only when one was chosen; with the default it keeps what it
    // has.
    if (m_tip && !m_defaultFont)
        ::SendMessageA(m_tip->GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(normal->m_hObject), FALSE);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(measureDC(false, false), &metrics);
    m_fontHeight = metrics.tmHeight;
    // The line height follows the font again, so a height set through setLineHeight is lost with
    // the next font change. The box sizes depend on it and are computed afterwards.
    m_lineHeight = Geometry::lineHeightForFont(m_fontHeight);
    recomputeBoxSizes();
    // -1 marks the cached width as unknown, and widestTextRight measures again when next asked.
    m_widestText = -1;
    measureClippingDots();
    requestRepaint(2);
}

void TreeCtrlViewPort::saveCursor()
{
    if (m_savedCursor)
        ::DestroyCursor(m_savedCursor);
    // LoadCursor returns a shared cursor that must not be destroyed. The copy is owned here, which
    // is why the previous one may be destroyed above.
    m_savedCursor = static_cast<HCURSOR>(::CopyIcon(::LoadCursor(nullptr, IDC_ARROW)));
}

void TreeCtrlViewPort::onWinIniChange()
{
    saveCursor();
    // A font passed in as a full description fits neither branch and stays as it is.
    if (m_defaultFont)
        applyFont(nullptr);
    else if (m_haveFaceName) {
        // Copied because applyFaceName assigns to m_faceName while still reading from the pointer
        // it was given.
        std::string face = m_faceName;
        applyFaceName(face.c_str());
    }
}

int TreeCtrlViewPort::setLineHeight(int height)
{
    // Too small a height is refused, and the caller learns this from the result: asking for 5
    // returns the height still in force.
    if (height < 9)
        return m_lineHeight;
    m_lineHeight = height;
    recomputeBoxSizes();
    requestRepaint(2);
    return m_lineHeight;
}

void TreeCtrlViewPort::recomputeBoxSizes()
{
    // Overwrites sizes given through setPlusBoxSize and setCheckBoxSize, so those have to be set
    // after the line height or font.
    m_plusBoxSize = m_checkBoxSize = Geometry::boxSizeForLine(m_lineHeight);
    recomputeImageSlot();
    resetRowIndents();
}

void TreeCtrlViewPort::recomputeImageSlot()
{
    // Grid lines take one pixel of each line, so a height of 18 leaves 17 for the image. A slot
    // that follows the line is square and narrows with it.
    m_imageSlotHeight = m_settings.gridLines ? m_lineHeight - 1 : m_lineHeight;
    if (m_settings.imageSlotFollowsLine)
        m_imageSlotWidth = m_imageSlotHeight;
    else
        m_imageSlotWidth = m_fixedImageSlotWidth;
}

void TreeCtrlViewPort::setPlusBoxSize(int size, bool repaint)
{
    if (size <= 0)
        return;
    m_plusBoxSize = size;
    // The flag governs the indents as well as the repaint. With false, the new size is stored but
    // no relayout is started here.
    if (repaint) {
        resetRowIndents();
        requestRepaint(2);
    }
}

void TreeCtrlViewPort::setCheckBoxSize(int size, bool repaint)
{
    if (size <= 0)
        return;
    m_checkBoxSize = size;
    if (repaint) {
        resetRowIndents();
        requestRepaint(2);
    }
}

// ---- settings

void TreeCtrlViewPort::relayoutIndents()
{
    // For settings that move the left edge of the text. Those that alter the drawing alone ask for
    // a repaint and leave the indents.
    resetRowIndents();
    requestRepaint(2);
}

void TreeCtrlViewPort::setTreeLinesMode(int mode)
{
    // The value is limited before it is compared, so 7 is treated as 2 and does nothing if 2 is
    // already set.
    if (changed(m_settings.treeLinesMode, std::clamp(mode, 0, 2)))
        relayoutIndents();
}

void TreeCtrlViewPort::setCheckBoxes(bool on)
{
    if (changed(m_settings.showCheckBoxes, on))
        relayoutIndents();
}

void TreeCtrlViewPort::setImages(bool on)
{
    if (changed(m_settings.showImages, on))
        relayoutIndents();
}

void TreeCtrlViewPort::setImageSlotWidth(int width)
{
    // A width of 0 or less selects the slot that follows the line height. The slot is computed
    // before the relayout because indentSettings reads its width.
    m_settings.imageSlotFollowsLine = width <= 0;
    m_fixedImageSlotWidth = std::max(width, 0);
    recomputeImageSlot();
    relayoutIndents();
}

void TreeCtrlViewPort::setMultiLineRows(bool on)
{
    if (!changed(m_settings.multiLineRows, on))
        return;
    // The cached width was measured for the other row mode and must not be reused.
    m_widestText = -1;
    requestRepaint(2);
}

void TreeCtrlViewPort::setGridLines(bool on)
{
    if (!changed(m_settings.gridLines, on))
        return;
    recomputeImageSlot();
    relayoutIndents();
}

void TreeCtrlViewPort::setHierarchyLines(bool on)
{
    if (changed(m_settings.showHierarchyLines, on))
        requestRepaint(0);
}

void TreeCtrlViewPort::setRowExtentMode(int mode)
{
    if (changed(m_settings.rowExtentMode, std::clamp(mode, 0, 5)))
        requestRepaint(0);
}

void TreeCtrlViewPort::setSelectionVisible(bool on)
{
    if (changed(m_settings.selectionVisible, on))
        requestRepaint(0);
}

void TreeCtrlViewPort::setGridColor(COLORREF colour)
{
    if (colour == m_gridColour)
        return;
    // The pen has its colour built in, so it must be deleted and made again.
    m_gridColour = colour;
    ::DeleteObject(m_gridPen);
    m_gridPen = ::CreatePen(PS_SOLID, 1, colour);
    if (m_settings.gridLines)
        requestRepaint(0);
}

void TreeCtrlViewPort::attachImageList(HIMAGELIST images)
{
    m_images = images;
    // The stamps were taken for the previous list and would be wrong for the new one.
    m_imageStamps.clear();
    IMAGEINFO info{};
    // The first image gives the size for all. Without a list, or with one that has no image, the
    // earlier size stays.
    if (images && ImageList_GetImageInfo(images, 0, &info)) {
        m_imageWidth = info.rcImage.right - info.rcImage.left;
        m_imageHeight = info.rcImage.bottom - info.rcImage.top;
    }
}

// ---- geometry

Geometry::IndentSettings TreeCtrlViewPort::indentSettings() const
{
    Geometry::IndentSettings s;
    s.lineHeight = m_lineHeight;
    s.plusBoxSize = m_plusBoxSize;
    s.checkBoxSize = m_checkBoxSize;
    s.imageSlotWidth = m_imageSlotWidth;
    s.treeLinesMode = m_settings.treeLinesMode;
    s.checkBoxes = m_settings.showCheckBoxes;
    s.images = m_settings.showImages;
    return s;
}

Geometry::TreeIndent TreeCtrlViewPort::indentOf(const Entry* entry) const
{
    return Geometry::treeIndent(indentSettings(), entry ? static_cast<int>(entry->getDepth()) : 0);
}

int TreeCtrlViewPort::entryLineCount(Entry* entry)
{
    // Outside multi-line mode each row counts as one line, whatever line count it has stored.
    if (!entry || !m_settings.multiLineRows)
        return 1;
    return static_cast<int>(entry->getRowLines());
}

int TreeCtrlViewPort::entryFirstLine(Entry* entry)
{
    // A missing or hidden row also gives 0, so this answer alone does not show that the row is the
    // first one.
    if (!entry || !entry->isVisible())
        return 0;
    if (entry->isFirstLineValid())
        return entry->getFirstLine();
    // Back to the nearest row whose line is known, then forward storing each one's line.
    Entry* start = entry;
    while (Entry* previous = m_model.previousVisible(start)) {
        start = previous;
        if (start->isFirstLineValid())
            break;
    }
    int line = start->isFirstLineValid() ? start->getFirstLine() : 0;
    for (Entry* walk = start;; walk = m_model.nextVisible(walk)) {
        walk->setFirstLine(line);
        if (walk == entry)
            return line;
        line += entryLineCount(walk);
    }
}

std::pair<int, int> TreeCtrlViewPort::rowVerticalRange(Entry* entry)
{
    int top = m_headerHeight + m_lineHeight * (entryFirstLine(entry) - m_firstVisibleLine);
    return {top, top + entryLineCount(entry) * m_lineHeight - 1};
}

int TreeCtrlViewPort::lineCentreY(int line) const
{
    // Measured from the top of the rows, without the header height that rowVerticalRange includes.
    return (m_lineHeight - (m_settings.gridLines ? 1 : 0)) / 2 + m_lineHeight * (line - m_firstVisibleLine);
}

std::pair<int, int> TreeCtrlViewPort::cellHorizontalRange(int column) const
{
    if (m_columns.columnsMode()) {
        // An unknown column gets a range that ends before it starts, so no x can lie in it.
        if (column < 0 || column >= m_columns.count())
            return {0, -1};
        int left = m_columns.columnLeft(column);
        // The right end is one past the last pixel, which suits the half-open test in hitCell. The
        // left space is not included and is left to the caller.
        return {left - m_scrollX, left + m_columns.columnAt(column).width - m_scrollX};
    }
    int width = m_clientRect.right - m_clientRect.left;
    return {-m_scrollX, width - 1 - m_scrollX};
}

RECT TreeCtrlViewPort::cellRect(Entry* entry, int column)
{
    RECT rect{};
    if (m_settings.headerVisible && m_columns.columnsMode() && (column < 0 || column >= m_columns.count()))
        return rect;
    int top = m_headerHeight + m_lineHeight * (entryFirstLine(entry) - m_firstVisibleLine);
    rect.top = top;
    // The bottom is one past the row here, unlike in rowVerticalRange, and hitCell tests it
    // accordingly.
    rect.bottom = top + m_lineHeight * entryLineCount(entry);
    if (m_columns.columnsMode()) {
        int rightColumn = column;
        // The first column starts at the text, behind the indent. A whole row starts there too but
        // reaches to the right edge of the last column.
        if (column == 0 || entry->isWholeRow()) {
            rect.left = indentOf(entry).textLeft + m_leftSpaceWidth - m_scrollX - 1;
            if (entry->isWholeRow())
                rightColumn = m_columns.count() - 1;
        } else
            rect.left = m_leftSpaceWidth + m_columns.columnLeft(column) - m_scrollX;
        rect.right = m_columns.columnLeft(rightColumn) + m_columns.columnAt(rightColumn).width + m_leftSpaceWidth -
                     m_scrollX - 1;
        return rect;
    }
    rect.left = indentOf(entry).textLeft + m_leftSpaceWidth - m_scrollX - 1;
    rect.right = m_clientRect.right + m_leftSpaceWidth - m_clientRect.left - m_scrollX - 1;
    return rect;
}

RECT TreeCtrlViewPort::cellRectInCells(Entry* entry, int column)
{
    auto [top, bottom] = rowVerticalRange(entry);
    // A whole row covers all columns whatever column was asked for. As in cellHorizontalRange, the
    // left space is not included.
    if (entry->isWholeRow() && m_columns.columnsMode())
        return RECT{-m_scrollX, top, m_columns.columnsWidth() - m_scrollX - 1, bottom};
    auto [left, right] = cellHorizontalRange(column);
    return RECT{left, top, right, bottom};
}

int TreeCtrlViewPort::editorLeft(Entry* entry) const
{
    // A top-level row with nothing drawn in front of its text lets the editor start at the very
    // edge instead of behind an indent.
    bool bare = entry->getDepth() == 0 && !m_settings.showImages && !m_settings.showCheckBoxes &&
                m_settings.treeLinesMode != 2;
    if (bare)
        return m_leftSpaceWidth - (m_hScrollVisible ? m_scrollX : 0);
    return indentOf(entry).textLeft + m_leftSpaceWidth - m_scrollX - 3;
}

double TreeCtrlViewPort::visibleLineCount() const
{
    // The fraction matters: 190 pixels at a height of 20 give 9.5 lines. Paging rounds down to the
    // 9 full lines, while searches for rows on screen round up to include the one cut off at the
    // bottom.
    return static_cast<double>(m_rowsRect.bottom - m_rowsRect.top) / m_lineHeight;
}

bool TreeCtrlViewPort::isLineVisible(Entry* entry)
{
    return Geometry::isLineVisible(entryFirstLine(entry), m_firstVisibleLine, visibleLineCount());
}

void TreeCtrlViewPort::rebuildLineIndex()
{
    // Copied into a sequence that can be searched by halves. It must be marked invalid when the
    // visible rows change, as resetAfterClear does, because it holds plain row pointers.
    m_lineIndex.assign(m_model.visibleEntries().begin(), m_model.visibleEntries().end());
    m_lineIndexValid = true;
}

Entry* TreeCtrlViewPort::entryAtLine(int line)
{
    if (m_model.isEmpty())
        return nullptr;
    // A line above the start gives the first row, but one past the end gives null, so callers have
    // to expect both.
    if (line < 0)
        return m_model.firstVisible();
    if (line >= m_totalLines)
        return nullptr;
    int pageEnd = m_firstVisibleLine + static_cast<int>(std::ceil(visibleLineCount()));
    // Lines on the current page are found by a short walk from the cached top row. The member is
    // read directly, because firstVisibleEntry() itself falls back on this method.
    if (m_firstVisibleEntry && line >= m_firstVisibleLine && line <= pageEnd) {
        for (Entry* walk = m_firstVisibleEntry; walk; walk = m_model.nextVisible(walk)) {
            int first = entryFirstLine(walk);
            if (first > line)
                break;
            if (line < first + entryLineCount(walk))
                return walk;
        }
    }
    Entry* last = m_model.lastVisible();
    // Answers for the last row without building the index.
    if (line >= entryFirstLine(last))
        return last;
    if (!m_lineIndexValid)
        rebuildLineIndex();
    auto after = std::upper_bound(m_lineIndex.begin(), m_lineIndex.end(), line,
                                  [this](int l, Entry* e) { return l < entryFirstLine(e); });
    return after == m_lineIndex.begin() ? m_model.firstVisible() : *std::prev(after);
}

Entry* TreeCtrlViewPort::firstVisibleEntry()
{
    // The cached row is good as long as the top line lies within it, which need not be its first
    // line when the row has several.
    if (m_firstVisibleEntry && m_firstVisibleEntry->isVisible() &&
        entryFirstLine(m_firstVisibleEntry) <= m_firstVisibleLine &&
        m_firstVisibleLine < entryFirstLine(m_firstVisibleEntry) + entryLineCount(m_firstVisibleEntry))
        return m_firstVisibleEntry;
    Entry* cached = m_firstVisibleEntry;
    // Emptied so that entryAtLine does not start its walk from a row that no longer fits.
    m_firstVisibleEntry = nullptr;
    if (cached && cached->isVisible())
        for (Entry* adjacent : {m_model.previousVisible(cached), m_model.nextVisible(cached)})
            if (adjacent && entryFirstLine(adjacent) <= m_firstVisibleLine &&
                m_firstVisibleLine < entryFirstLine(adjacent) + entryLineCount(adjacent))
                return m_firstVisibleEntry = adjacent;
    return m_firstVisibleEntry = entryAtLine(m_firstVisibleLine);
}

Entry* TreeCtrlViewPort::followingSibling(Entry* entry) const
{
    if (!entry || !entry->isVisible())
        return nullptr;
    // Skips the whole subtree and looks at the row after it. If A has the child B and C follows,
    // the deepest last of A is B, and the next row C has the same parent as A. A different parent
    // means that A was the last of its siblings.
    Entry* after = m_model.nextVisible(entry->getDeepestLast());
    return after && after->getParent() == entry->getParent() ? after : nullptr;
}

Entry* TreeCtrlViewPort::lastVisibleEntry()
{
    int line = m_firstVisibleLine + static_cast<int>(std::ceil(visibleLineCount()));
    Entry* entry = entryAtLine(line);
    return entry ? entry : m_model.lastVisible();
}

HitResult TreeCtrlViewPort::hitTest(POINT client)
{
    HitResult hit;
    int x = m_scrollX + client.x - m_leftSpaceWidth;
    int y = m_firstVisibleLine * m_lineHeight + client.y - m_headerHeight;
    if (y < 0)
        return hit;
    int line = y / m_lineHeight;
    hit.entry = entryAtLine(line);
    if (!hit.entry)
        return hit;
    Geometry::TreeIndent indent = indentOf(hit.entry);
    // In a row of several lines the plus box belongs to the first, so its centre is taken from
    // there and not from the line that was hit.
    int firstCentre = lineCentreAbsolute(entryFirstLine(hit.entry));
    hit.onPlusBox = m_settings.treeLinesMode != 0 &&
                    Geometry::isOnPlusBox(x, y, indent.plusCentre, firstCentre, m_plusBoxSize);
    hit.onCheckBox = m_settings.showCheckBoxes &&
                     Geometry::isOnCheckBox(x, y, indent.checkLeft, lineCentreAbsolute(line), m_checkBoxSize);
    return hit;
}

std::pair<Entry*, int> TreeCtrlViewPort::hitCell(POINT client)
{
    HitResult hit = hitTest(client);
    if (!hit.entry)
        return {nullptr, -1};
    if (!m_columns.columnsMode()) {
        // cellRect already contains the left space and the scroll offset, so the client position
        // is compared as it is. Further down the ranges lack the left space, and it is taken off x
        // instead.
        RECT cell = cellRect(hit.entry, 0);
        bool inside = client.x >= cell.left && client.x <= cell.right && client.y >= cell.top && client.y < cell.bottom;
        return {hit.entry, inside ? 0 : -1};
    }
    int x = client.x - m_leftSpaceWidth;
    if (hit.entry->isWholeRow()) {
        RECT cell = cellRectInCells(hit.entry, 0);
        // Anywhere inside a whole row counts as column 0. Beside the cells the row is still
        // returned, with column -1.
        return {hit.entry, x >= cell.left && x <= cell.right ? 0 : -1};
    }
    for (int column = 0; column < m_columns.count(); ++column) {
        auto [left, right] = cellHorizontalRange(column);
        // Left is included and right is not, so a pixel on the border belongs to one column alone.
        if (x >= left && x < right)
            return {hit.entry, column};
    }
    return {hit.entry, -1};
}

int TreeCtrlViewPort::rowExtentRight(int highlightRight) const
{
    // Gives the right end before left space and scrolling are applied, for which rowTextRect is
    // responsible. Mode 1 follows the row's own text, mode 2 the widest one, and mode 5 falls to
    // the default with -1.
    switch (m_settings.rowExtentMode) {
    case 0:
    case 4:
        return cellsWidth() - 1;
    case 2:
        return m_maxTextWidth + 3;
    case 3:
        return (m_clientRect.right - m_clientRect.left) - m_scrollX;
    case 1:
        return highlightRight + 3;
    default:
        return -1;
    }
}

RECT TreeCtrlViewPort::rowTextRect(Entry* entry, int column)
{
    RECT rect{};
    auto [top, bottom] = rowVerticalRange(entry);
    if (m_columns.columnsMode()) {
        int textLeft = std::max(indentOf(entry).textLeft - 3, 0);
        if (entry->isWholeRow()) {
            rect.left = textLeft;
            rect.right = m_columns.columnsWidth() - (m_settings.gridLines ? 1 : 0);
        } else if (column == 0) {
            rect.left = textLeft;
            rect.right = m_columns.columnSpan(0).second;
        } else {
            auto span = m_columns.columnSpan(column);
            rect.left = span.first;
            rect.right = span.second;
        }
        rect.left += m_leftSpaceWidth - m_scrollX;
        rect.right += m_leftSpaceWidth - m_scrollX;
        rect.top = top;
        // rowVerticalRange ends on the last pixel, so one is added to include it. With grid lines
        // that pixel is left to the line.
        rect.bottom = bottom + (m_settings.gridLines ? 0 : 1);
        return rect;
    }
    int textLeft = indentOf(entry).textLeft;
    int width = entry->getFirstLineWidth(0);
    // The right edge in content coordinates: the scroll bar's width is taken off and the scrolled
    // distance added, which is subtracted again when the rectangle is filled.
    int visibleRight = cellsWidth() - (m_vScrollVisible ? m_vScrollWidth : 0) + (m_hScrollVisible ? m_scrollX : 0);
    auto [left, right] = Geometry::alignInSpan(entry->getAlignment(0), width, textLeft, visibleRight - 3);
    // A text wider than the space for it keeps its full width from the left edge on.
    right = std::max(right, left + width);
    rect.left = std::max(left - 3, 0) + m_leftSpaceWidth - m_scrollX;
    rect.right = (m_settings.rowExtentMode == 1 ? right + 3 : rowExtentRight(right)) + m_leftSpaceWidth - m_scrollX;
    rect.top = top;
    rect.bottom = bottom + (m_settings.gridLines ? 0 : 1);
    return rect;
}

// ---- scrolling

void TreeCtrlViewPort::setFirstVisibleLine(int line, bool notify)
{
    if (line == m_firstVisibleLine)
        return;
    int old = m_firstVisibleLine;
    // Stored before the controller is told, so a query from the callback sees the new line. The
    // cached top row is not adjusted here; the scrolling methods call firstVisibleEntry()
    // afterwards.
    m_firstVisibleLine = line;
    if (notify)
        if (TreeCtrlController* controller = m_host.controller())
            controller->onVPosChanged(static_cast<unsigned long>(old), static_cast<unsigned long>(line));
}

void TreeCtrlViewPort::setFirstVisibleEntry(Entry* entry) { m_firstVisibleEntry = entry; }

void TreeCtrlViewPort::ensureEntryVisible(Entry* entry, bool repaint)
{
    if (!entry || isLineVisible(entry))
        return;
    // The row is made the cached top row, and the update below turns it into the scroll position.
    // Near the end of the tree the limit there leaves it further down on the page.
    m_firstVisibleEntry = entry;
    updateVerticalScrollBar(true);
    if (repaint)
        requestRepaint(0);
}

void TreeCtrlViewPort::updateVerticalScrollBar(bool keepCachedOnTop)
{
    // Showing or hiding a bar changes the client area, and the size message from that can lead
    // back here before the work is done.
    if (m_updatingVScroll)
        return;
    m_updatingVScroll = true;
    HWND window = m_host.windowHandle();
    if (m_model.isEmpty()) {
        setFirstVisibleLine(0, true);
        if (window && m_vScrollVisible)
            ::ShowScrollBar(window, SB_VERT, FALSE);
        // No real bar has these values, since its page is at least 1, so the next filled tree sets
        // the bar again.
        m_vScrollSet = {-1, -1, -1};
        m_vScrollVisible = false;
        m_updatingVScroll = false;
        return;
    }
    int page = std::max(1, static_cast<int>(std::floor(visibleLineCount())));
    // When lines above have come or gone, keeping the cached row holds the same content on top;
    // otherwise the same line number is held.
    int position = keepCachedOnTop && m_firstVisibleEntry && m_firstVisibleEntry->isVisible()
                       ? entryFirstLine(m_firstVisibleEntry)
                       : m_firstVisibleLine;
    bool show = page < m_totalLines;
    // The last page stays full: 100 lines with a page of 10 allow positions 0 to 90. Without a bar
    // the view starts at 0.
    position = show ? std::clamp(position, 0, m_totalLines - page) : 0;
    if (window) {
        // Setting the same bar again costs a redraw of it under Wine: only changes are set.
        std::array<int, 3> bar{std::max(m_totalLines - 1, 0), page, position};
        if (bar != m_vScrollSet || show != m_vScrollVisible) {
            SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, bar[0], static_cast<UINT>(page), position,
                            0};
            ::SetScrollInfo(window, SB_VERT, &info, TRUE);
            m_vScrollSet = bar;
        }
        if (show != m_vScrollVisible)
            ::ShowScrollBar(window, SB_VERT, show);
    }
    m_vScrollVisible = show;
    setFirstVisibleLine(position, true);
    // The limit may have put another row on top, so the cached one is dropped and looked up for
    // the final position.
    m_firstVisibleEntry = nullptr;
    firstVisibleEntry();
    m_updatingVScroll = false;
}

int TreeCtrlViewPort::widestTextRight()
{
    if (m_widestText >= 0)
        return m_widestText;
    int widest = 0;
    for (Entry* entry : m_model.visibleEntries())
        widest = std::max(widest, indentOf(entry).textLeft + 1 + entry->getContentWidth(0));
    return m_widestText = widest;
}

int TreeCtrlViewPort::contentWidth()
{
    if (m_columns.columnsMode())
        return m_columns.columnsWidth();
    // Rows of several lines report no width, so without columns the horizontal bar stays hidden
    // for them.
    return m_settings.multiLineRows || m_model.isEmpty() ? 0 : widestTextRight();
}

void TreeCtrlViewPort::updateHorizontalScrollBar()
{
    if (m_updatingHScroll)
        return;
    m_updatingHScroll = true;
    int content = contentWidth();
    int page = (m_clientRect.right - m_clientRect.left) - m_leftSpaceWidth;
    bool show = page > 0 && page < content;
    // With content of 500 and a page of 300 the offset runs from 0 to 200. When the bar goes, the
    // view returns to the left edge.
    m_scrollX = show ? std::clamp(m_scrollX, 0, content - page) : 0;
    if (HWND window = m_host.windowHandle()) {
        if (show) {
            SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, content - 1, static_cast<UINT>(page),
                            m_scrollX, 0};
            ::SetScrollInfo(window, SB_HORZ, &info, TRUE);
        }
        if (show != m_hScrollVisible)
            ::ShowScrollBar(window, SB_HORZ, show);
    }
    m_hScrollVisible = show;
    m_updatingHScroll = false;
}

void TreeCtrlViewPort::scrollVertical(int code, int position, bool notify)
{
    // While a cell is being edited nothing scrolls. scrollToLine passes through here as well and
    // stops for the same reason.
    if (m_host.isEditing() || !m_settings.scrollingEnabled || !m_vScrollVisible)
        return;
    int page = std::max(1, static_cast<int>(std::floor(visibleLineCount())));
    int maximum = std::max(0, m_totalLines - page);
    int line = m_firstVisibleLine;
    int pageLines = std::max(1, static_cast<int>((m_rowsRect.bottom - m_rowsRect.top) / m_lineHeight));
    switch (code) {
    case SB_LINEUP:
        line = line > 0 ? line - 1 : line;
        break;
    case SB_LINEDOWN:
        line = line < maximum ? line + 1 : line;
        break;
    case SB_PAGEUP:
        line = std::max(0, line - pageLines);
        break;
    case SB_PAGEDOWN:
        line = std::min(maximum, line + pageLines);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        line = std::clamp(position, 0, maximum);
        break;
    case SB_TOP:
        line = 0;
        break;
    case SB_BOTTOM:
        line = maximum;
        break;
    default:
        // Other codes, such as the one that ends a scroll, leave without a repaint or a report.
        return;
    }
    if (HWND window = m_host.windowHandle())
        ::SetScrollPos(window, SB_VERT, line, TRUE);
    // Keeps the remembered bar in step with the real one. Otherwise updateVerticalScrollBar would
    // compare with an old position and could leave out a change that is needed.
    m_vScrollSet[2] = line;
    setFirstVisibleLine(line, true);
    firstVisibleEntry();
    if (notify)
        if (TreeCtrlController* controller = m_host.controller())
            controller->onVScroll(static_cast<UINT>(code), static_cast<UINT>(line));
    requestRepaint(-1);
    // The mouse may now be over another row although it has not moved.
    evaluateHover();
}

void TreeCtrlViewPort::scrollHorizontal(int code, int position, bool notify)
{
    if (m_host.isEditing() || !m_settings.scrollingEnabled || !m_hScrollVisible)
        return;
    int content = contentWidth();
    int page = (m_clientRect.right - m_clientRect.left) - m_leftSpaceWidth;
    int maximum = std::max(0, content - 1);
    int x = m_scrollX;
    switch (code) {
    case SB_LINELEFT:
        x = x > 0 ? x - 1 : x;
        break;
    case SB_LINERIGHT:
        // maximum is the last content pixel, not the largest offset. With content of 500 and a
        // page of 300 a step is allowed up to x 199, which ends at 200, the same limit that paging
        // right computes as 499 - 300 + 1.
        x = x + page <= maximum ? x + 1 : x;
        break;
    case SB_PAGELEFT:
        x = std::max(0, x - page);
        break;
    case SB_PAGERIGHT:
        if (x + page < maximum)
            x = std::min(x + page, maximum - page + 1);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        x = position;
        break;
    default:
        return;
    }
    // The thumb position comes in unchecked and is brought into range here.
    m_scrollX = std::clamp(x, 0, std::max(0, content - page));
    if (HWND window = m_host.windowHandle())
        ::SetScrollPos(window, SB_HORZ, m_scrollX, TRUE);
    if (notify)
        if (TreeCtrlController* controller = m_host.controller())
            controller->onHScroll(static_cast<UINT>(code), static_cast<UINT>(m_scrollX));
    requestRepaint(-1);
    evaluateHover();
}

void TreeCtrlViewPort::scrollToLine(int line, bool notify)
{
    if (!m_settings.scrollingEnabled)
        return;
    // Goes line by line, so moving from 10 to 14 makes four steps, each with its own notification
    // and repaint. A step that changes nothing, at the end of the range or during editing, ends
    // the loop, which would otherwise not finish.
    while (line != m_firstVisibleLine) {
        int before = m_firstVisibleLine;
        scrollVertical(line < m_firstVisibleLine ? SB_LINEUP : SB_LINEDOWN, 0, notify);
        if (m_firstVisibleLine == before)
            break;
    }
}

void TreeCtrlViewPort::scrollByCode(int code)
{
    // The horizontal codes have the same values as their vertical counterparts, line up and line
    // left for example, so the code can be passed on unchanged.
    if (m_vScrollVisible)
        scrollVertical(code, 0, true);
    else if (m_hScrollVisible)
        scrollHorizontal(code, 0, true);
}

bool TreeCtrlViewPort::autoScrollAt(POINT client)
{
    int height = m_clientRect.bottom - m_clientRect.top;
    int width = m_clientRect.right - m_clientRect.left;
    // Each edge has a strip about 5 pixels deep, and the first match wins: the top left corner
    // scrolls up, the bottom left one to the left. True means the mouse is in a strip, even if the
    // view could not scroll further.
    if (client.y >= m_headerHeight && client.y <= m_headerHeight + 5)
        scrollVertical(SB_LINEUP, 0, true);
    else if (client.x >= m_leftSpaceWidth && client.x <= m_leftSpaceWidth + 5)
        scrollHorizontal(SB_LINELEFT, 0, true);
    else if (client.y >= height - 5)
        scrollVertical(SB_LINEDOWN, 0, true);
    else if (client.x >= width - 5)
        scrollHorizontal(SB_LINERIGHT, 0, true);
    else
        return false;
    return true;
}

void TreeCtrlViewPort::resetAfterClear()
{
    hideTooltip();
    // 0 is the known width of an empty tree, whereas -1 would ask for a new measurement.
    m_widestText = 0;
    // Dropped before setFirstVisibleLine tells the controller, so that no pointer to a removed row
    // is used from there.
    m_firstVisibleEntry = nullptr;
    m_output.entries.clear();
    m_vScrollVisible = m_hScrollVisible = false;
    m_vScrollSet = {-1, -1, -1};
    if (HWND window = m_host.windowHandle()) {
        ::ShowScrollBar(window, SB_BOTH, FALSE);
    }
    m_scrollX = 0;
    setFirstVisibleLine(0, true);
    m_maxTextWidth = 0;
    m_totalLines = 0;
    m_removedAfter.clear();
    m_removedAtTop = 0;
    // The index still points to the removed rows, and clearing the flag forces a rebuild before
    // the next search in it.
    m_lineIndexValid = false;
}

} // namespace Zfw::Ctrl
