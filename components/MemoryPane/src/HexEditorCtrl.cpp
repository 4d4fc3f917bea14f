/*
 * Shows a range of bytes from an attached data source as lines of address, hex digits and text,
 * and lets the user scroll, select, copy, drag and overwrite them. The caret, selection and open
 * edit are held as offsets from the range start, and are turned into addresses when the data
 * source is asked. Scrolling changes the first line or pixel offset and invalidates the window;
 * painting then tells the source which bytes are visible and draws them into an off-screen bitmap.
 * Bytes that have not arrived delay both the repaint and the vertical bar, under two one-shot
 * timers. Typing goes through a small edit state, so a byte awaiting its second digit can be held
 * back and stored when the caret leaves it.
 */
#include "HexEditorCtrl.h"

#include "ztk/win32/clipboard.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MemoryPane {

using layout::ByteView;
using layout::Key;
using layout::Spot;
using layout::kBytesPerLine;

namespace {

// Width of the horizontal scroll range in characters, added to the left margin. With 8-pixel
// characters it gives 624 pixels plus the margin.
constexpr int kScrollWidthChars = 78;

// The high bit of GetKeyState is set while the key is down; the low bit is only the toggle state
// and must be masked out.
bool shiftHeld()
{
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

// Returns 0 to 15, or -1 for a character that is no hex digit; 'b' gives 11. Callers must test for
// the negative value before using the result.
int hexDigit(UINT character)
{
    if (character >= '0' && character <= '9')
        return int(character - '0');
    if (character >= 'A' && character <= 'F')
        return int(character - 'A' + 10);
    if (character >= 'a' && character <= 'f')
        return int(character - 'a' + 10);
    return -1;
}

// A movable global block holding the bytes and a closing zero.
HGLOBAL textBlock(const std::string& text)
{
    // The caller owns the block until the clipboard or a data source takes it over. Zero bytes
    // inside the text are copied too, although a reader of CF_TEXT stops at the first one.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block)
        return nullptr;
    char* bytes = static_cast<char*>(GlobalLock(block));
    std::copy(text.begin(), text.end(), bytes);
    bytes[text.size()] = '\0';
    GlobalUnlock(block);
    return block;
}

// The id is obtained at run time, so the message map needs ON_REGISTERED_MESSAGE, which reads this
// variable, rather than a constant message entry.
const UINT kVerticalBarDue = ::RegisterWindowMessageW(L"HexEditorVerticalBarDue");

} // namespace

BEGIN_MESSAGE_MAP(HexEditorCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SYSCHAR()
    ON_WM_DEADCHAR()
    ON_WM_SYSDEADCHAR()
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_COMMAND(kCopyTextCommand, OnCopyText)
    ON_REGISTERED_MESSAGE(kVerticalBarDue, OnVerticalBarDue)
END_MESSAGE_MAP()

HexEditorCtrl::HexEditorCtrl()
{
    // One WORD for each of the 15 rows, because bitmap rows are padded to 16 bits; only the top
    // two bits of a row are used by the 2-pixel width.
    const WORD bits[15] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                           0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    m_caretShape.CreateBitmap(2, 15, 1, 1, bits);
}

HexEditorCtrl::~HexEditorCtrl()
{
    // The data source is not owned here, so it is only told to stop notifying this window, before
    // the window goes away.
    if (m_data)
        m_data->SetChangeNotification(nullptr);
    if (m_hWnd)
        DestroyWindow();
}

// Creates the window first, because the font is measured through its device context. Returns FALSE
// if the window cannot be made; the font and metrics are then left untouched.
BOOL HexEditorCtrl::Create(const RECT& rect, CWnd* parent)
{
    const LPCSTR windowClass = AfxRegisterWndClass(CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    if (!CreateEx(0, windowClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, rect,
                  parent, kHexEditorControlId))
        return FALSE;
    m_font.CreateFont(15, 8, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    TEXTMETRICA metrics{};
    dc.GetTextMetrics(&metrics);
    // Both metrics are kept at 1 or more because the line height is a divisor in the scrolling and
    // paging code.
    m_charWidth = std::max<int>(1, dc.GetTextExtent("0", 1).cx);
    m_lineHeight = std::max<int>(1, metrics.tmHeight);
    dc.SelectObject(old);
    // The scroll ranges depend on the metrics just measured, so they are worked out once more
    // here.
    UpdateScrollBars();
    return TRUE;
}

void HexEditorCtrl::SetData(HexEditorData* data)
{
    // The old source is detached before the pointer changes, and the new one is attached last,
    // when the scroll state already fits its size.
    if (m_data)
        m_data->SetChangeNotification(nullptr);
    m_data = data;
    UpdateScrollBars();
    if (m_data)
        m_data->SetChangeNotification(m_hWnd);
}

void HexEditorCtrl::SetAddressRange(uint32_t start, uint32_t end)
{
    // An open edit is discarded, not stored, since its offset belongs to the old start address. An
    // end below the start gives an empty range. The first visible line is kept and only clamped by
    // UpdateScrollBars.
    m_rangeStart = start;
    m_rangeEnd = std::max(start, end);
    m_caret = {};
    m_editing = false;
    m_selActive = m_selecting = false;
    UpdateScrollBars();
}

void HexEditorCtrl::GoToAddress(uint32_t address)
{
    address = std::clamp(address, m_rangeStart, m_rangeEnd);
    SetVertical(int((address - m_rangeStart) / kBytesPerLine));
    UpdateScrollBars();
    Invalidate();
}

// Counts whole lines only and can be 0 in a very low window, which is why scrolling by pages
// raises it to 1.
int HexEditorCtrl::pageLines() const
{
    CRect client;
    GetClientRect(&client);
    return client.Height() / m_lineHeight;
}

// The number of lines with data on screen (a partly shown line counted whole).
int HexEditorCtrl::dataLinesOnScreen() const
{
    CRect client;
    GetClientRect(&client);
    const uint32_t size = this->size();
    if (size == 0)
        return 0;
    const double n = double(client.Height()) / m_lineHeight;
    const uint64_t last = uint64_t(kBytesPerLine) * uint64_t(std::ceil(n)) + uint64_t(kBytesPerLine) * m_vertical - 1;
    if (uint64_t(size) - 1 >= last) {
        // Full of data: the whole lines, and the partial one below when data follows it.
        return int(std::floor(n)) + (n > std::floor(n) ? 1 : 0);
    }
    const int64_t lines = (int64_t((size - 1) & ~0xFu) - int64_t(kBytesPerLine) * m_vertical) / kBytesPerLine + 1;
    return int(std::max<int64_t>(0, lines));
}

// Returns the address of the first visible byte and a byte count, not an end address. The count is
// 0 when the view starts at or past the range end.
std::pair<uint32_t, uint32_t> HexEditorCtrl::visibleRange() const
{
    // Worked out in 64 bits so that a range near the top of the address space does not wrap round
    // to low addresses.
    const uint64_t start = uint64_t(m_rangeStart) + uint64_t(kBytesPerLine) * m_vertical;
    if (start >= m_rangeEnd)
        return {uint32_t(std::min<uint64_t>(start, 0xFFFFFFFFu)), 0};
    // Whole lines, but never past the range end: bytes beyond it are not the accessor's.
    const uint64_t wanted = uint64_t(dataLinesOnScreen()) * kBytesPerLine;
    // A range of 37 bytes shows three lines, 48 bytes wanted, and is cut to 37. The window size is
    // a further upper limit.
    const uint64_t size = std::min<uint64_t>({wanted, uint64_t(m_rangeEnd) - start, HexEditorData::kWindowSize});
    return {uint32_t(start), uint32_t(size)};
}

void HexEditorCtrl::UpdateVisibleRange()
{
    if (!m_data)
        return;
    // A failure here is dropped because this is only an early request; PaintLines sets the same
    // range again before it reads bytes.
    try {
        const auto [start, size] = visibleRange();
        m_data->SetVisibleRange(start, size);
    } catch (...) {
    }
}

// Called at the end of a paint to move the bar's thumb if a scroll left it behind. At most one
// message is outstanding, tracked by m_verticalBarPosted.
void HexEditorCtrl::PostVerticalBar()
{
    if (!m_verticalBarDue || m_verticalBarPosted || !m_hWnd)
        return;
    // The picture just painted still has gaps, so the thumb waits for a fuller one or for the
    // timer. If no timer can be had, the message is posted at once.
    if (m_paintAwaitsBytes) {
        if (!m_verticalBarTimer)
            m_verticalBarTimer = SetTimer(kVerticalBarTimer, kVerticalBarWaitMs, nullptr) != 0;
        if (m_verticalBarTimer)
            return;
    }
    // If posting fails the thumb is moved directly, since nothing else would bring it up to date.
    m_verticalBarPosted = PostMessage(kVerticalBarDue) != FALSE;
    if (!m_verticalBarPosted)
        ApplyVerticalBar();
}

LRESULT HexEditorCtrl::OnVerticalBarDue(WPARAM, LPARAM)
{
    // Cleared before the bar is moved so that a later scroll can post again.
    m_verticalBarPosted = false;
    ApplyVerticalBar();
    return 0;
}

void HexEditorCtrl::ApplyVerticalBar()
{
    // The timer is stopped before the due flag is tested, because UpdateScrollBars may have
    // cleared that flag while the timer was still running.
    if (m_verticalBarTimer && m_hWnd) {
        KillTimer(kVerticalBarTimer);
        m_verticalBarTimer = false;
    }
    if (!m_verticalBarDue || !m_hWnd)
        return;
    m_verticalBarDue = false;
    SetScrollPos(SB_VERT, m_vertical);
}

// Recomputes both bars from the data size and client area, and pulls the scroll positions back
// into range. Without a window it does nothing, so positions are then not clamped.
void HexEditorCtrl::UpdateScrollBars()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    SCROLLINFO info{sizeof info};
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Rounds up to lines: 40 bytes give 55 / 16 = 3. The sum is 64-bit because adding 15 to a size
    // near 4 GB would overflow 32 bits.
    const int maximum = m_data ? int((uint64_t(size()) + kBytesPerLine - 1) / kBytesPerLine) : 0;
    const int page = client.Height() / m_lineHeight;
    if (!m_data || maximum + 1 < page) {
        m_vertical = 0;
        ShowScrollBar(SB_VERT, FALSE);
    } else {
        m_vertical = std::clamp(m_vertical, 0, maximum);
        info.nMin = 0;
        info.nMax = maximum;
        info.nPage = UINT(page);
        info.nPos = m_vertical;
        ShowScrollBar(SB_VERT, TRUE);
        SetScrollInfo(SB_VERT, &info);
        // The thumb was placed by the call above, so no delayed move is needed.
        m_verticalBarDue = false;
    }
    const int widthMax = layout::kLeftMargin + kScrollWidthChars * m_charWidth;
    // Read again because showing or hiding the vertical bar changes the client width.
    GetClientRect(&client);
    if (widthMax + 1 < client.Width()) {
        m_horizontal = 0;
        ShowScrollBar(SB_HORZ, FALSE);
    } else {
        m_horizontal = std::clamp(m_horizontal, 0, widthMax);
        info.nMin = 0;
        info.nMax = widthMax;
        info.nPage = UINT(client.Width());
        info.nPos = m_horizontal;
        ShowScrollBar(SB_HORZ, TRUE);
        SetScrollInfo(SB_HORZ, &info);
    }
}

// Clamps the line and schedules a repaint, but leaves the thumb where it is: the due flag makes
// OnPaint move it after the new picture is up. An unchanged line causes no work.
void HexEditorCtrl::SetVertical(int line)
{
    const int maximum = int((uint64_t(size()) + kBytesPerLine - 1) / kBytesPerLine);
    line = std::clamp(line, 0, maximum);
    if (line != m_vertical) {
        m_vertical = line;
        m_verticalBarDue = true;
        InvalidateScrolled();
    }
}

void HexEditorCtrl::InvalidateScrolled()
{
    // While visible bytes are missing, the old picture stays up instead of flashing placeholders.
    // A timer already running is not restarted, so continuous scrolling cannot put the repaint off
    // for ever. If SetTimer fails, the window is invalidated at once.
    if (m_hWnd && !m_scrollPaintTimer && !VisibleBytesKnown())
        m_scrollPaintTimer = SetTimer(kScrollPaintTimer, kScrollPaintWaitMs, nullptr) != 0;
    // The bytes' arrival invalidates the window; so does the timer when they are late.
    if (!m_scrollPaintTimer)
        Invalidate();
}

// Unreadable bytes count as known, since waiting would not change them. With no data source or an
// empty visible range there is nothing to wait for, so the result is true.
bool HexEditorCtrl::VisibleBytesKnown() const
{
    if (!m_data)
        return true;
    const auto [start, size] = visibleRange();
    for (uint32_t offset = start - m_rangeStart; offset < start - m_rangeStart + size; ++offset)
        if (ByteAt(offset).kind == ByteView::Unknown)
            return false;
    return true;
}

// Also clears the flag when the window is already gone, as InvalidateScrolled holds back painting
// for as long as it is set.
void HexEditorCtrl::StopScrollPaintTimer()
{
    if (!m_scrollPaintTimer)
        return;
    if (m_hWnd)
        KillTimer(kScrollPaintTimer);
    m_scrollPaintTimer = false;
}

// The offset is in pixels. Unlike the vertical bar, this thumb moves at once, as sideways
// scrolling needs no new bytes.
void HexEditorCtrl::SetHorizontal(int pixels)
{
    pixels = std::clamp(pixels, 0, layout::kLeftMargin + kScrollWidthChars * m_charWidth);
    if (pixels != m_horizontal) {
        m_horizontal = pixels;
        SetScrollPos(SB_HORZ, pixels);
        Invalidate();
    }
}

// Needs a data source. GetByte may still throw after the availability check; the byte then falls
// through and is reported as unreadable or unknown.
ByteView HexEditorCtrl::ByteAt(uint32_t offset) const
{
    const uint32_t address = m_rangeStart + offset;
    if (m_data->IsByteAvailable(address)) {
        try {
            return {ByteView::Available, m_data->GetByte(address)};
        } catch (...) {
        }
    }
    return {m_data->IsByteUnreadable(address) ? ByteView::Unreadable : ByteView::Unknown, 0};
}

BOOL HexEditorCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE; // the paint covers every pixel
}

void HexEditorCtrl::OnPaint()
{
    // After EndPaint: the bar follows the picture.
    struct BarAfterPaint {
        HexEditorCtrl& editor;
        // The object is declared before the paint DC and so destroyed after it, on the early
        // returns as well.
        ~BarAfterPaint() { editor.PostVerticalBar(); }
    } barAfterPaint{*this};
    CPaintDC paint(this);
    // This paint is the one the timer was waiting to force, so the timer is no longer needed. The
    // flag below is set again by PaintLines if it meets an unknown byte.
    StopScrollPaintTimer();
    m_paintAwaitsBytes = false;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CBitmap* picture = PaintPicture(paint, client.Size());
    if (!picture)
        return;
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap* oldPicture = memory.SelectObject(picture);
    try {
        // The whole bitmap is filled because it is reused and still holds the last picture, and
        // because the window background is never erased.
        memory.FillSolidRect(&client, RGB(255, 255, 255));
        CFont* oldFont = memory.SelectObject(&m_font);
        memory.SetTextColor(RGB(0, 0, 0));
        memory.SetBkColor(RGB(255, 255, 255));
        if (m_data)
            PaintLines(memory, client);
        memory.SelectObject(oldFont);
        paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    } catch (...) {
        // The window keeps its previous picture.
    }
    // The bitmap must be out of the DC before this returns, since PaintPicture may delete it on
    // the next size change.
    memory.SelectObject(oldPicture);
}

// Keeps one off-screen bitmap for as long as the client size stays the same. The result belongs to
// the control; null means it could not be created.
CBitmap* HexEditorCtrl::PaintPicture(CDC& like, CSize size)
{
    if (m_picture.GetSafeHandle() && size == m_pictureSize)
        return &m_picture;
    m_picture.DeleteObject();
    // The size is cleared first, so after a failed creation the next paint tries again.
    m_pictureSize = CSize();
    if (!m_picture.CreateCompatibleBitmap(&like, size.cx, size.cy))
        return nullptr;
    m_pictureSize = size;
    return &m_picture;
}

CBitmap* HexEditorCtrl::PaintTiles(CDC& like)
{
    // Two characters is the widest mark drawn, a full hex pair. With 8 by 15 pixel characters the
    // bitmap is 16 by 30: rows 0 to 14 hold the changed colour, rows 15 to 29 the pending one.
    const CSize size(2 * m_charWidth, 2 * m_lineHeight);
    if (m_tiles.GetSafeHandle() && size == m_tilesSize)
        return &m_tiles;
    m_tiles.DeleteObject();
    m_tilesSize = CSize();
    if (!m_tiles.CreateCompatibleBitmap(&like, size.cx, size.cy))
        return nullptr;
    CDC tiles;
    tiles.CreateCompatibleDC(&like);
    CBitmap* old = tiles.SelectObject(&m_tiles);
    tiles.FillSolidRect(0, 0, size.cx, m_lineHeight, kChangedColour);
    tiles.FillSolidRect(0, m_lineHeight, size.cx, m_lineHeight, kPendingColour);
    tiles.SelectObject(old);
    m_tilesSize = size;
    return &m_tiles;
}

// Draws the visible lines into the given DC, in the order text, colour marks, selection. It may
// throw, in which case OnPaint skips the copy to the window. Needs a data source.
void HexEditorCtrl::PaintLines(CDC& dc, const CRect& client)
{
    const auto [start, visible] = visibleRange();
    // Set before any byte is read, so the source knows which bytes this paint will ask for.
    m_data->SetVisibleRange(start, visible);
    const uint32_t size = this->size();
    const int lines = dataLinesOnScreen();
    const int w = m_charWidth;

    // Colour tiles OR-ed over black text: white stays white, black digits take the colour.
    CBitmap* tileBitmap = PaintTiles(dc);
    if (!tileBitmap)
        throw std::runtime_error("no colour tiles");
    CDC tiles;
    tiles.CreateCompatibleDC(&dc);
    CBitmap* oldTiles = tiles.SelectObject(tileBitmap);
    auto tile = [&](int column, int y, int chars, bool pending) {
        dc.BitBlt(layout::kLeftMargin + column * w - m_horizontal, y, chars * w, m_lineHeight, &tiles, 0,
                  pending ? m_lineHeight : 0, SRCPAINT);
    };

    const uint32_t lo = std::min(m_selStart, m_selEnd), hi = std::max(m_selStart, m_selEnd);
    // A selection that starts and ends at the same side of the same byte is a mere click and is
    // not drawn.
    const bool showSelection = (m_selActive || m_selecting) && (m_selStart != m_selEnd || m_startSide != m_endSide);
    // Declared outside the loop because its final value, the number of lines drawn, places the end
    // address below.
    int m = 0;
    for (; m < lines; ++m) {
        const uint64_t o64 = uint64_t(kBytesPerLine) * (uint64_t(m_vertical) + m);
        if (o64 >= size)
            break;
        const uint32_t o = uint32_t(o64);
        // The last line may be short: with 40 bytes, the line at offset 32 holds 8.
        const uint32_t count = std::min<uint32_t>(kBytesPerLine, size - o);
        const int y = m * m_lineHeight;
        const std::string text = layout::lineText(m_rangeStart + o, o, count, [&](uint32_t offset) {
            // The byte being typed shows its provisional value, as the source does not have it
            // yet.
            if (m_editing && offset == m_editOffset)
                return ByteView{ByteView::Available, m_editValue};
            const ByteView byte = ByteAt(offset);
            if (byte.kind == ByteView::Unknown)
                m_paintAwaitsBytes = true;
            return byte;
        });
        dc.TextOut(layout::kLeftMargin - m_horizontal, y, text.c_str(), int(text.size()));
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t offset = o + i;
            const uint32_t address = m_rangeStart + offset;
            const int hexColumn = layout::byteColumn(i, true), textColumn = layout::byteColumn(i, false);
            // An open edit takes precedence over the changed and pending marks, and colours only
            // the first hex digit, the one already typed.
            if (m_editing && offset == m_editOffset) {
                tile(hexColumn, y, 1, true);
                tile(textColumn, y, 1, true);
            } else if (m_data->IsByteChanged(address)) {
                tile(hexColumn, y, 2, false);
                tile(textColumn, y, 1, false);
            } else if (m_data->IsBytePending(address)) {
                tile(hexColumn, y, 2, true);
                tile(textColumn, y, 1, true);
            }
            if (showSelection && offset >= lo && offset <= hi) {
                // Three characters also cover the gap to the next byte, making the highlight
                // continuous; the last selected byte takes only its two digits.
                const int width = offset == hi ? 2 : 3;
                dc.PatBlt(layout::kLeftMargin + hexColumn * w - m_horizontal, y, width * w, m_lineHeight, DSTINVERT);
                dc.PatBlt(layout::kLeftMargin + textColumn * w - m_horizontal, y, w, m_lineHeight, DSTINVERT);
            }
        }
    }
    // Room below a full last line: the end position's address, where the caret can stand.
    const uint64_t endOffset = uint64_t(kBytesPerLine) * (uint64_t(m_vertical) + m);
    // With 32 bytes, two lines are drawn, m is 2 and the end offset 32 equals the size, so the
    // address appears on the third line if it fits whole. With 40 bytes the end position lies on
    // the last data line. An empty range shows its start address.
    if (endOffset == size && size % kBytesPerLine == 0 && (m + 1) * m_lineHeight <= client.Height()) {
        char address[16];
        // Eight digits and two spaces make the 10 characters passed to TextOut.
        std::snprintf(address, sizeof address, "%.8X  ", unsigned(m_rangeStart + size));
        dc.TextOut(layout::kLeftMargin - m_horizontal, m * m_lineHeight, address, 10);
    }
    tiles.SelectObject(oldTiles);
}

void HexEditorCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The bars come first because they may clamp the scroll positions that place the caret.
    UpdateScrollBars();
    PlaceCaret();
}

void HexEditorCtrl::OnVScroll(UINT code, UINT, CScrollBar*)
{
    SCROLLINFO info{sizeof info};
    // The positions are read from the bar because those carried in the scroll message have only 16
    // bits.
    GetScrollInfo(SB_VERT, &info);
    const int page = std::max(1, pageLines());
    switch (code) {
    case SB_LINEUP: SetVertical(m_vertical - 1); break;
    case SB_LINEDOWN: SetVertical(m_vertical + 1); break;
    case SB_PAGEUP: SetVertical(m_vertical - page); break;
    case SB_PAGEDOWN: SetVertical(m_vertical + page); break;
    case SB_THUMBTRACK: SetVertical(info.nTrackPos); break;
    case SB_THUMBPOSITION: SetVertical(info.nPos); break;
    default: break;
    }
    PlaceCaret();
    UpdateVisibleRange();
}

void HexEditorCtrl::OnHScroll(UINT code, UINT, CScrollBar*)
{
    SCROLLINFO info{sizeof info};
    GetScrollInfo(SB_HORZ, &info);
    CRect client;
    GetClientRect(&client);
    switch (code) {
    case SB_LINELEFT: SetHorizontal(m_horizontal - 1); break;
    case SB_LINERIGHT: SetHorizontal(m_horizontal + 1); break;
    case SB_PAGELEFT: SetHorizontal(m_horizontal - client.Width()); break;
    case SB_PAGERIGHT: SetHorizontal(m_horizontal + client.Width()); break;
    case SB_THUMBTRACK: SetHorizontal(info.nTrackPos); break;
    case SB_THUMBPOSITION: SetHorizontal(info.nPos); break;
    default: break;
    }
    PlaceCaret();
}

BOOL HexEditorCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    // One message moves one line, whatever the size of delta. Scrolling down stops once the data
    // no longer fills the whole lines of the window.
    const int maximum = int((uint64_t(size()) + kBytesPerLine - 1) / kBytesPerLine);
    if (delta < 0 && dataLinesOnScreen() >= pageLines() && m_vertical < maximum)
        SetVertical(m_vertical + 1);
    else if (delta > 0 && m_vertical > 0)
        SetVertical(m_vertical - 1);
    else
        return TRUE;
    PlaceCaret();
    UpdateVisibleRange();
    return TRUE;
}

// Converts the caret's spot to pixels and shows it only while that point is in the client area. It
// must be called after any change of scroll position or caret spot.
void HexEditorCtrl::PlaceCaret()
{
    if (!m_hWnd || !m_caretEnabled)
        return;
    const POINT point = layout::caretPoint(m_caret, metrics(), m_vertical, m_horizontal);
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
        // HideCaret calls add up, so the flag keeps showing and hiding strictly paired.
        if (!m_caretShown && GetFocus() == this) {
            ShowCaret();
            m_caretShown = true;
        }
    } else if (m_caretShown) {
        HideCaret();
        m_caretShown = false;
    }
    SetCaretPos(point);
}

void HexEditorCtrl::OnSetFocus(CWnd* old)
{
    CWnd::OnSetFocus(old);
    // A new system caret starts hidden, hence the cleared flag; PlaceCaret then shows it if it is
    // in view.
    CreateCaret(&m_caretShape);
    m_caretEnabled = true;
    m_caretShown = false;
    PlaceCaret();
}

void HexEditorCtrl::OnKillFocus(CWnd* next)
{
    CWnd::OnKillFocus(next);
    if (m_caretShown)
        HideCaret();
    ::DestroyCaret();
    m_caretShown = false;
    m_caretEnabled = false;
}

void HexEditorCtrl::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CWnd::OnActivate(state, other, minimized);
    if (GetFocus() != this)
        SetFocus();
}

void HexEditorCtrl::ScrollToCaret()
{
    const int n = std::max(1, pageLines());
    const uint64_t first = uint64_t(kBytesPerLine) * m_vertical;
    const uint64_t last = uint64_t(kBytesPerLine) * (uint64_t(m_vertical) + n) - 1;
    const int caretLine = int(m_caret.position / kBytesPerLine);
    if (m_caret.position < first)
        SetVertical(caretLine);
    else if (m_caret.position > last)
        SetVertical(caretLine - n + 1);
    // Computed after the vertical move, with the current positions.
    const POINT point = layout::caretPoint(m_caret, metrics(), m_vertical, m_horizontal);
    CRect client;
    GetClientRect(&client);
    if (point.x < 0)
        SetHorizontal(m_horizontal + point.x);
    else if (point.x >= client.Width())
        SetHorizontal(m_horizontal + point.x - client.Width() + 2);
    UpdateVisibleRange();
    Invalidate();
}

// Ends an open hexadecimal edit by storing its byte; a byte that was not available and got only
// one digit is dropped rather than written with a made-up other digit.
void HexEditorCtrl::EndEditWrite()
{
    if (!m_editing)
        return;
    // The edit state is closed before the write, so a throwing SetByte does not leave the edit
    // open.
    m_editing = false;
    const bool firstOnly = m_editFirstOnly;
    m_editFirstOnly = false;
    if (firstOnly || !m_data)
        return;
    try {
        m_data->SetByte(m_rangeStart + m_editOffset, m_editValue);
    } catch (...) {
        // The cache keeps the byte pending; it shows red.
    }
}

// Moving between the two digits of a byte keeps its edit open; leaving the byte stores or drops
// it. Callers must place the visible caret themselves.
void HexEditorCtrl::MoveCaret(const Spot& to)
{
    if (to == m_caret)
        return;
    m_caret = to;
    if (m_editing && to.position != m_editOffset)
        EndEditWrite();
}

void HexEditorCtrl::CommitEdit()
{
    // With immediate writes the edit stays open until its second digit is typed or the caret
    // leaves the byte.
    if (m_data && !m_data->IsWriteImmediately() && m_editing) {
        EndEditWrite();
        Invalidate();
    }
}

// To be called after the caret has moved, with the spot it came from. If the caret goes from 5 to
// 21 and then 37 with Shift held, the first call anchors at 5 and the second only moves the end,
// because the old spot matches it.
void HexEditorCtrl::ExtendSelection(const Spot& old)
{
    if (!shiftHeld())
        return;
    if (m_selecting && m_selEnd == old.position && m_endSide == old.firstSide) {
        m_selEnd = m_caret.position;
        m_endSide = m_caret.firstSide;
    } else {
        m_selecting = true;
        m_selStart = old.position;
        m_startSide = old.firstSide;
        m_selEnd = m_caret.position;
        m_endSide = m_caret.firstSide;
    }
    // A selection made with the keys can be copied like one made with the mouse.
    const uint32_t lo = std::min(m_selStart, m_selEnd), hi = std::max(m_selStart, m_selEnd);
    // It takes at least two different offsets to make a selection made with the keys active.
    m_selActive = hi > lo && lo < size();
    Invalidate();
}

void HexEditorCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    CWnd::OnKeyDown(key, repeat, flags);
    Key movement;
    switch (key) {
    case VK_LEFT: movement = Key::Left; break;
    case VK_RIGHT: movement = Key::Right; break;
    case VK_UP: movement = Key::Up; break;
    case VK_DOWN: movement = Key::Down; break;
    case VK_PRIOR: movement = Key::PageUp; break;
    case VK_NEXT: movement = Key::PageDown; break;
    case VK_HOME: movement = Key::Home; break;
    case VK_END: movement = Key::End; break;
    default: return;
    }
    // Kept because ExtendSelection needs the spot before the move. The view scrolls before the
    // caret is placed, since its pixels depend on the scroll position.
    const Spot old = m_caret;
    MoveCaret(layout::moveCaret(movement, m_caret, size(), pageLines()));
    ScrollToCaret();
    PlaceCaret();
    ExtendSelection(old);
}

void HexEditorCtrl::OnChar(UINT character, UINT, UINT)
{
    // Backspace (8) arrives as a character but must not be stored as a byte. The end position can
    // hold the caret but has no byte to overwrite.
    if (!m_data || character == 8 || m_caret.position >= size())
        return;
    try {
        const uint32_t position = m_caret.position;
        const uint32_t address = m_rangeStart + position;
        if (m_caret.inHex) {
            const int digit = hexDigit(character);
            if (digit < 0)
                return;
            const bool known = m_data->IsByteAvailable(address);
            // Zero stands in for a byte not yet available; m_editFirstOnly below records that its
            // low digit is not real.
            const uint8_t old = known ? m_data->GetByte(address) : 0;
            if (m_caret.firstSide) {
                // The first digit replaces the high half: typing A over 0x3C gives 0xAC.
                const uint8_t value = uint8_t(digit * 16 + (old & 0x0F));
                // Held back rather than stored, so that immediate writing sends one finished byte
                // instead of two, and an unknown byte is not stored with an assumed low digit.
                if (m_data->IsWriteImmediately() || !known) {
                    m_editing = true;
                    m_editOffset = position;
                    m_editValue = value;
                    m_editFirstOnly = !known;
                } else {
                    m_data->SetByte(address, value);
                }
            } else {
                const bool ownEdit = m_editing && m_editOffset == position;
                // The second digit builds on the held value: after 0xAC, typing 5 gives 0xA5.
                const uint8_t base = ownEdit ? m_editValue : old;
                const uint8_t value = uint8_t((base & 0xF0) + digit);
                // Closed before the caret moves on, otherwise MoveCaret would store the same byte
                // again.
                m_editing = false;
                m_editFirstOnly = false;
                // A second digit over an unknown byte whose first digit was not typed is not
                // stored, as its high half is unknown; the caret still advances.
                if (ownEdit || known)
                    m_data->SetByte(address, value);
            }
        } else {
            Spot target = m_caret;
            // On the far side of a character, typing goes to the next byte, and at the last byte
            // it does nothing.
            if (!m_caret.firstSide) {
                if (position + 1 >= size())
                    return;
                target = {position + 1, false, true};
                MoveCaret(target);
            }
            m_data->SetByte(m_rangeStart + target.position, uint8_t(character));
        }
        UpdateScrollBars();
        const Spot old = m_caret;
        MoveCaret(layout::moveCaret(Key::Right, m_caret, size(), pageLines()));
        ScrollToCaret();
        PlaceCaret();
        ExtendSelection(old);
        Invalidate();
    } catch (...) {
        // When storing fails, the caret has not advanced; the repaint shows the byte as the source
        // now reports it.
        Invalidate();
    }
}

std::optional<Spot> HexEditorCtrl::HitTest(CPoint point) const
{
    if (!m_data)
        return std::nullopt;
    CRect client;
    GetClientRect(&client);
    return layout::hitTest(point, metrics(), m_vertical, m_horizontal, {client.Width(), client.Height()}, size());
}

// Decides whether a press starts a drag. For a selection from 16 up to the first side of 20, a hit
// on the first side of 20 is inside and one on its second side is outside.
bool HexEditorCtrl::InsideSelection(const Spot& hit) const
{
    const bool startLower = m_selStart < m_selEnd || (m_selStart == m_selEnd && m_startSide);
    const uint32_t lo = std::min(m_selStart, m_selEnd), hi = std::max(m_selStart, m_selEnd);
    const bool hiSide = startLower ? m_endSide : m_startSide;
    if (hit.position > lo && hit.position < hi)
        return true;
    if (hit.position == lo)
        return true;
    // On the upper end, only up to the end's own side.
    return hit.position == hi && (hit.firstSide || !hiSide);
}

BOOL HexEditorCtrl::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    // The message carries no coordinates, so the pointer is asked for. Returning TRUE keeps the
    // default handling from replacing the I-beam.
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    if (hitTest == HTCLIENT && HitTest(point)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
        return TRUE;
    }
    return CWnd::OnSetCursor(window, hitTest, message);
}

void HexEditorCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    m_mouseDown = true;
    if (CWnd* parent = GetParent())
        parent->SendMessage(kHexEditorPressMessage, 0, 0);
    const auto hit = HitTest(point);
    if (!hit)
        return;
    // May store an open edit, as the caret leaves that byte.
    MoveCaret(*hit);
    PlaceCaret();
    SetFocus();
    // Tested before the old selection is cleared, so a press on selected bytes drags them instead
    // of starting anew.
    if (m_selActive && InsideSelection(*hit)) {
        StartDrag(point);
        return;
    }
    if (m_selActive || m_selecting) {
        m_selActive = false;
        m_selecting = false;
        Invalidate();
    }
    // The position after the last byte can take the caret but cannot start a selection.
    if (hit->position != size()) {
        m_selecting = true;
        m_selStart = m_selEnd = hit->position;
        m_startSide = m_endSide = hit->firstSide;
        // Capture keeps mouse moves and the release coming when the pointer leaves the window,
        // which scrolling at the edges relies on.
        SetCapture();
        Invalidate();
    }
}

void HexEditorCtrl::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    if (!(flags & MK_LBUTTON) || !m_selecting)
        return;
    CRect client;
    GetClientRect(&client);
    // A border one line high and one character wide starts the scrolling, so it also works when
    // the window edge is the screen edge.
    const bool nearEdge = point.y < m_lineHeight || point.y >= client.Height() - m_lineHeight ||
                          point.x < m_charWidth || point.x >= client.Width() - m_charWidth;
    if (nearEdge && !m_timerRunning) {
        SetTimer(kAutoScrollTimer, 100, nullptr);
        m_timerRunning = true;
    }
    const auto hit = HitTest(point);
    if (hit && hit->position != size()) {
        m_selEnd = hit->position;
        m_endSide = hit->firstSide;
        Invalidate();
    }
}

void HexEditorCtrl::OnTimer(UINT_PTR id)
{
    if (id == kVerticalBarTimer) {
        ApplyVerticalBar();
        return;
    }
    if (id == kScrollPaintTimer) {
        // SetTimer repeats, so it is stopped to fire only once; the bytes are late and the window
        // is painted with what is known.
        StopScrollPaintTimer();
        Invalidate();
        return;
    }
    if (id != kAutoScrollTimer) {
        CWnd::OnTimer(id);
        return;
    }
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);
    // The exact opposite of nearEdge in OnMouseMove: the timer ends once the pointer leaves the
    // border.
    const bool inside = point.y >= m_lineHeight && point.y < client.Height() - m_lineHeight &&
                        point.x >= m_charWidth && point.x < client.Width() - m_charWidth;
    if (!m_selecting || !(GetKeyState(VK_LBUTTON) & 0x8000) || inside) {
        KillTimer(kAutoScrollTimer);
        m_timerRunning = false;
        return;
    }
    const int maximum = int((uint64_t(size()) + kBytesPerLine - 1) / kBytesPerLine);
    // The selection end is found by a hit test at a point pulled back into the client area. At y
    // 95 in a 100-pixel client with 15-pixel lines, scrolling down probes min(95, 85) - 15 = 70.
    CPoint probe = point;
    if (point.y < m_lineHeight && m_vertical > 0) {
        SetVertical(m_vertical - 1);
        probe.y = std::max<LONG>(probe.y, 0);
        UpdateVisibleRange();
    } else if (point.y >= client.Height() - m_lineHeight && m_vertical < maximum) {
        SetVertical(m_vertical + 1);
        probe.y = std::min<LONG>(probe.y, client.Height() - m_lineHeight) - m_lineHeight;
        UpdateVisibleRange();
    }
    if (point.x < m_charWidth && m_horizontal > 0) {
        SetHorizontal(m_horizontal - 1);
        probe.x = std::max<LONG>(probe.x, 0);
    } else if (point.x >= client.Width() - m_charWidth) {
        SetHorizontal(m_horizontal + 1);
        probe.x = std::min<LONG>(probe.x, client.Width() - 1) - m_charWidth;
    }
    probe.y = std::clamp<LONG>(probe.y, 0, std::max(0, client.Height() - 1));
    probe.x = std::clamp<LONG>(probe.x, 0, std::max(0, client.Width() - 1));
    PlaceCaret();
    if (const auto hit = HitTest(probe)) {
        // A hit behind the data selects up to the far side of the last byte, so the selection end
        // stays on a real byte.
        if (hit->position == size() && size() > 0) {
            m_selEnd = size() - 1;
            m_endSide = false;
        } else {
            m_selEnd = hit->position;
            m_endSide = hit->firstSide;
        }
    }
    Invalidate();
}

void HexEditorCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    m_mouseDown = false;
    if (GetCapture() == this)
        ReleaseCapture();
    // Turns the selection being made into an active one that can be copied or dragged. Press and
    // release on the same spot leave none.
    if (m_selecting) {
        m_selecting = false;
        const uint32_t lo = std::min(m_selStart, m_selEnd), hi = std::max(m_selStart, m_selEnd);
        const bool lowerIsStart = m_selStart < m_selEnd;
        const bool loSide = lowerIsStart ? m_startSide : m_endSide;
        const bool hiSide = lowerIsStart ? m_endSide : m_startSide;
        const bool onePoint = (m_selStart == m_selEnd && m_startSide == m_endSide) ||
                              (hi == lo + 1 && loSide && !hiSide);
        m_selActive = !onePoint;
        Invalidate();
    }
    if (const auto hit = HitTest(point)) {
        MoveCaret(*hit);
        PlaceCaret();
    }
}

// Returns the bytes between both ends inclusive, with '?' for those not available; allAvailable
// tells the caller whether such placeholders occur.
std::vector<uint8_t> HexEditorCtrl::SelectedBytes(bool& allAvailable) const
{
    std::vector<uint8_t> bytes;
    allAvailable = true;
    const uint32_t lo = std::min(m_selStart, m_selEnd);
    const uint32_t hi = std::min(std::max(m_selStart, m_selEnd), size() ? size() - 1 : 0);
    // The 64-bit counter cannot wrap past a high end of 0xFFFFFFFF. An empty range yields no bytes
    // while allAvailable stays true, so CopyBinary tests for emptiness as well.
    for (uint64_t offset = lo; offset <= hi && offset < size(); ++offset) {
        const ByteView b = ByteAt(uint32_t(offset));
        if (b.kind != ByteView::Available)
            allAvailable = false;
        bytes.push_back(b.kind == ByteView::Available ? b.value : uint8_t('?'));
    }
    return bytes;
}

void HexEditorCtrl::SelectAll()
{
    if (size() == 0)
        return;
    m_selStart = 0;
    m_startSide = true;
    m_selEnd = size() - 1;
    // The second side of the last byte, so that a press anywhere on that byte counts as inside the
    // selection.
    m_endSide = false;
    m_selActive = true;
    Invalidate();
}

void HexEditorCtrl::CopyBinary()
{
    if (!m_data || !m_selActive)
        return;
    bool allAvailable = false;
    const std::vector<uint8_t> bytes = SelectedBytes(allAvailable);
    // The binary image holds the chip's bytes exactly, or is not made.
    if (!allAvailable || bytes.empty()) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    try {
        ztk::win32::clipboard(kBinaryClipboardFormat).put_exact(bytes.data(), static_cast<unsigned long>(bytes.size()));
    } catch (...) {
    }
}

void HexEditorCtrl::CopyText()
{
    if (!m_data || !m_selActive || size() == 0)
        return;
    const uint32_t lo = std::min(m_selStart, m_selEnd);
    const uint32_t hi = std::min(std::max(m_selStart, m_selEnd), size() - 1);
    std::string text;
    // Copies whole lines: a selection from 0x13 to 0x25 yields the lines at 0x10 and 0x20. The
    // last line is cut to the data size.
    for (uint64_t o = lo & ~0xFu; o <= hi; o += kBytesPerLine) {
        const uint32_t count = std::min<uint32_t>(kBytesPerLine, size() - uint32_t(o));
        text += layout::copyLineText(m_rangeStart + uint32_t(o), uint32_t(o), count,
                                     [this](uint32_t offset) { return ByteAt(offset); });
        text += "\r\n";
    }
    // Built before the clipboard is opened, so a failed allocation leaves its present content
    // alone.
    HGLOBAL block = textBlock(text);
    if (!block)
        return;
    // Opened for the control: emptied with no owner, the clipboard would take no data.
    if (!::OpenClipboard(GetSafeHwnd())) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // On success the system owns the block; it may be freed here only when the call fails.
    if (!SetClipboardData(CF_TEXT, block))
        GlobalFree(block);
    CloseClipboard();
}

void HexEditorCtrl::StartDrag(CPoint point)
{
    bool allAvailable = false;
    const std::vector<uint8_t> bytes = SelectedBytes(allAvailable);
    HGLOBAL block = textBlock(std::string(bytes.begin(), bytes.end()));
    if (!block)
        return;
    // Drops data left from an earlier drag; the data source then takes over the new block.
    m_dragSource.Empty();
    m_dragSource.CacheGlobalData(CF_TEXT, block);
    // In screen coordinates; the drag begins only once the pointer leaves this 10-pixel square, so
    // a slight shake is still a click.
    CRect start(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
    ClientToScreen(&start);
    const DROPEFFECT effect = m_dragSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, &start);
    // DoDragDrop runs until the button is released and consumes that release, so OnLButtonUp
    // cannot be relied on to clear this.
    m_mouseDown = false;
    // Without a drop, as after a plain click on the selection, the selection is removed.
    if (effect == DROPEFFECT_NONE) {
        m_selActive = false;
        Invalidate();
    }
}

void HexEditorCtrl::OnEditCopy()
{
    CopyBinary();
}

void HexEditorCtrl::OnEditSelectAll()
{
    SelectAll();
}

void HexEditorCtrl::OnCopyText()
{
    CopyText();
}

// Sends the editing and movement keys straight to the window, before the base class could treat
// them as accelerators or dialog navigation. TRUE tells the message loop that the message is
// already dispatched.
BOOL HexEditorCtrl::PreTranslateMessage(MSG* message)
{
    switch (message->message) {
    case WM_KEYDOWN:
        switch (message->wParam) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP:
        case VK_RIGHT: case VK_DOWN: case VK_INSERT: case VK_DELETE:
            ::TranslateMessage(message);
            ::DispatchMessage(message);
            return TRUE;
        default:
            break;
        }
        break;
    case WM_CHAR: case WM_DEADCHAR: case WM_SYSCHAR: case WM_SYSDEADCHAR: case WM_MOUSEWHEEL:
        ::TranslateMessage(message);
        ::DispatchMessage(message);
        return TRUE;
    // FALSE skips the base class and leaves the press to the normal dispatch.
    case WM_RBUTTONDOWN:
        return FALSE;
    default:
        break;
    }
    return CWnd::PreTranslateMessage(message);
}

} // namespace MemoryPane
