// The cell tooltips of the tree-list: which kind applies under the cursor, when it shows, where
// it stands, how big it is and how it is painted over the tracked tooltip window.
#include "zfw/ctrl/TreeCtrlViewPort.h"

#include <CodePageText.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SelectedObject.h"
#include "zfw/common/TrackedToolTip.h"
#include "zfw/ctrl/TCToolTip.h"
#include "zfw/ctrl/TreeCtrlGDIObjectsCash.h"

// The linker places this symbol at the base of the module holding this code, so its address serves
// as that module's HINSTANCE, in a DLL as well as in an executable.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Zfw::Ctrl {

namespace {

// Text given when the tool is registered. Both ways of showing a tip replace it with a single
// space first, because the visible content is painted by hand.
char g_defaultToolText[] = "It is default TT text";

// The text's lines, split at "\r\n", "\r" or "\n".
std::vector<std::wstring> textLines(const std::wstring& text)
{
    // Empty lines are kept: "a\r\n\r\nb" gives "a", "" and "b", and a trailing break adds an empty
    // last line. Empty text still gives one line, so a height computed from the count is at least
    // one row.
    std::vector<std::wstring> lines;
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            lines.push_back(line);
            line.clear();
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else
            line += c;
    }
    lines.push_back(line);
    return lines;
}

void fillRect(HDC dc, const RECT& rect, COLORREF colour)
{
    // ETO_OPAQUE with no characters fills the rectangle in the background colour, so no brush has
    // to be created and deleted.
    COLORREF previous = ::SetBkColor(dc, colour);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
}

std::string toAnsi(const std::wstring& text)
{
    return comsupp::toAnsi(text, comsupp::BestFit::refused);
}

int cursorHeight()
{
    // A reported height of 32 counts as 16; other values are used as they are. With 32,
    // tooltipBelowCursor starts 17 pixels below the hover point.
    int height = ::GetSystemMetrics(SM_CYCURSOR);
    return height == 32 ? 16 : height;
}

} // namespace

// ---- the tooltip window and its tool

void TreeCtrlViewPort::createTooltip()
{
    // Without a window, or when creation fails, m_tip stays empty and the other methods test for
    // that. The tool must be registered before hideTooltip runs, since parking the tip uses
    // m_tool.
    HWND window = m_host.windowHandle();
    if (!window)
        return;
    m_tip = std::make_unique<TCToolTip>();
    m_tip->owner = CWnd::FromHandle(window);
    if (!m_tip->Create(m_tip->owner, WS_POPUP | WS_CHILD | WS_VSCROLL | TTS_ALWAYSTIP)) {
        m_tip.reset();
        return;
    }
    Common::TrackedToolTip::addTool(m_tip->GetSafeHwnd(), window, reinterpret_cast<HINSTANCE>(&__ImageBase),
                                    g_defaultToolText, m_tool);
    hideTooltip();
}

// The hidden flag decides here, not the window's own visibility, so each path that shows or parks
// the tip has to update it through setHidden.
bool TreeCtrlViewPort::isTooltipShown() const { return m_tip && !m_tip->hidden; }

void TreeCtrlViewPort::setHidden(bool hidden)
{
    if (m_tip)
        m_tip->hidden = hidden;
}

void TreeCtrlViewPort::moveTooltip(int x, int y)
{
    if (m_tip)
        Common::TrackedToolTip::moveTo(m_tip->GetSafeHwnd(), m_tool, x, y);
}

// Tests the strip at the tip's right edge, one pixel wider than a vertical scroll bar. With a
// right edge of 200 and a bar of 17, x from 182 to 199 passes.
bool TreeCtrlViewPort::isCursorOnTooltipScrollBar() const
{
    if (!isTooltipShown())
        return false;
    POINT cursor{};
    RECT rect{};
    ::GetCursorPos(&cursor);
    ::GetWindowRect(m_tip->GetSafeHwnd(), &rect);
    return ::PtInRect(&rect, cursor) && rect.right - cursor.x - 1 < ::GetSystemMetrics(SM_CXVSCROLL) + 1;
}

void TreeCtrlViewPort::resetTooltipParams()
{
    // Runs before the controller is asked about a new cell, so whatever the controller leaves
    // alone keeps the tip window's colours and the list's regular font.
    m_tipParams = ToolTipTextParams{};
    if (m_tip) {
        HWND tip = m_tip->GetSafeHwnd();
        m_tipParams.textColor = static_cast<COLORREF>(::SendMessageA(tip, TTM_GETTIPTEXTCOLOR, 0, 0));
        m_tipParams.backColor = static_cast<COLORREF>(::SendMessageA(tip, TTM_GETTIPBKCOLOR, 0, 0));
    }
    if (m_font)
        m_tipParams.font = TreeCtrlGDIObjectsCash::instance().getFont(*m_font, false, false);
}

RECT TreeCtrlViewPort::measureTooltipText(const string& text, HDC dc)
{
    // The result has inclusive edges: a widest piece of 100 pixels gives right = 99. The text must
    // be measured with its font already selected into dc. drawTextTooltip uses only the width and
    // takes its height from the line count.
    std::wstring wide = text.convertToWide();
    int widest = 0, height = 0;
    size_t start = 0;
    auto measure = [&](size_t end) {
        std::string ansi = toAnsi(wide.substr(start, end - start));
        // Empty text is measured as a space, so it still has a line's height.
        if (ansi.empty())
            ansi = " ";
        SIZE size{};
        ::GetTextExtentPoint32A(dc, ansi.c_str(), static_cast<int>(ansi.size()), &size);
        widest = std::max<int>(widest, size.cx);
        height += size.cy;
        start = end;
    };
    for (size_t i = 0; i < wide.size(); ++i)
        if (wide[i] == L'\r' || wide[i] == L'\n')
            measure(i + 1);
    // Measures what follows the last break, or empty text once. Text that ends in a break has
    // nothing left to measure here.
    if (start < wide.size() || wide.empty())
        measure(wide.size());
    return RECT{0, 0, widest - 1, height - 1};
}

// ---- hover, waits and the timer

void TreeCtrlViewPort::setTooltipDelays(int ownerDrawn, int text, int inPlace)
{
    // Delays are in milliseconds, as they are compared with GetTickCount differences; 0 shows the
    // tip without waiting for the timer.
    m_tipState.delays[CellToolTipState::OwnerDrawn] = ownerDrawn;
    m_tipState.delays[CellToolTipState::Text] = text;
    m_tipState.delays[CellToolTipState::InPlace] = inPlace;
}

void TreeCtrlViewPort::getTooltipDelays(int& ownerDrawn, int& text, int& inPlace) const
{
    ownerDrawn = m_tipState.delays[CellToolTipState::OwnerDrawn];
    text = m_tipState.delays[CellToolTipState::Text];
    inPlace = m_tipState.delays[CellToolTipState::InPlace];
}

void TreeCtrlViewPort::hideTooltip()
{
    // Besides cancelling the waits, this forgets the entry and column. The next evaluateHover
    // therefore sees a new cell, even under an unmoved cursor, and asks the controller again. The
    // state is reset even when there is no tip window.
    std::fill(std::begin(m_tipState.pending), std::end(m_tipState.pending), false);
    m_tipState.inPlaceShown = false;
    m_tipState.entry = nullptr;
    m_tipState.column = -1;
    if (m_tip)
        Common::TrackedToolTip::park(m_tip->GetSafeHwnd(), m_tool);
    setHidden(true);
}

bool TreeCtrlViewPort::onMarkerTriangle(Entry* entry, int column, POINT client)
{
    // The mark is a right triangle in the cell's upper right corner, a third of a line high. With
    // a line height of 15, right = 99 and top = 0, side is 5 and x runs from 94 to 99: (97, 2) is
    // inside because 3 >= 2, (95, 3) is outside because 1 < 3.
    auto index = static_cast<unsigned long>(column);
    if (entry->isControlCell(index) || !entry->hasCornerMark(index))
        return false;
    int side = m_lineHeight / 3;
    int right = m_columns.columnsMode() ? cellRightEdge(entry, column) : cellsWidth() - 1;
    int top = rowVerticalRange(entry).first - m_headerHeight;
    int x = client.x - m_leftSpaceWidth, y = client.y - m_headerHeight;
    return right - side <= x && x <= right && top <= y && y <= top + side && x - (right - side) >= y - top;
}

void TreeCtrlViewPort::evaluateHover()
{
    // Finds the cell under the cursor. A new target cancels the running waits, queries the
    // controller and starts the wait for one kind of tip; an unchanged target only keeps a shown
    // in-place tip aligned with its cell.
    HWND window = m_host.windowHandle();
    TreeCtrlController* controller = m_host.controller();
    if (!m_tip || !window || !controller)
        return;
    POINT client{};
    ::GetCursorPos(&client);
    ::ScreenToClient(window, &client);
    // Past the right or bottom edge the state is left as it is; tooltipTimerTick hides a shown tip
    // once the cursor is over a different window.
    if (client.x > m_clientRect.right || client.y > m_clientRect.bottom)
        return;
    m_tipState.columnCut = m_tipState.textCut = false;
    Entry* entry = hitTest(client).entry;
    if (!entry || client.y < m_headerHeight) {
        hideTooltip();
        return;
    }
    int column = 0;
    if (m_columns.columnsMode()) {
        column = hitCell(client).second;
        if (column < 0) {
            hideTooltip();
            return;
        }
        // A whole-row entry counts as one cell, so moving along it does not restart the wait.
        if (entry->isWholeRow())
            column = 0;
    } else {
        // Without columns only the entry's selectable extent reacts. That extent is in content
        // coordinates, hence the added scroll offset.
        auto [left, right] = selectableExtent(entry);
        int x = client.x - m_leftSpaceWidth + m_scrollX;
        if (x < left || x > right) {
            hideTooltip();
            return;
        }
    }
    // A whole-row entry is reported under the tree column's id, or under the first column's when
    // m_treeColumn is negative.
    int columnId = columnIdAt(entry->isWholeRow() ? std::max(m_treeColumn, 0) : column);
    bool description = onMarkerTriangle(entry, column, client);

    // The mark is part of the comparison: moving between a cell's corner triangle and the rest of
    // it counts as a change, because the two ask the controller for different texts.
    if (entry != m_tipState.entry || column != m_tipState.column || description != m_tipState.description) {
        m_tipState.inPlaceShown = false;
        std::fill(std::begin(m_tipState.pending), std::end(m_tipState.pending), false);
        resetTooltipParams();
        bool ownerDraw = false;
        if (description)
            controller->onGetToolTipDescription(entry->getObject(), static_cast<unsigned long>(columnId),
                                                m_tipParams.text);
        else
            controller->onGetToolTipText(entry->getObject(), static_cast<unsigned long>(columnId), ownerDraw,
                                         m_tipParams);
        // The tip is later placed from this first position in the cell, not from where the cursor
        // stands when the wait ends.
        m_tipState.hover = client;
        m_tipState.entry = entry;
        m_tipState.column = column;
        m_tipState.description = description;
        m_tipState.ownerSize = SIZE{m_tipParams.width, m_tipParams.height};
        // Owner drawing comes first, then text from the controller, then the cell's own text. A
        // mark whose description is empty still starts a wait; showTooltip then hides instead of
        // showing.
        if (ownerDraw)
            startTooltipWait(CellToolTipState::OwnerDrawn);
        else if (description || !m_tipParams.text.empty()) {
            m_tipState.cellTextMode = false;
            startTooltipWait(CellToolTipState::Text);
        } else {
            m_tipState.cellTextMode = true;
            auto index = static_cast<unsigned long>(column);
            if (m_columns.columnsMode()) {
                auto [left, right] = cellHorizontalRange(column);
                m_tipState.columnCut = left < 0 || right > cellsWidth();
            }
            m_tipState.textCut = !entry->isCellFullyVisible(index);
            // An in-place tip is needed when the column or its text is cut off, or when rows show
            // a single line and the text has two or more.
            bool fits = !m_tipState.columnCut && !m_tipState.textCut &&
                        (m_settings.multiLineRows || entry->getLineCount(index) < 2);
            // hideTooltip also clears the remembered entry, so a cell that needs no tip is
            // evaluated afresh on the next call.
            if (entry->isControlCell(index) || fits)
                hideTooltip();
            else
                startTooltipWait(CellToolTipState::InPlace);
        }
    } else if (m_tipState.inPlaceShown)
        followTooltipCell();

    m_tipState.description = description;
    if (isTooltipShown()) {
        POINT cursor{};
        RECT tip{};
        ::GetCursorPos(&cursor);
        ::GetWindowRect(m_tip->GetSafeHwnd(), &tip);
        if (::PtInRect(&tip, cursor) && tip.right - cursor.x <= ::GetSystemMetrics(SM_CXVSCROLL) + 1 && m_savedCursor)
            ::SetCursor(m_savedCursor);
    }
}

void TreeCtrlViewPort::startTooltipWait(int kind)
{
    // The flag must be set before the zero-delay call, since showTooltip clears it. With a delay,
    // tooltipTimerTick picks it up.
    m_tipState.pending[kind] = true;
    if (m_tipState.delays[kind] == 0)
        showTooltip(kind);
    else
        m_tipState.startTimes[kind] = ::GetTickCount();
}

void TreeCtrlViewPort::tooltipTimerTick()
{
    if (!m_tip)
        return;
    if (isTooltipShown()) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        // The tip itself counts as inside, because an in-place tip covers the very cell it belongs
        // to.
        HWND under = ::WindowFromPoint(cursor);
        if (under != m_host.windowHandle() && under != m_tip->GetSafeHwnd()) {
            hideTooltip();
            return;
        }
    }
    // Unsigned subtraction keeps the elapsed time right when GetTickCount wraps: a start of
    // 0xFFFFFF00 and a present value of 0x100 give 512. The comparison is strict, so a delay of
    // 500 needs at least 501 elapsed.
    DWORD now = ::GetTickCount();
    for (int kind : {CellToolTipState::OwnerDrawn, CellToolTipState::Text, CellToolTipState::InPlace})
        if (m_tipState.pending[kind] && static_cast<DWORD>(m_tipState.delays[kind]) < now - m_tipState.startTimes[kind])
            showTooltip(kind);
}

// ---- showing

POINT TreeCtrlViewPort::tooltipBelowCursor(Entry* entry) const
{
    // The tip goes below both the cursor and the row. A hover y of 100 with a cursor height of 16
    // gives 117; a row bottom of 120 raises that to 121. The client height then caps the value
    // before conversion to screen coordinates.
    POINT point{m_tipState.hover.x, m_tipState.hover.y + cursorHeight() + 1};
    int rowBottom = const_cast<TreeCtrlViewPort*>(this)->rowVerticalRange(entry).second;
    point.y = std::max<int>(point.y, rowBottom + 1);
    point.y = std::min<int>(point.y, m_clientRect.bottom - m_clientRect.top);
    ::ClientToScreen(m_host.windowHandle(), &point);
    return point;
}

POINT TreeCtrlViewPort::inPlacePosition(Entry* entry, int column)
{
    // Places the tip over the cell so that its text covers the cell's. In column 0 the text begins
    // after the indent and the image slot, so the tip starts there too.
    RECT cell = cellRect(entry, column);
    POINT point{};
    if (column != 0)
        point.x = cell.left - 1;
    else
        point.x = m_leftSpaceWidth + indentOf(entry).imageLeft + (m_settings.showImages ? m_imageSlotWidth : 0) -
                  m_scrollX + 2;
    // A row partly scrolled under the header must not pull the tip over the header, so the top
    // stops at the header's last pixel row.
    point.y = std::max<int>(cell.top - (m_settings.gridLines ? 1 : 0), m_headerHeight - 1);
    ::ClientToScreen(m_host.windowHandle(), &point);
    return point;
}

bool TreeCtrlViewPort::tooltipCellSelected(Entry* entry, int column) const
{
    // Decides which pair of colours the in-place tip uses; selection goes by cell only with
    // columns and selectionVisible, otherwise by entry.
    if (m_settings.selectionVisible && m_columns.columnsMode())
        return m_model.isCellSelected(entry, static_cast<unsigned long>(column));
    return m_model.isEntrySelected(entry);
}

void TreeCtrlViewPort::showTooltip(int kind)
{
    // The pending flag goes first, so the timer does not show the same tip again. The entry may be
    // null, since hideTooltip clears it.
    Entry* entry = m_tipState.entry;
    m_tipState.pending[kind] = false;
    if (!entry || !m_tip)
        return;
    HWND tip = m_tip->GetSafeHwnd();
    if (kind == CellToolTipState::OwnerDrawn) {
        POINT point = tooltipBelowCursor(entry);
        SIZE size = m_tipState.ownerSize;
        int shift = Geometry::monitorShift(point.x, point.x + size.cx - 1);
        moveTooltip(point.x, point.y);
        ::SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, size.cx);
        // A copy is changed, so m_tool keeps its registered text.
        TOOLINFOA tool = m_tool;
        tool.lpszText = const_cast<char*>(" ");
        ::SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
        ::SetWindowPos(tip, HWND_TOPMOST, point.x + shift, point.y, size.cx, size.cy, SWP_NOACTIVATE);
        ::SendMessageA(tip, WM_PAINT, 0, 0);
        // The control has handled WM_PAINT by now, so the controller's drawing lands on top of it.
        // Drawing earlier would be painted over.
        if (HDC dc = ::GetWindowDC(tip)) {
            int columnId = columnIdAt(entry->isWholeRow() ? std::max(m_treeColumn, 0) : m_tipState.column);
            m_host.controller()->onDrawToolTip(CDC::FromHandle(dc), entry->getObject(),
                                               static_cast<unsigned long>(columnId));
            ::ReleaseDC(tip, dc);
        }
        setHidden(false);
        return;
    }
    if (kind == CellToolTipState::Text) {
        if (m_tipParams.text.empty()) {
            hideTooltip();
            return;
        }
        drawTextTooltip(tooltipBelowCursor(entry));
        return;
    }
    if (cellText(entry, m_tipState.column).empty()) {
        hideTooltip();
        return;
    }
    drawTextTooltip(inPlacePosition(entry, m_tipState.column));
    m_tipState.inPlaceShown = true;
}

void TreeCtrlViewPort::followTooltipCell()
{
    // Called only while an in-place tip is shown for an unchanged cell. A changed selection means
    // other colours and a full redraw; otherwise moving the window is enough, for instance after
    // scrolling.
    Entry* entry = m_tipState.entry;
    int column = m_tipState.column;
    if (tooltipCellSelected(entry, column) != m_tipState.selectionSeen) {
        showTooltip(CellToolTipState::InPlace);
        return;
    }
    POINT point = inPlacePosition(entry, column);
    ::SetWindowPos(m_tip->GetSafeHwnd(), nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TreeCtrlViewPort::drawTextTooltip(POINT screen)
{
    // Serves both the controller's text and in-place cell text; cellTextMode tells them apart. The
    // entry and m_tip must be set, which showTooltip checks first.
    Entry* entry = m_tipState.entry;
    int column = m_tipState.column;
    auto index = static_cast<unsigned long>(column);
    HWND tip = m_tip->GetSafeHwnd();
    bool grid = m_settings.gridLines;
    moveTooltip(screen.x + 15, screen.y + 15);

    COLORREF text = 0, back = 0;
    HFONT font = nullptr;
    bool bold = false, italic = false;
    std::vector<std::wstring> lines;
    int margin = 5, width = 0, shift = 0;
    if (m_tipState.cellTextMode) {
        bool selected = tooltipCellSelected(entry, column);
        // Remembered so that followTooltipCell can tell when the colours are out of date.
        m_tipState.selectionSeen = selected;
        back = entry->getCellColor(selected ? SelBackColor : BackColor, index);
        text = entry->getCellColor(selected ? SelTextColor : TextColor, index);
        entry->getFontStyle(index, bold, italic);
        font = static_cast<HFONT>(TreeCtrlGDIObjectsCash::instance().getFont(*m_font, bold, italic)->m_hObject);
        margin = column == 0 ? 3 : 4;
        lines = textLines(cellText(entry, column).convertToWide());
        // Cut text gets the width of its widest line plus both margins: 120 with a margin of 4
        // gives 128. Otherwise the tip ends at the column's right edge, converted to screen
        // coordinates because screen.x is one.
        if (m_tipState.textCut) {
            int widest = 0;
            for (const auto& line : lines)
                widest = std::max(widest, textWidth(line.c_str(), static_cast<int>(line.size()), bold, italic));
            width = widest + 2 * margin;
        } else {
            POINT right{m_leftSpaceWidth + cellHorizontalRange(column).second + 1, 0};
            ::ClientToScreen(m_host.windowHandle(), &right);
            width = right.x - screen.x;
        }
    } else {
        text = m_tipParams.textColor;
        back = m_tipParams.backColor;
        CFont* base = m_tipParams.font ? m_tipParams.font
                                       : TreeCtrlGDIObjectsCash::instance().getFont(*m_font, false, false);
        // Bold and italic are applied to a copy of the font's description, so the shared cached
        // font stays unchanged.
        LOGFONTA description{};
        ::GetObjectA(base->m_hObject, sizeof(description), &description);
        if (m_tipParams.bold)
            description.lfWeight = FW_BOLD;
        if (m_tipParams.italic)
            description.lfItalic = TRUE;
        // An MFC font object holds one handle at a time, so the previous tip font has to be
        // deleted before a new one is created.
        m_tipFont.DeleteObject();
        m_tipFont.CreateFontIndirect(&description);
        font = static_cast<HFONT>(m_tipFont.m_hObject);
        lines = textLines(m_tipParams.text.convertToWide());
        HDC measure = ::GetDC(tip);
        HGDIOBJ previous = ::SelectObject(measure, font);
        width = measureTooltipText(m_tipParams.text, measure).right + 2 * margin;
        ::SelectObject(measure, previous);
        ::ReleaseDC(tip, measure);
        // Only controller text is shifted to suit the monitor; an in-place tip has to stay over
        // its cell.
        shift = Geometry::monitorShift(screen.x, screen.x + width - 1);
    }
    // Rows have the list's line height: three lines of 15 with grid lines make 46.
    int height = m_lineHeight * static_cast<int>(lines.size()) + (grid ? 1 : 0);

    ::SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, width);
    TOOLINFOA tool = m_tool;
    tool.lpszText = const_cast<char*>(" ");
    ::SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(tip, TTM_SETTIPBKCOLOR, back, 0);
    ::SendMessageA(tip, TTM_SETTIPTEXTCOLOR, text, 0);
    ::SetWindowPos(tip, HWND_TOPMOST, screen.x + shift, screen.y, width, height, SWP_NOACTIVATE);
    ::SendMessageA(tip, WM_PAINT, 0, 0);
    HDC dc = ::GetWindowDC(tip);
    if (!dc)
        return;
    // The first two pixel rows and columns stay as the window painted them.
    fillRect(dc, RECT{2, 2, width, height}, back);
    COLORREF previousText = ::SetTextColor(dc, text);
    int previousMode = ::SetBkMode(dc, TRANSPARENT);
    {
        // The inner block ends the font selection while the DC is still held.
        SelectedObject selectedFont(dc, font);
        int alignment = entry->getAlignment(index);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::wstring& line = lines[i];
            int y = static_cast<int>(i) * m_lineHeight + (grid ? 1 : 0) + 1;
            int x = margin;
            // Alignment matters only when the tip spans the cell; otherwise each line starts at
            // the margin. With width 100, margin 4 and a line of 50, centred text starts at 4 + 42
            // / 2 + 1 = 26, right-aligned at 47 and left-aligned at 5.
            if (m_tipState.cellTextMode && !m_tipState.textCut) {
                int lineWidth = textWidth(line.c_str(), static_cast<int>(line.size()), bold, italic);
                int room = (width - 4) - margin;
                if (alignment == 1)
                    x = margin + (room - lineWidth) / 2 + 1;
                else if (alignment == 2)
                    x = width - 4 - lineWidth + 1;
                else
                    x = margin + 1;
            }
            m_uniscribe.drawString(dc, x, y, 0, nullptr, line.c_str(), static_cast<int>(line.size()));
        }
    }
    ::SetBkMode(dc, previousMode);
    ::SetTextColor(dc, previousText);
    ::ReleaseDC(tip, dc);
    setHidden(false);
}

} // namespace Zfw::Ctrl
