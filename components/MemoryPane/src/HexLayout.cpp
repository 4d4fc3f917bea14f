/*
 * Builds the text of an editor line and converts between byte positions, caret pixels and mouse
 * points, keeping no state of its own. lineText and copyLineText share buildLine, whose columns
 * byteColumn and hitTest must match: a change to the line's spacing has to be made in all three. A
 * Spot's position runs from 0 to size, where size is the place after the last byte and is entered
 * on its first side. caretPoint turns a Spot into pixels, hitTest goes the other way, and
 * moveCaret steps it by key.
 */
#include "HexLayout.h"

#include <cmath>
#include <cstdio>

namespace MemoryPane::layout {

namespace {

std::string hexPair(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

template <class Digits, class Character>
std::string buildLine(const char* addressFormat, uint32_t lineAddress, uint32_t offset, uint32_t count,
                      const ByteLookup& byteAt, Digits digits, Character character)
{
    char address[16];
    std::snprintf(address, sizeof address, addressFormat, lineAddress);
    std::string text = address;
    // A short last line is padded with three blanks for each missing byte, so its characters still
    // line up. Address, digits, group gap and separator take 10 + 48 + 1 + 1 columns, which puts
    // the first character in column 60.
    for (uint32_t i = 0; i < kBytesPerLine; ++i) {
        text += i < count ? digits(byteAt(offset + i)) : "   ";
        if (i == kGroupSize - 1)
            text += ' ';
    }
    text += ' ';
    for (uint32_t i = 0; i < kBytesPerLine; ++i) {
        text += i < count ? character(byteAt(offset + i)) : ' ';
        if (i == kGroupSize - 1)
            text += ' ';
    }
    return text;
}

char printable(uint8_t value)
{
    // Only 0x00 to 0x1F become dots; values from 0x7F up pass through unchanged.
    return value > 0x1F ? static_cast<char>(value) : '.';
}

} // namespace

std::string lineText(uint32_t lineAddress, uint32_t offset, uint32_t count, const ByteLookup& byteAt)
{
    return buildLine(
        "%.8X  ", lineAddress, offset, count, byteAt,
        [](const ByteView& b) {
            // Each form is three characters wide, which keeps the columns fixed whatever the
            // state.
            return b.kind == ByteView::Available    ? hexPair("%02X ", b.value)
                   : b.kind == ByteView::Unreadable ? std::string("xx ")
                                                    : std::string("?? ");
        },
        [](const ByteView& b) { return b.kind == ByteView::Available ? printable(b.value) : '.'; });
}

std::string copyLineText(uint32_t lineAddress, uint32_t offset, uint32_t count, const ByteLookup& byteAt)
{
    // A byte that is not available is "??" in the digits, never the digits of a value it
    // does not hold.
    return buildLine(
        "%.8x  ", lineAddress, offset, count, byteAt,
        [](const ByteView& b) {
            // Unlike on the screen, unreadable and unread bytes look the same here, and their
            // character is '?' so that it differs from the dot of a control byte.
            return b.kind == ByteView::Available ? hexPair("%.2x ", b.value) : std::string("?? ");
        },
        [](const ByteView& b) { return b.kind == ByteView::Available ? printable(b.value) : '?'; });
}

// Index 9 lies nine cells and one gap column after the start of its pane.
int byteColumn(uint32_t indexInLine, bool inHex)
{
    const int i = static_cast<int>(indexInLine % kBytesPerLine);
    const int gap = i >= static_cast<int>(kGroupSize) ? 1 : 0;
    return (inHex ? kHexColumn + kHexCellWidth * i : kTextColumn + i) + gap;
}

POINT caretPoint(const Spot& spot, const Metrics& metrics, int verticalLine, int horizontalPixels)
{
    const int column = byteColumn(spot.position % kBytesPerLine, spot.inHex);
    // The second side is one character further right: the second digit in the hex pane, the
    // trailing edge of the character in the other. A spot scrolled out of view gives coordinates
    // outside the client area.
    const int x = kLeftMargin + column * metrics.charWidth + (spot.firstSide ? 0 : metrics.charWidth) -
                  horizontalPixels;
    const int y = (static_cast<int>(spot.position / kBytesPerLine) - verticalLine) * metrics.lineHeight;
    return {x, y};
}

std::optional<Spot> hitTest(POINT point, const Metrics& metrics, int verticalLine, int horizontalPixels,
                            const Client& client, uint32_t size)
{
    if (point.y < 0 || point.y >= client.height || point.x >= client.width)
        return std::nullopt;
    const double w = metrics.charWidth;
    const double x = (point.x + horizontalPixels - kLeftMargin) / w; // in character cells
    // Refuses the address, the strip between the two groups of digits, the strip between the panes
    // and what lies right of the characters. The limits sit on half columns, so each pane also
    // takes clicks half a character beside it.
    if (x < 9.5 || (x >= 33.5 && x < 34.5) || (x >= 58.5 && x < 59.5) || x >= 77.5)
        return std::nullopt;
    const int lineOnScreen = point.y / metrics.lineHeight;
    const uint64_t line = uint64_t(lineOnScreen) + verticalLine;
    const uint64_t endLine = size / kBytesPerLine;
    // A bottom line cut off by the client edge is refused, unless it is the end line.
    const bool partial = (lineOnScreen + 1) * metrics.lineHeight > client.height;
    if (line > endLine || (partial && line < endLine))
        return std::nullopt;

    Spot spot;
    uint32_t index = 0;
    if (x < 58.5) {
        // Cells start half a character before the first digit. Byte 8 starts in column 35: 25.5
        // less the gap is 24.5, and a third of that gives index 8.
        double cell = x - (kHexColumn - 0.5);
        if (cell >= 24.5)
            cell -= 1; // the group gap
        index = static_cast<uint32_t>(std::floor(cell / kHexCellWidth));
        if (index >= kBytesPerLine)
            index = kBytesPerLine - 1;
        const double within = cell - index * kHexCellWidth; // 0.5 is the first digit's start
        spot.inHex = true;
        spot.firstSide = within < 1.5;
    } else {
        double cell = x - kTextColumn;
        // Taking the gap out makes a click in it count as one on byte 7.
        if (cell >= 8)
            cell -= 1;
        if (cell < 0)
            cell = 0;
        index = static_cast<uint32_t>(std::floor(cell));
        // Reached just right of the last character, where the click becomes the second side of
        // byte 15.
        if (index >= kBytesPerLine)
            index = kBytesPerLine - 1;
        spot.inHex = false;
        spot.firstSide = cell - index < 0.5;
    }
    const uint64_t position = line * kBytesPerLine + index;
    if (position > size)
        return std::nullopt;
    spot.position = static_cast<uint32_t>(position);
    if (position == size)
        spot.firstSide = true;
    return spot;
}

Spot moveCaret(Key key, const Spot& from, uint32_t size, int pageLines)
{
    Spot to = from;
    const uint32_t q = from.position;
    switch (key) {
    case Key::Left:
        if (from.inHex) {
            if (!from.firstSide)
                to.firstSide = true;
            else if (q > 0)
                to = {q - 1, true, false};
        } else if (from.firstSide) {
            // From byte 5 the caret goes to the start of byte 4, but from byte 8 to the end of
            // byte 7, because the gap separates those two places.
            if (q > 0)
                to = {q - 1, false, q % kGroupSize != 0};
        } else if (q == 0 || q % kGroupSize == 0) {
            to.firstSide = true;
        } else {
            to = {q - 1, false, false};
        }
        break;
    case Key::Right:
        if (from.inHex) {
            if (from.firstSide) {
                if (q < size)
                    to.firstSide = false;
            } else if (size > 0 && q <= size - 1) {
                to = {q + 1, true, true};
            }
        } else if (from.firstSide) {
            if (q < size) {
                // At the end of a group the caret first stops behind the byte, before the gap or
                // the line end.
                if (q % kBytesPerLine == 7 || q % kBytesPerLine == 15)
                    to.firstSide = false;
                else
                    to = {q + 1, false, true};
            }
        } else if (size > 0 && q + 1 < size) {
            to = {q + 1, false, (q + 1) % kGroupSize != 1};
        } else if (size > 0 && q + 1 == size) {
            to = {size, false, true};
        }
        break;
    case Key::Up:
        if (q >= kBytesPerLine)
            to.position = q - kBytesPerLine;
        break;
    case Key::Down:
        // A step past the last byte goes to the end position instead of keeping the column: with
        // size 0x20, 0x12 would become 0x22 and lands on 0x20.
        if (size == 0 || uint64_t(q) + kBytesPerLine > uint64_t(size) - 1)
            to = {size, from.inHex, true};
        else
            to.position = q + kBytesPerLine;
        break;
    case Key::PageUp:
    case Key::PageDown:
        // One step less than the page, so one line stays in common; a page of one line or less
        // does not move.
        for (int i = 0; i < pageLines - 1; ++i)
            to = moveCaret(key == Key::PageUp ? Key::Up : Key::Down, to, size, pageLines);
        break;
    case Key::Home:
        to = {q & ~0xFu, from.inHex, true};
        break;
    case Key::End:
        // Stops at the last byte on a short line: with size 0x14, End from 0x12 gives 0x13. Empty
        // data leaves the caret where it is.
        if (size > 0)
            to = {std::min<uint32_t>(size - 1, q | 0xFu), from.inHex, false};
        break;
    }
    return to;
}

} // namespace MemoryPane::layout
