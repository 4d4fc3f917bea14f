// The off-screen repaint pass of the tree-list and the resources it draws with.
#include "zfw/ctrl/TreeCtrlViewPort.h"

#include <commctrl.h>

#include <algorithm>

#include "zfw/ctrl/InlineRichEditor.h"
#include "SelectedObject.h"
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"
#include "ztk/exception.h"

namespace Zfw::Ctrl {

namespace {

constexpr UINT_PTR ToolTipTimer = 1121;

// The bounds are half-open: right and bottom are not painted. ExtTextOut with ETO_OPAQUE and no
// text floods the rectangle with the DC's background colour, so no brush has to be created or
// freed, and the previous background colour is put back for whoever draws next.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    // Callers pass computed edges that can cross, for instance a column scrolled or clipped to
    // nothing; such a rectangle draws nothing.
    if (right <= left || bottom <= top)
        return;
    RECT rect{left, top, right, bottom};
    COLORREF previous = ::SetBkColor(dc, colour);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
}

COLORREF blend(COLORREF text, COLORREF window)
{
    // One part text to three parts window, in whole numbers. Black text (0) on a white window
    // (255) gives 765 / 4 = 191 per channel, a light grey.
    auto channel = [](int t, int w) { return (t + 3 * w) / 4; };
    return RGB(channel(GetRValue(text), GetRValue(window)), channel(GetGValue(text), GetGValue(window)),
               channel(GetBValue(text), GetBValue(window)));
}

using Selected = SelectedObject;

} // namespace

// Fills the table that buildRowRecord copies into each row record as the starting colours. The
// colours of a row's first text cell then replace them, so these remain in effect for rows made of
// widgets alone.
void TreeCtrlViewPort::readDefaultColours()
{
    m_defaultColours[TextColor] = ::GetSysColor(COLOR_WINDOWTEXT);
    m_defaultColours[BackColor] = ::GetSysColor(COLOR_WINDOW);
    m_defaultColours[SelTextColor] = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_defaultColours[SelBackColor] = ::GetSysColor(COLOR_HIGHLIGHT);
    m_defaultColours[InactiveSelTextColor] = ::GetSysColor(COLOR_MENUTEXT);
    COLORREF menu = ::GetSysColor(COLOR_MENU);
    // An inactive selection painted in the window's own colour could not be seen. When the menu
    // and window colours are equal, a tint of the text colour is mixed in instead.
    m_defaultColours[InactiveSelBackColor] =
        menu == ::GetSysColor(COLOR_WINDOW) ? blend(::GetSysColor(COLOR_WINDOWTEXT), menu) : menu;
}

// Derives three nested rectangles that share their right and bottom edges. With a client area of
// 400 x 300, a header of 20 and a left strip of 30, the rows start at (0, 20) and the cells at
// (30, 20). Without a window the last known client rectangle is used again. Call it whenever the
// header height, the strip width or the window size changes, since painting reads the results.
void TreeCtrlViewPort::updateClientRects()
{
    if (HWND window = m_host.windowHandle())
        ::GetClientRect(window, &m_clientRect);
    m_rowsRect = m_clientRect;
    m_rowsRect.top += m_headerHeight;
    m_cellsRect = m_rowsRect;
    m_cellsRect.left += m_leftSpaceWidth;
}

void TreeCtrlViewPort::initialise()
{
    readDefaultColours();
    updateClientRects();
    TreeCtrlGDIObjectsCash::instance().loadCursors();
    // A window can still have an empty client area here, so both sides are raised to at least 1 to
    // give the picture a real size.
    m_rowImage = std::make_unique<MemoryPicture>(std::max<int>(m_clientRect.right, 1),
                                                 std::max<int>(m_clientRect.bottom, 1));
    fill(m_rowImage->dc()->m_hDC, 0, 0, m_rowImage->width(), m_rowImage->height(), m_background);
    m_initialised = true;
    loadHeaderChecks();
    // Both the timer and the mark saver need a real window; without one they are skipped and the
    // rest of the set-up goes on.
    if (HWND window = m_host.windowHandle()) {
        ::SetTimer(window, ToolTipTimer, 100, nullptr);
        m_markSaver.attach(CWnd::FromHandle(window));
    }
    createTooltip();
    applyFont(nullptr);
    createEditors();
    saveCursor();
}

// Null until initialise has made the row image.
HDC TreeCtrlViewPort::rowImageDC() const { return m_rowImage ? m_rowImage->dc()->m_hDC : nullptr; }

void TreeCtrlViewPort::onSize()
{
    // The old size has to be read before updateClientRects overwrites it: it tells how much of the
    // old image to carry over and which strips are new.
    int oldWidth = m_clientRect.right - m_clientRect.left, oldHeight = m_clientRect.bottom - m_clientRect.top;
    updateClientRects();
    int width = std::max<int>(m_clientRect.right - m_clientRect.left, 1);
    int height = std::max<int>(m_clientRect.bottom - m_clientRect.top, 1);
    if (m_rowImage) {
        // The new image is completed before it replaces the old one, because the old one is the
        // source of the copy. Keeping the old pixels gives the window something to show until the
        // next pass has run.
        auto image = std::make_unique<MemoryPicture>(width, height);
        HDC dc = image->dc()->m_hDC;
        // On the first resize nothing is carried over; the whole image starts in the background
        // colour.
        if (m_firstResize)
            fill(dc, 0, 0, width, height, m_background);
        else {
            ::BitBlt(dc, 0, 0, oldWidth, oldHeight, m_rowImage->dc()->m_hDC, 0, 0, SRCCOPY);
            // Growth is covered by two strips: the right one at full new height, then the bottom
            // one at full new width. Where they overlap, the corner is filled twice with the same
            // colour. Going from 300 x 200 to 400 x 250 fills x 300 to 399, then y 200 to 249.
            if (width > oldWidth)
                fill(dc, oldWidth, 0, width, height, m_background);
            if (height > oldHeight)
                fill(dc, 0, oldHeight, width, height, m_background);
        }
        m_firstResize = false;
        m_rowImage = std::move(image);
    }
    if (cellsWidth() != oldWidth)
        rewrapColumnZero(cellsWidth(), false);
    if (m_painting)
        return;
    // In columns mode the pass runs at once and copies its result to the screen; otherwise it is
    // left to the posted repaint. Level 0 brings the scroll bars up to date without counting the
    // lines again.
    if (m_columns.columnsMode() && m_initialised) {
        requestRepaint(0, true, true);
        repaint();
    } else
        requestRepaint(0);
}

// Copies the ready image to the paint DC and draws nothing itself. If a pass was put off while the
// window had no area, it is made up for here first. Should the window still not be showable, the
// pass stays deferred and the image is copied as it was.
void TreeCtrlViewPort::presentRowImage(HDC paintDC)
{
    if (m_deferred)
        repaint();
    if (m_rowImage)
        ::BitBlt(paintDC, 0, 0, m_rowImage->width(), m_rowImage->height(), m_rowImage->dc()->m_hDC, 0, 0, SRCCOPY);
}

void TreeCtrlViewPort::onSysColorChange()
{
    readDefaultColours();
    // A background chosen through setBackgroundColour outlives a change of the system colours; the
    // default colour table above is reread in either case.
    if (!m_clientBackground) {
        m_background = ::GetSysColor(COLOR_WINDOW);
        // Stored cell parameters are dropped so that the next pass works them out again under the
        // new colours.
        invalidateAllCellParams();
        requestRepaint(-1);
    }
}

void TreeCtrlViewPort::onEnable(bool enabled)
{
    // This early return also protects the saved background: a second disabling call would
    // otherwise save the button-face colour as the one to go back to.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        m_background = m_savedBackground;
    else {
        m_savedBackground = m_background;
        m_background = ::GetSysColor(COLOR_BTNFACE);
    }
    ::DeleteObject(m_backPen);
    // eraseGridAcross hides grid lines by drawing over them with this pen, so it has to be remade
    // whenever the background changes here.
    m_backPen = ::CreatePen(PS_SOLID, 1, m_background);
    m_settings.active = enabled;
    requestRepaint(-1);
}

void TreeCtrlViewPort::setActive(bool active)
{
    // The active flag chooses between the active and inactive selection colours and decides
    // whether the focus mark is drawn. No sizes depend on it in the pass, so a request without
    // layout is enough.
    m_settings.active = active;
    requestRepaint(-1);
}

void TreeCtrlViewPort::setBackgroundColour(COLORREF colour)
{
    // The flag tells onSysColorChange to leave this colour alone until useSystemBackground clears
    // it.
    m_clientBackground = true;
    m_background = colour;
    ::DeleteObject(m_backPen);
    m_backPen = ::CreatePen(PS_SOLID, 1, colour);
    requestRepaint(-1);
}

void TreeCtrlViewPort::useSystemBackground()
{
    // Clearing the flag first is what lets onSysColorChange take the branch that restores the
    // window colour.
    m_clientBackground = false;
    onSysColorChange();
}

// Asks for a whole pass. A negative level means painting alone; 0 also updates the scroll bars, 1
// adds recountLines(false) and 2 adds recountLines(true). The wishes are held in m_request until
// paintPass takes them.
void TreeCtrlViewPort::requestRepaint(int level, bool keepPosition, bool present)
{
    // Rules out the short path through paintChangedCells for the next pass, even if single cells
    // were asked for as well.
    m_wholePassAsked = true;
    if (level >= 0)
        m_request.request(level, keepPosition, present);
    else
        m_request.paintOnly(present);
    // While a pass is running nothing is posted; the flag makes the loop in repaint run another
    // pass as soon as this one ends.
    if (m_painting)
        m_repaintAgain = true;
    else
        m_host.postRepaint();
}

// Asks for single cells and leaves m_wholePassAsked alone, so paintPass may try to redraw just
// these. Objects without an entry and empty column lists are ignored. The entries are kept as
// plain pointers until a pass consumes them, so they must stay alive until then.
void TreeCtrlViewPort::requestCellRepaint(const Object& object, const std::vector<int>& columns)
{
    Entry* entry = m_model.findEntry(object);
    if (!entry || columns.empty())
        return;
    for (int column : columns)
        m_changedCells.emplace_back(entry, column);
    if (m_painting)
        m_repaintAgain = true;
    else
        m_host.postRepaint();
}

// Tells whether painting can have any effect: there must be a window and a row image, and no
// window on the parent chain may have an empty client area. A collapsed parent pane is enough to
// put the pass off, even when the control itself has a size.
bool TreeCtrlViewPort::isWindowShowable() const
{
    HWND window = m_host.windowHandle();
    if (!window || !m_rowImage)
        return false;
    for (HWND walk = window; walk; walk = ::GetAncestor(walk, GA_PARENT)) {
        // The walk ends at the desktop, which is the parent of a top-level window.
        if (walk == ::GetDesktopWindow())
            break;
        RECT client{};
        ::GetClientRect(walk, &client);
        if (client.right <= client.left || client.bottom <= client.top)
            return false;
    }
    return true;
}

// Runs passes until none is asked for. Code called back during a pass, such as a widget's
// drawControl, may request a repaint, but must not do so on each draw, because the loop goes on as
// long as the passes set the flag.
void TreeCtrlViewPort::repaint()
{
    // A nested call must not start a second pass on the same pictures, so it leaves a mark for the
    // outer loop.
    if (m_painting) {
        m_repaintAgain = true;
        return;
    }
    paintPass();
    while (m_repaintAgain) {
        // Cleared before the pass, not after it, so that a request made during that pass brings
        // another round.
        m_repaintAgain = false;
        // The extra round refreshes the scroll bars, keeps the scroll position and does not copy
        // straight to the screen.
        m_request.request(0, true, false);
        paintPass();
    }
}

// One pass in two stages. The first walks the visible entries, brings their cells up to date,
// draws lines, boxes and images, and collects a record per row. The second paints texts and
// backgrounds from those records, because some widths depend on the widest text of all rows. The
// finished cells' picture is then copied into the row image beside the left strip and below the
// header.
void TreeCtrlViewPort::paintPass()
{
    // The requests and changed cells are left as they are; the deferred flag makes the next
    // possible pass a whole one with a full recount.
    if (!isWindowShowable()) {
        m_deferred = true;
        return;
    }
    // The short path is open when single cells are the sole wish. If paintChangedCells declines,
    // it has drawn nothing, and the whole pass below covers those cells too.
    const bool cellsOnly = !m_wholePassAsked && !m_deferred && !m_changedCells.empty();
    if (cellsOnly && paintChangedCells()) {
        m_changedCells.clear();
        return;
    }
    // The lists and the request are taken and emptied before painting starts, so wishes that
    // arrive during the pass are kept for the next one.
    m_changedCells.clear();
    m_wholePassAsked = false;
    RepaintControlParams request = m_request;
    m_request.reset();
    if (request.relayout || m_deferred) {
        // After a deferred pass the level is not trusted to describe what changed meanwhile, so
        // the lines are recounted in full. Level 0 falls through to the scroll bars alone.
        if (m_deferred || request.level == 2)
            recountLines(true);
        else if (request.level == 1)
            recountLines(false);
        updateVerticalScrollBar(!request.keepPosition);
        updateHorizontalScrollBar();
    }
    m_deferred = false;
    // From here until the end of the pass, repaint requests set m_repaintAgain instead of posting.
    m_painting = true;
    ++m_passes;
    // The sizes are read after the scroll bars were updated, since showing or hiding one can
    // change the client area.
    int width = std::max(cellsWidth(), 1);
    int height = std::max<int>(m_cellsRect.bottom - m_cellsRect.top, 1);
    // The cells' picture is kept from pass to pass while its size stays.
    if (!m_cellsPicture || m_cellsPicture->width() != width || m_cellsPicture->height() != height)
        m_cellsPicture = std::make_unique<MemoryPicture>(width, height);
    HDC dc = m_cellsPicture->dc()->m_hDC;
    // Font handles are remembered for one pass only; passFont fetches them again on first use, so
    // a font changed between passes is picked up.
    std::fill(std::begin(m_passFonts), std::end(m_passFonts), nullptr);
    CellDrawState cellState(dc, passFont(false, false));
    fill(dc, 0, 0, width, height, m_background);
    HDC image = m_rowImage->dc()->m_hDC;
    paintHeader(image);
    paintLeftStrip(image);
    m_output.entries.clear();
    // A right edge left of the left edge stands for "no row"; it stays so unless the mark's target
    // row is met below.
    m_markRow = RECT{0, 0, -1, -1};
    const EntryOutputData* focusRecord = nullptr;
    Entry* focus = m_host.focusEntry();
    bool columnsMode = m_columns.columnsMode();
    if (!m_model.isEmpty()) {
        if (columnsMode && m_settings.gridLines) {
            Entry* last = m_model.lastVisible();
            int bottom = m_lineHeight * (entryFirstLine(last) + entryLineCount(last) - m_firstVisibleLine) - 1;
            paintVerticalGrid(dc, std::min(bottom, height));
        }
        for (Entry* entry = firstVisibleEntry(); entry; entry = m_model.nextVisible(entry)) {
            // Bring the row's cells up to date first: its line count may change.
            if (entry->drawing().isPlaceholderOnly() ||
                (columnsMode && !entry->isWholeRow() &&
                 static_cast<int>(entry->getCellCount()) < m_columns.count()))
                setUpRowCells(entry);
            else
                for (int column = 0; column < rowCellCount(entry); ++column) {
                    ensureCellParameters(entry, column);
                    if (!entry->isControlCell(static_cast<unsigned long>(column)))
                        cellText(entry, column);
                }
            // Read after the update above, so that the positions use the row's current number of
            // lines.
            int lines = entryLineCount(entry);
            int firstLine = entryFirstLine(entry);
            int centre = lineCentreY(firstLine);
            int top = m_lineHeight * (firstLine - m_firstVisibleLine);
            int bottom = top + lines * m_lineHeight - 1;
            if (bottom < 0)
                continue;
            // Past the lower edge nothing further can show. The half line of slack keeps a row
            // whose centre lies just below the edge but whose upper half is still in view.
            if (centre > height + m_lineHeight / 2 + 1)
                break;
            // The vertical grid was drawn for the full height beforehand; an entry that spans the
            // columns has it removed before its own content is drawn.
            if (columnsMode && m_settings.gridLines && entry->isWholeRow())
                eraseGridAcross(dc, top, bottom);
            // The dotted lines come before the decorations, so that plus box, check box and image
            // cover the line running behind them.
            if (m_settings.showHierarchyLines && m_settings.treeLinesMode != 0)
                paintConnectors(dc, entry, top, bottom, centre);
            paintDecorations(dc, entry, centre);
            auto record = buildRowRecord(entry, centre, top, bottom);
            if (entry == focus)
                focusRecord = record.get();
            // Remembers where the row of the pending insertion mark lies, with coordinates above
            // or left of the picture pulled in to 0, for paintInsertionMark later in the pass.
            if (m_markPending && entry == m_markTarget)
                m_markRow = RECT{0, std::max(record->highlightTop, 0), std::max(record->highlightRight, 0),
                                 std::max(record->highlightBottom - 1, 0)};
            m_output.entries.push_back(record);
        }
        // Known only once every visible row has its record, which is why texts are not painted in
        // the loop above.
        m_maxTextWidth = m_output.maxTextWidth();
        for (const auto& record : m_output.entries)
            if (columnsMode) {
                for (const auto& cell : record->cells)
                    paintCell(dc, *record, *cell, cellState);
                if (m_settings.gridLines) {
                    Selected pen(dc, m_gridPen);
                    ::MoveToEx(dc, -m_scrollX, record->rowBottom, nullptr);
                    ::LineTo(dc, m_columns.columnsWidth() - m_scrollX - 1, record->rowBottom);
                }
            } else
                paintRow(dc, *record, m_maxTextWidth);
        // Font and text colour go back to the pass's base state before the marks are drawn.
        cellState.restore();
        paintInsertionMark(dc);
        paintFocus(dc, focusRecord, m_maxTextWidth);
        // The exact rectangle is stored because the focus mark is an inversion: paintChangedCells
        // removes it later by drawing the same rectangle again.
        m_lastPass.focusDrawn = focusRect(focusRecord, m_maxTextWidth, m_lastPass.focusRect);
    } else
        paintInsertionMark(dc);
    // The band is kept in content coordinates. With a scroll of 50, a left edge of 120 is drawn at
    // 70; the added 1 turns the inclusive right and bottom edges into the exclusive ones
    // DrawFocusRect expects.
    if (m_bandActive) {
        RECT band{m_band.left - m_scrollX, m_band.top - m_firstVisibleLine * m_lineHeight, m_band.right - m_scrollX + 1,
                  m_band.bottom - m_firstVisibleLine * m_lineHeight + 1};
        ::DrawFocusRect(dc, &band);
    }
    ::BitBlt(image, m_leftSpaceWidth, m_headerHeight, width, height, dc, 0, 0, SRCCOPY);
    // What follows is a snapshot of the conditions under which this picture was painted.
    // paintChangedCells compares it with the current state and refuses to patch the picture if
    // something differs.
    m_lastPass.valid = columnsMode && !m_model.isEmpty() && !m_bandActive;
    m_lastPass.firstVisibleLine = m_firstVisibleLine;
    m_lastPass.scrollX = m_scrollX;
    m_lastPass.width = width;
    m_lastPass.height = height;
    m_lastPass.focus = focus;
    m_lastPass.focusColumn = m_host.focusColumn();
    HWND window = m_host.windowHandle();
    ::InvalidateRect(window, nullptr, FALSE);
    // Copies the image straight to the window, ahead of the paint message that the invalidation
    // above will bring.
    if (request.present) {
        HDC screen = ::GetDC(window);
        ::BitBlt(screen, 0, 0, m_rowImage->width(), m_rowImage->height(), image, 0, 0, SRCCOPY);
        ::ReleaseDC(window, screen);
    }
    m_painting = false;
}

// The last pixel column that decorations may touch, counted inclusively; it is the same for all
// entries.
int TreeCtrlViewPort::decorationLimit(const Entry*) const { return cellsWidth() - 1; }

// Lays pieces of a prepared dot pattern end to end; y2 is included. The source column is chosen by
// the parity of x + y, so pieces starting at different places keep to one dot grid.
void TreeCtrlViewPort::paintVerticalDots(HDC dc, int x, int y1, int y2)
{
    HDC pattern = TreeCtrlGDIObjectsCash::instance()
                      .getLines(m_lineHeight, true, m_settings.active, m_background)->m_hDC;
    for (int y = y1; y <= y2; y += m_lineHeight) {
        // The last piece is shortened. With a line height of 20, y1 = 0 and y2 = 49 the pieces are
        // 20, 20 and 10 long. In the parity below, adding 2 before the second modulo handles
        // negative coordinates: -3 % 2 is -1, which becomes 1.
        int length = std::min(m_lineHeight, y2 - y + 1);
        ::BitBlt(dc, x, y, 1, length, pattern, ((x + y) % 2 + 2) % 2, 0, SRCCOPY);
    }
}

void TreeCtrlViewPort::paintHorizontalDots(HDC dc, int x1, int x2, int y)
{
    // Clipped to the right edge of the cells; a line that starts beyond it draws nothing.
    x2 = std::min(x2, decorationLimit(nullptr));
    HDC pattern = TreeCtrlGDIObjectsCash::instance()
                      .getLines(m_lineHeight, false, m_settings.active, m_background)->m_hDC;
    for (int x = x1; x <= x2; x += m_lineHeight) {
        int length = std::min(m_lineHeight, x2 - x + 1);
        ::BitBlt(dc, x, y, length, 1, pattern, 0, ((x + y) % 2 + 2) % 2, SRCCOPY);
    }
}

// Draws the part of the tree's dotted lines that crosses this row: its own branch, the stub down
// to its children, the lines of ancestors passing through, and the horizontal arm to the image.
void TreeCtrlViewPort::paintConnectors(HDC dc, Entry* entry, int top, int bottom, int centre)
{
    Geometry::IndentSettings settings = indentSettings();
    auto plusX = [&](int level) { return Geometry::treeIndent(settings, level).plusCentre - m_scrollX; };
    int level = static_cast<int>(entry->getDepth());
    int mode = m_settings.treeLinesMode;
    bool last = followingSibling(entry) == nullptr;
    if (level > 0)
        paintVerticalDots(dc, plusX(level), top, last ? centre : bottom);
    else if (mode == 2)
        paintVerticalDots(dc, plusX(0), entryFirstLine(entry) == 0 ? centre : top, last ? centre : bottom + 1);
    // The stub is as long as the whole entry, so from the centre of its first line it reaches the
    // centre of the first line of the row below. For 2 lines of 20 and a centre of 30 it runs from
    // 30 to 70.
    if (entry->hasChildren() && centre <= m_cellsRect.bottom - m_cellsRect.top) {
        int x = plusX(level + 1);
        if (x <= decorationLimit(entry))
            paintVerticalDots(dc, x, centre, centre + entryLineCount(entry) * m_lineHeight);
    }
    for (Entry* ancestor = entry->getParent(); ancestor; ancestor = ancestor->getParent()) {
        int ancestorLevel = static_cast<int>(ancestor->getDepth());
        // An ancestor without a following sibling has already ended its branch, so no line passes
        // through here. For an entry of depth 2 whose parent has a following sibling, a line is
        // drawn at level 1; level 0 joins in mode 2 only.
        if (followingSibling(ancestor) && (ancestorLevel > 0 || mode == 2))
            paintVerticalDots(dc, plusX(ancestorLevel), top, bottom);
    }
    Geometry::TreeIndent indent = Geometry::treeIndent(settings, level);
    // Outside mode 2 the top level has no plus box, so its arm starts at the check box position.
    int from = (level == 0 && mode != 2) ? indent.checkLeft : indent.plusCentre;
    paintHorizontalDots(dc, from - m_scrollX, indent.imageLeft - m_scrollX, centre);
}

// Draws plus box, check box and image centred on the entry's first line, however many lines it
// has. The cut-off at the right edge is done by shortening the copied width.
void TreeCtrlViewPort::paintDecorations(HDC dc, Entry* entry, int centre)
{
    TreeCtrlGDIObjectsCash& cache = TreeCtrlGDIObjectsCash::instance();
    Geometry::TreeIndent indent = indentOf(entry);
    int limit = decorationLimit(entry);
    int mode = m_settings.treeLinesMode;
    // The limit is inclusive, hence the 1: with a limit of 99, a box 9 wide at 95 keeps 5 pixels,
    // 95 to 99.
    auto clippedWidth = [limit](int left, int width) { return std::min(width, limit - left + 1); };
    // An entry whose child count is above zero gets a box even when hasChildren says no; that
    // answer selects the other of the two box pictures.
    if (mode != 0 && (entry->getDepth() > 0 || mode == 2) && (entry->hasChildren() || entryChildCount(entry) > 0)) {
        int left = indent.plusCentre - m_plusBoxSize / 2 - m_scrollX;
        HDC box = cache.getPlusBox(m_plusBoxSize, !entry->hasChildren())->m_hDC;
        ::BitBlt(dc, left, centre - m_plusBoxSize / 2, clippedWidth(left, m_plusBoxSize), m_plusBoxSize, box, 0, 0,
                 SRCCOPY);
    }
    if (m_settings.showCheckBoxes && entryHasCheckBox(entry)) {
        int left = indent.checkLeft - m_scrollX;
        HDC box = cache.getCheckBox(m_checkBoxSize, entryChecked(entry), entryGrayed(entry))->m_hDC;
        int side = m_checkBoxSize - 1;
        ::BitBlt(dc, left, centre - m_checkBoxSize / 2, clippedWidth(left, side), side, box, 0, 0, SRCCOPY);
    }
    if (m_settings.showImages && m_images) {
        int slotLeft = indent.imageLeft - m_scrollX, slotTop = centre - m_imageSlotHeight / 2;
        // Fits one dimension of the image into its slot. A larger image is cropped evenly: 32 in a
        // slot of 16 copies 16 pixels from offset 8. A smaller one is centred: 16 in a slot of 20
        // starts 2 pixels in and is copied whole.
        auto place = [](int image, int slot, int start, int& at, int& size, int& offset) {
            if (image > slot) {
                at = start;
                size = slot;
                offset = (image - slot) / 2;
            } else {
                at = start + (slot - image) / 2;
                size = image;
                offset = 0;
            }
        };
        int x = 0, y = 0, width = 0, height = 0, sourceX = 0, sourceY = 0;
        place(m_imageWidth, m_imageSlotWidth, slotLeft, x, width, sourceX);
        place(m_imageHeight, m_imageSlotHeight, slotTop, y, height, sourceY);
        // The right edge is applied after centring, and an image lying wholly beyond it is not
        // drawn.
        width = clippedWidth(x, width);
        if (width > 0)
            m_imageStamps.draw(m_images, entryImageIndex(entry), dc, x, y, width, height, sourceX, sourceY);
    }
}

// Works out where the texts and highlights of one row go, without drawing. The record holds a cell
// per column and each cell its lines on screen; paintCell, paintRow and focusRect read positions
// from it. It is also called by paintChangedCells to refresh a row that is already on the picture.
ztk::auto_ptr<EntryOutputData> TreeCtrlViewPort::buildRowRecord(Entry* entry, int centre, int top, int bottom)
{
    ztk::auto_ptr<EntryOutputData> record(new EntryOutputData(centre, top, bottom));
    record->entry = entry;
    record->rowSelected = m_model.isEntrySelected(entry) && m_settings.selectionVisible;
    std::copy(std::begin(m_defaultColours), std::end(m_defaultColours), record->colors);
    Geometry::TreeIndent indent = indentOf(entry);
    record->textLeft = indent.textLeft;
    bool columnsMode = m_columns.columnsMode();
    int areaHeight = m_cellsRect.bottom - m_cellsRect.top;
    // True for a top-level entry with nothing in front of its text: no image, check box or plus
    // box.
    bool bare = entry->getDepth() == 0 && !m_settings.showImages && !m_settings.showCheckBoxes &&
                m_settings.treeLinesMode != 2;
    bool coloursTaken = false;
    bool first = true;
    int cells = rowCellCount(entry);
    for (int column = 0; column < cells; ++column) {
        auto index = static_cast<unsigned long>(column);
        bool widget = entry->isControlCell(index);
        // The row's colours come from its first cell that is not a widget, since one set has to
        // serve the whole row when paintRow draws it.
        if (!widget && !coloursTaken) {
            for (int kind = 0; kind < ColorKindCount; ++kind)
                record->colors[kind] = entry->getCellColor(static_cast<unsigned long>(kind), index);
            coloursTaken = true;
        }
        // In columns mode cells are selected one by one; otherwise the cell follows the row.
        bool cellSelected = columnsMode ? m_model.isCellSelected(entry, index) && m_settings.selectionVisible
                                        : record->rowSelected;
        ztk::auto_ptr<CellOutputData> cell(new CellOutputData(column, cellSelected));
        int spanLeft, spanRight;
        if (columnsMode) {
            int left = m_columns.columnLeft(column);
            // A whole-row entry may spread its text up to the end of the last column.
            int rightColumn = entry->isWholeRow() ? m_columns.count() - 1 : column;
            spanLeft = left + (column == 0 ? indent.textLeft : entry->getCellIndent(index));
            spanRight = m_columns.columnSpan(rightColumn).second - 3;
        } else {
            spanLeft = indent.textLeft;
            // The span is in content coordinates like the indent, so the scroll offset is added
            // here and taken off again when the line's output is stored.
            spanRight = m_scrollX + cellsWidth() - 1 - 3;
        }
        int lines = widget || !m_settings.multiLineRows ? 1 : static_cast<int>(entry->getLineCount(index));
        for (int line = 0; line < lines; ++line) {
            if (centre + line * m_lineHeight + m_lineHeight / 2 + 1 < 0)
                continue;
            if (centre + line * m_lineHeight - m_lineHeight / 2 > areaHeight)
                break;
            ztk::auto_ptr<SubitemSubstringOutputData> output(new SubitemSubstringOutputData(column, line));
            int width = 0;
            if (widget)
                width = entry->getContentWidth(index);
            else {
                ClipOutput clip;
                entry->computeClipOutput(index, static_cast<unsigned long>(line), clip);
                output->storeFragments(clip);
                for (const TextFragment& fragment : clip.fragments)
                    if (fragment.visible)
                        width += fragment.widthPx;
            }
            auto [left, right] = Geometry::alignInSpan(entry->getAlignment(index), width, spanLeft, spanRight);
            // Outside columns mode the text is not bounded by a column, so the right edge follows
            // the full text even past the window; highlightRight then reflects the true width.
            if (!columnsMode)
                right = std::max(right, left + width);
            output->left = left - m_scrollX + (bare && column == 0 ? 1 : 0) - (column > 0 ? 2 : 0);
            output->right = right - m_scrollX;
            int highlightTop = centre - m_lineHeight / 2;
            int highlightBottom = highlightTop + (line + 1) * m_lineHeight + (m_settings.gridLines ? 0 : 1) - 2;
            // The first line output in the row, whatever its cell, sets the rectangle; later ones
            // extend it. Empty lines add height but must not stretch it sideways.
            if (first) {
                record->highlightTop = highlightTop;
                record->highlightBottom = highlightBottom;
                record->highlightLeft = output->left;
                record->highlightRight = output->right;
                first = false;
            } else {
                record->highlightBottom = std::max(record->highlightBottom, highlightBottom);
                if (width > 0) {
                    record->highlightLeft = std::min(record->highlightLeft, output->left);
                    record->highlightRight = std::max(record->highlightRight, output->right);
                }
            }
            cell->lines.push_back(output);
        }
        // Added even when no line of it is in view, so that a cell's position in the record equals
        // its column; paintChangedCells indexes by column.
        record->cells.push_back(cell);
    }
    return record;
}

// Where a cell's background may begin. In the tree column it starts 2 pixels after the image slot,
// because the decorations are already painted by then and a fill from the column's edge would wipe
// them out. A whole-row entry is treated like the tree column.
int TreeCtrlViewPort::cellBackgroundLeft(Entry* entry, int column) const
{
    if (column > 0 && !entry->isWholeRow())
        return m_columns.columnLeft(column) - m_scrollX;
    bool bare = entry->getDepth() == 0 && !m_settings.showImages && !m_settings.showCheckBoxes &&
                m_settings.treeLinesMode != 2;
    if (bare)
        return 0;
    return indentOf(entry).imageLeft + (m_settings.showImages ? m_imageSlotWidth : 0) - m_scrollX + 2;
}

// One past the cell's last pixel, in picture coordinates; a whole-row entry ends with the last
// column.
int TreeCtrlViewPort::cellRightEdge(Entry* entry, int column) const
{
    int rightColumn = entry->isWholeRow() ? m_columns.count() - 1 : column;
    return m_columns.columnSpan(rightColumn).second - m_scrollX;
}

HGDIOBJ TreeCtrlViewPort::passFont(bool bold, bool italic)
{
    // Four slots: 0 plain, 1 bold, 2 italic, 3 both. An empty slot is filled from the shared cache
    // on first use, and both kinds of pass empty the slots before they start.
    HGDIOBJ& font = m_passFonts[(bold ? 1 : 0) + (italic ? 2 : 0)];
    if (!font)
        font = TreeCtrlGDIObjectsCash::instance().getFont(*m_font, bold, italic)->m_hObject;
    return font;
}

// Paints one cell in columns mode: a widget draws itself, a text cell gets background, font,
// colour and lines. The state object carries font and colour from cell to cell, so its owner has
// to restore it at the end of the cells.
void TreeCtrlViewPort::paintCell(HDC dc, const EntryOutputData& record, const CellOutputData& cell,
                                 CellDrawState& state)
{
    Entry* entry = record.entry;
    auto index = static_cast<unsigned long>(cell.column);
    bool active = m_settings.active;
    int mode = m_settings.rowExtentMode;
    bool grid = m_settings.gridLines;
    int left = cellBackgroundLeft(entry, cell.column);
    int right = cellRightEdge(entry, cell.column);
    if (entry->isControlCell(index)) {
        // A widget finds the DC as the pass set it up.
        state.restore();
        CRect rect(left, record.rowTop, right + 1, record.rowBottom + (grid ? 0 : 1));
        // The same offset at which the cells' picture is copied into the row image, so the widget
        // can relate its rectangle to the window.
        CSize offset(m_leftSpaceWidth, m_headerHeight);
        CDC target;
        target.Attach(dc);
        entry->drawControl(&target, &rect, index, &offset);
        // The DC belongs to the cells' picture. Without Detach, the CDC destructor would delete
        // it.
        target.Detach();
        return;
    }
    // Mode 5 leaves the cells uncoloured and mode 3 colours the first column alone. Uncoloured
    // cells take the base text colour and show the pass's background.
    bool colours = !(mode == 5 || (mode == 3 && cell.column > 0));
    COLORREF text = state.baseText();
    if (colours) {
        int textKind = cell.selected ? (active ? SelTextColor : InactiveSelTextColor) : TextColor;
        int backKind = cell.selected ? (active ? SelBackColor : InactiveSelBackColor) : BackColor;
        text = entry->getCellColor(static_cast<unsigned long>(textKind), index);
        // With grid lines the fill stops one pixel short on the right and below. For right = 100
        // and rowBottom = 39 it covers x up to 98 and y up to 38, leaving the lines at 99 and 39
        // intact; without grid lines those pixels are filled too.
        fill(dc, left, record.rowTop, right - 2 + (grid ? 0 : 1) + 1, record.rowBottom - (grid ? 1 : 0) + 1,
             entry->getCellColor(static_cast<unsigned long>(backKind), index));
    }
    bool bold = false, italic = false;
    entry->getFontStyle(index, bold, italic);
    state.use(passFont(bold, italic), text);
    paintCellLines(dc, record, cell);
    if (entry->hasCornerMark(index)) {
        int side = m_lineHeight / 3, top = record.rowTop;
        int cut = std::max(right - side, left);
        POINT corner[4] = {{right, top}, {cut, top}, {cut, top + (side - (right - cut))}, {right, top + side}};
        Selected pen(dc, m_markerPen);
        Selected brush(dc, m_markerBrush);
        ::Polygon(dc, corner, cut == right - side ? 3 : 4);
    }
}

// Draws with the font and text colour the caller has set on the DC; used for both columns and
// whole rows.
void TreeCtrlViewPort::paintCellLines(HDC dc, const EntryOutputData& record, const CellOutputData& cell)
{
    for (const auto& line : cell.lines) {
        int y = line->line * m_lineHeight + record.centreY - m_fontHeight / 2 - 1;
        int x = line->left;
        for (const StoredTextFragment& fragment : line->fragments) {
            // Stops at the first hidden fragment; what follows it on the line is not drawn either.
            if (!fragment.visible)
                break;
            m_uniscribe.drawGlyphRange(dc, x + fragment.offsetX, y, fragment.chars.data(),
                                       static_cast<int>(fragment.chars.size()), fragment.firstGlyph,
                                       fragment.lastGlyph);
            // Only the width moves the pen position on; offsetX shifts the fragment itself and
            // does not add up.
            x += fragment.widthPx;
        }
    }
}

// Draws on the last pixel column of each column, which the cell fills leave free. LineTo omits its
// end point, hence bottom + 1.
void TreeCtrlViewPort::paintVerticalGrid(HDC dc, int bottom)
{
    Selected pen(dc, m_gridPen);
    for (int column = 0; column < m_columns.count(); ++column) {
        int x = m_columns.columnSpan(column).second - 1 - m_scrollX;
        ::MoveToEx(dc, x, -1, nullptr);
        ::LineTo(dc, x, bottom + 1);
    }
}

void TreeCtrlViewPort::eraseGridAcross(HDC dc, int top, int bottom)
{
    Selected pen(dc, m_backPen);
    // The border of the last column is left standing, as it closes the entry on the right.
    for (int column = 0; column + 1 < m_columns.count(); ++column) {
        int x = m_columns.columnSpan(column).second - 1 - m_scrollX;
        ::MoveToEx(dc, x, top, nullptr);
        ::LineTo(dc, x, bottom + 1);
    }
}

// Draws the strip beside the rows into the row image. The controller is offered the visible
// entries with their top positions if it says it draws the strip; otherwise the strip is plain
// light grey.
void TreeCtrlViewPort::paintLeftStrip(HDC image)
{
    if (!m_columns.columnsMode() || !m_settings.showLeftSpace || m_leftSpaceWidth <= 0)
        return;
    int height = std::max<int>((m_clientRect.bottom - m_clientRect.top) - m_headerHeight, 1);
    MemoryPicture strip(m_leftSpaceWidth, height);
    HDC dc = strip.dc()->m_hDC;
    RECT all{0, 0, m_leftSpaceWidth, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    TreeCtrlController* controller = m_host.controller();
    Entry* first = m_model.isEmpty() ? nullptr : firstVisibleEntry();
    if (controller && first && controller->onExternalLeftCellsSpace()) {
        std::list<Object> rows;
        std::list<unsigned long> tops;
        Entry* last = lastVisibleEntry();
        for (Entry* walk = first; walk; walk = m_model.nextVisible(walk)) {
            rows.push_back(walk->getObject());
            tops.push_back(static_cast<unsigned long>((entryFirstLine(walk) - m_firstVisibleLine) * m_lineHeight));
            // The last visible entry has been added by this point, so it is part of the list.
            if (walk == last)
                break;
        }
        controller->onDrawLeftCellsSpace(strip.dc(), rows, tops);
    } else
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
    ::BitBlt(image, 0, m_headerHeight, m_leftSpaceWidth, height, dc, 0, 0, SRCCOPY);
}

// Paints a row outside columns mode, where the whole row is one block with a single cell. It
// relies on buildRowRecord having stored at least that cell.
void TreeCtrlViewPort::paintRow(HDC dc, const EntryOutputData& record, int)
{
    Entry* entry = record.entry;
    if (!entry)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
    bool selected = record.rowSelected;
    bool active = m_settings.active;
    int mode = m_settings.rowExtentMode;
    COLORREF text = record.colors[selected ? (active ? SelTextColor : InactiveSelTextColor) : TextColor];
    COLORREF back = record.colors[selected ? (active ? SelBackColor : InactiveSelBackColor) : BackColor];
    // In mode 5 neither background nor text colour is set. In the other modes rowExtentRight turns
    // the end of the text into the end of the fill, which is inclusive, hence the added 1.
    if (mode != 5) {
        int right = rowExtentRight(record.highlightRight);
        fill(dc, record.highlightLeft, record.highlightTop, right + 1, record.highlightBottom + 1, back);
    }
    const CellOutputData& cell = *record.cells.front();
    if (entry->isControlCell(0)) {
        CRect rect(record.highlightLeft, record.rowTop, cellsWidth(), record.rowBottom + (m_settings.gridLines ? 0 : 1));
        CSize offset(m_leftSpaceWidth, m_headerHeight);
        CDC target;
        target.Attach(dc);
        entry->drawControl(&target, &rect, 0, &offset);
        target.Detach();
    } else {
        bool bold = false, italic = false;
        entry->getFontStyle(0, bold, italic);
        Selected font(dc, TreeCtrlGDIObjectsCash::instance().getFont(*m_font, bold, italic)->m_hObject);
        COLORREF previousText = ::GetTextColor(dc);
        if (mode != 5)
            ::SetTextColor(dc, text);
        paintCellLines(dc, record, cell);
        if (entry->hasCornerMark(0)) {
            int right = cellsWidth() - 1, top = record.rowTop, side = m_lineHeight / 3;
            // A right-angled triangle in the upper right corner of the view. With a line height of
            // 20 its sides are 6 pixels long.
            POINT corner[3] = {{right, top}, {right - side, top}, {right, top + side}};
            Selected pen(dc, m_markerPen);
            Selected brush(dc, m_markerBrush);
            ::Polygon(dc, corner, 3);
        }
        ::SetTextColor(dc, previousText);
    }
    if (m_settings.gridLines) {
        Selected pen(dc, m_gridPen);
        auto [left, right] = cellHorizontalRange(0);
        ::MoveToEx(dc, left, record.rowBottom, nullptr);
        ::LineTo(dc, right, record.rowBottom);
    }
}

// Computes the focus rectangle and reports whether there is one: not without a focus row on
// screen, with the selection hidden, in an inactive control or during editing. When it returns
// false, rect is left untouched.
bool TreeCtrlViewPort::focusRect(const EntryOutputData* focus, int maxTextWidth, RECT& rect)
{
    if (!focus || !m_settings.selectionVisible || !m_settings.active || m_host.isEditing())
        return false;
    if (m_columns.columnsMode()) {
        // The host's focus column may lie outside the columns; -1, for example, becomes 0. A
        // whole-row entry is always marked from its first column.
        int column = focus->entry->isWholeRow() ? 0 : std::clamp(m_host.focusColumn(), 0, m_columns.count() - 1);
        rect = RECT{cellBackgroundLeft(focus->entry, column), focus->highlightTop,
                    cellRightEdge(focus->entry, column) - (m_settings.gridLines ? 1 : 0), focus->highlightBottom + 1};
        return true;
    }
    int right;
    // Modes 0 and 4 extend to the window's edge, mode 2 to the widest text on screen so that all
    // rows end alike, and the rest to the row's own text.
    switch (m_settings.rowExtentMode) {
    case 0:
    case 4:
        right = cellsWidth();
        break;
    case 2:
        right = maxTextWidth + 4;
        break;
    default:
        right = focus->highlightRight + 4;
    }
    rect = RECT{focus->highlightLeft, focus->highlightTop, right, focus->highlightBottom + 1};
    return true;
}

// DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it.
void TreeCtrlViewPort::paintFocus(HDC dc, const EntryOutputData* focus, int maxTextWidth)
{
    RECT rect;
    if (focusRect(focus, maxTextWidth, rect))
        ::DrawFocusRect(dc, &rect);
}

// Redraws the asked-for cells on the picture of the last pass. A false result comes before
// anything is drawn or changed, so paintPass can go on with a whole pass.
bool TreeCtrlViewPort::paintChangedCells()
{
    // Only text cells right of the tree column, each filled over all it draws (no italic
    // overhang), on a picture nothing else changed since it was painted whole.
    const int mode = m_settings.rowExtentMode;
    const int width = std::max(cellsWidth(), 1);
    const int height = std::max<int>(m_cellsRect.bottom - m_cellsRect.top, 1);
    // Size, scroll position and focus must be those of the last whole pass, or the kept pixels
    // would not match. Modes 3 and 5 are refused because they leave cells right of the tree column
    // unfilled, and new text would land on the old.
    if (!m_lastPass.valid || !m_columns.columnsMode() || mode == 5 || mode == 3 || m_bandActive || m_markPending ||
        m_markDrawn || !m_cellsPicture || m_cellsPicture->width() != width || m_cellsPicture->height() != height ||
        m_lastPass.width != width || m_lastPass.height != height || m_lastPass.firstVisibleLine != m_firstVisibleLine ||
        m_lastPass.scrollX != m_scrollX || m_lastPass.focus != m_host.focusEntry() ||
        m_lastPass.focusColumn != m_host.focusColumn())
        return false;
    // Points at the slot in m_output.entries rather than at the record, so that a rebuilt record
    // takes the old one's place there.
    struct Painted {
        ztk::auto_ptr<EntryOutputData>* record;
        int column;
    };
    std::vector<Painted> cells;
    for (const auto& [entry, column] : m_changedCells) {
        // One unsuitable cell sends the whole batch to the full pass.
        if (column <= 0 || column >= m_columns.count() || entry->isWholeRow() ||
            column >= static_cast<int>(entry->getCellCount()) || entry->isControlCell(static_cast<unsigned long>(column)))
            return false;
        bool bold = false, italic = false;
        entry->getFontStyle(static_cast<unsigned long>(column), bold, italic);
        if (italic)
            return false;
        auto found = std::find_if(m_output.entries.begin(), m_output.entries.end(),
                                  [entry = entry](const ztk::auto_ptr<EntryOutputData>& record) { return record->entry == entry; });
        // A row the last pass did not reach is not on screen.
        if (found == m_output.entries.end())
            continue;
        // A cell asked for several times between two passes is painted once.
        if (std::none_of(cells.begin(), cells.end(),
                         [&](const Painted& cell) { return cell.record == &*found && cell.column == column; }))
            cells.push_back(Painted{&*found, column});
    }
    m_painting = true;
    ++m_passes;
    ++m_cellPasses;
    HDC dc = m_cellsPicture->dc()->m_hDC;
    std::fill(std::begin(m_passFonts), std::end(m_passFonts), nullptr);
    std::vector<RECT> painted;
    {
        CellDrawState cellState(dc, passFont(false, false));
        // Copied because focusRect overwrites the stored rectangle further down, while the old
        // area still has to be brought to the row image.
        const RECT oldFocus = m_lastPass.focusRect;
        // Any changed cell in the focus row counts, not just the focused one, as rebuilding the
        // record can also move the row's highlight edges.
        const bool focusCovered = m_lastPass.focusDrawn &&
                                  std::any_of(cells.begin(), cells.end(), [&](const Painted& cell) {
                                      return (*cell.record)->entry == m_lastPass.focus;
                                  });
        // The focus mark inverts what is under it: taken off before its row's cells are painted,
        // drawn again on them after.
        if (focusCovered)
            ::DrawFocusRect(dc, &oldFocus);
        const bool grid = m_settings.gridLines;
        for (const Painted& cell : cells) {
            ztk::auto_ptr<EntryOutputData>& record = *cell.record;
            Entry* entry = record->entry;
            if (!(record->cells.size() > static_cast<size_t>(cell.column)))
                continue;
            // Texts, colours and selection are taken anew, but the row keeps its centre, top and
            // bottom. A change in the number of lines therefore needs requestRepaint with a
            // recount.
            record = buildRowRecord(entry, record->centreY, record->rowTop, record->rowBottom);
            paintCell(dc, *record, *record->cells[static_cast<size_t>(cell.column)], cellState);
            // The same area that paintCell filled, so the copy below takes in the whole cell.
            painted.push_back(RECT{cellBackgroundLeft(entry, cell.column), record->rowTop,
                                   cellRightEdge(entry, cell.column) - 2 + (grid ? 0 : 1) + 1,
                                   record->rowBottom - (grid ? 1 : 0) + 1});
        }
        m_maxTextWidth = m_output.maxTextWidth();
        cellState.restore();
        if (focusCovered) {
            const EntryOutputData* focusRecord = nullptr;
            for (const auto& record : m_output.entries)
                if (record->entry == m_lastPass.focus)
                    focusRecord = record.get();
            m_lastPass.focusDrawn = focusRect(focusRecord, m_maxTextWidth, m_lastPass.focusRect);
            if (m_lastPass.focusDrawn)
                ::DrawFocusRect(dc, &m_lastPass.focusRect);
            // Both the old and the new rectangle are copied, since the mark may have been removed
            // in one place and drawn in another.
            painted.push_back(oldFocus);
            painted.push_back(m_lastPass.focusRect);
        }
    }
    // The row image holds the cells' picture as the passes left it: one copy of the span of all
    // painted cells brings it up to date (a copy and an invalidation a cell cost more than the cells).
    RECT span{width, height, 0, 0};
    // The span starts inverted and grows around the rectangles, each clipped to the picture. (100,
    // 20, 150, 39) and (200, 60, 260, 79) give (100, 20, 260, 79).
    for (const RECT& rect : painted) {
        span.left = std::min(span.left, std::max<LONG>(rect.left, 0));
        span.top = std::min(span.top, std::max<LONG>(rect.top, 0));
        span.right = std::max(span.right, std::min<LONG>(rect.right, width));
        span.bottom = std::max(span.bottom, std::min<LONG>(rect.bottom, height));
    }
    // With nothing painted the span is still inverted and the copy is skipped. Otherwise the
    // target is moved by the strip width and header height, as in the whole pass, and the same
    // shift turns the span into the window area to invalidate.
    if (span.right > span.left && span.bottom > span.top) {
        ::BitBlt(m_rowImage->dc()->m_hDC, m_leftSpaceWidth + span.left, m_headerHeight + span.top,
                 span.right - span.left, span.bottom - span.top, dc, span.left, span.top, SRCCOPY);
        ::OffsetRect(&span, m_leftSpaceWidth, m_headerHeight);
        ::InvalidateRect(m_host.windowHandle(), &span, FALSE);
    }
    m_painting = false;
    // Also reached when none of the cells is on screen: there is nothing to draw, and a whole pass
    // would add nothing.
    return true;
}

} // namespace Zfw::Ctrl
