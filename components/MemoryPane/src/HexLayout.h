// The hex editor's geometry as pure functions: the text of a line, where the caret stands, what a
// point hits, and where a movement key takes the caret. Positions are offsets from the range
// start; position `size` is the end position, one past the last byte.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace MemoryPane::layout {

constexpr uint32_t kBytesPerLine = 16;
constexpr uint32_t kGroupSize = 8;
constexpr int kLeftMargin = 5;
constexpr int kHexColumn = 10;
constexpr int kHexCellWidth = 3;
constexpr int kTextColumn = 60;
constexpr int kLineWidth = 77;

struct Spot {
    uint32_t position = 0;
    bool inHex = true;
    bool firstSide = true; // hexadecimal: the high digit; characters: the left edge
    bool operator==(const Spot&) const = default;
};

struct Metrics {
    int charWidth;
    int lineHeight;
};

// What the cache says of one byte.
struct ByteView {
    enum Kind { Unknown, Unreadable, Available } kind = Unknown;
    uint8_t value = 0;
};
using ByteLookup = std::function<ByteView(uint32_t offset)>;

// The painted text of the line whose first byte is at `offset`, with `count` bytes on it (the
// rest blank); `lineAddress` is printed in its address column.
std::string lineText(uint32_t lineAddress, uint32_t offset, uint32_t count, const ByteLookup& byteAt);

// The copied text of a line: 77 columns, lower-case, no CR LF.
std::string copyLineText(uint32_t lineAddress, uint32_t offset, uint32_t count, const ByteLookup& byteAt);

// Character column of a byte's first digit or character.
int byteColumn(uint32_t indexInLine, bool inHex);

// The caret's point in client coordinates for the scroll positions (vertical in lines,
// horizontal in pixels).
POINT caretPoint(const Spot& spot, const Metrics& metrics, int verticalLine, int horizontalPixels);

struct Client {
    int width;
    int height;
};
// What a client point hits, or nothing.
std::optional<Spot> hitTest(POINT point, const Metrics& metrics, int verticalLine, int horizontalPixels,
                            const Client& client, uint32_t size);

enum class Key { Left, Right, Up, Down, PageUp, PageDown, Home, End };
// The caret after a movement key; pageLines is client height / line height.
Spot moveCaret(Key key, const Spot& from, uint32_t size, int pageLines);

} // namespace MemoryPane::layout
