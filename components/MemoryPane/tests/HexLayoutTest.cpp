// The hex editor's line texts, caret geometry, hit test and movement keys.
#include <gtest/gtest.h>

#include "HexLayout.h"

#include <map>

using namespace MemoryPane::layout;

namespace {

const Metrics kMetrics{8, 15};

ByteLookup bytes(std::map<uint32_t, ByteView> known)
{
    // The map is captured by value because the lookup outlives this function's parameter.
    return [known](uint32_t offset) {
        const auto found = known.find(offset);
        return found == known.end() ? ByteView{} : found->second;
    };
}

ByteView available(uint8_t value)
{
    return {ByteView::Available, value};
}

// Fixes the column layout the caret and hit test cases rely on: 8 address digits and 2 blanks, hex
// cells of 3 columns from column 10 with one more blank before byte 8, characters from column 60
// with a blank between their groups.
TEST(HexLayout, LineTexts)
{
    const ByteLookup lookup = bytes({{0, available(0x41)}, {1, available(0x7F)}, {2, available(0xE9)},
                                     {3, available(0x1F)}, {4, {ByteView::Unreadable, 0}}, {32, available(1)},
                                     {33, available(2)}, {34, available(3)}, {35, available(4)}});
    const std::string full = lineText(0x1000, 0, 16, lookup);
    EXPECT_EQ(full, "00001000  41 7F E9 1F xx ?? ?? ??  ?? ?? ?? ?? ?? ?? ?? ??  A\x7F\xE9..... ........");
    EXPECT_EQ(full.size(), size_t(kLineWidth));

    // A short line is padded to full width: 22 columns of address and bytes, 38 blanks up to
    // column 60, 4 characters, 13 blanks, 77 in all.
    const std::string last = lineText(0x1020, 32, 4, lookup);
    EXPECT_EQ(last, "00001020  01 02 03 04 " + std::string(38, ' ') + "...." + std::string(13, ' '));
    EXPECT_EQ(last.size(), size_t(kLineWidth));

    const std::string copied = copyLineText(0x1000, 32, 4, lookup);
    EXPECT_EQ(copied.substr(0, 22), "00001000  01 02 03 04 ");
    EXPECT_EQ(copied.size(), size_t(kLineWidth));
    EXPECT_EQ(copyLineText(0xABC0, 3, 2, lookup).substr(0, 16), "0000abc0  1f ?? ");
    EXPECT_EQ(copyLineText(0xABC0, 3, 2, lookup).substr(60, 2), ".?");
}

TEST(HexLayout, CaretPoints)
{
    struct Case {
        Spot spot;
        int vertical, horizontal;
        POINT expected;
    } cases[] = {
        {{0, true, true}, 0, 0, {5 + 10 * 8, 0}},
        {{0, true, false}, 0, 0, {5 + 11 * 8, 0}},
        {{8, true, true}, 0, 0, {5 + 35 * 8, 0}},
        {{17, false, true}, 0, 0, {5 + 61 * 8, 15}},
        {{24, false, false}, 0, 0, {5 + 70 * 8, 15}},
        {{40, true, true}, 1, 16, {5 + 35 * 8 - 16, 15}},
    };
    for (const Case& c : cases) {
        const POINT p = caretPoint(c.spot, kMetrics, c.vertical, c.horizontal);
        EXPECT_EQ(p.x, c.expected.x) << c.spot.position;
        EXPECT_EQ(p.y, c.expected.y) << c.spot.position;
    }
}

TEST(HexLayout, HitTest)
{
    const Client client{700, 100}; // six full lines and a partial one
    // Takes fractional columns to aim inside a cell. Column 9.6 gives pixel 81, 4 before the cell
    // at 85, and still hits its first digit.
    auto at = [](double column) { return LONG(5 + column * 8); };
    struct Case {
        const char* what;
        POINT point;
        uint32_t size;
        std::optional<Spot> expected;
    } cases[] = {
        {"address column", {at(5), 2}, 64, std::nullopt},
        {"first digit", {at(10.2), 2}, 64, Spot{0, true, true}},
        {"second digit", {at(11.5), 2}, 64, Spot{0, true, false}},
        {"half a cell early", {at(9.6), 2}, 64, Spot{0, true, true}},
        {"group gap", {at(34), 2}, 64, std::nullopt},
        {"byte 8", {at(35.2), 2}, 64, Spot{8, true, true}},
        {"pane gap", {at(59), 2}, 64, std::nullopt},
        {"character left half", {at(61.2), 17}, 64, Spot{17, false, true}},
        {"character right half", {at(61.7), 17}, 64, Spot{17, false, false}},
        {"right of the characters", {at(78), 2}, 64, std::nullopt},
        {"end position cell", {at(10.2), 4 * 15 + 2}, 64, Spot{64, true, true}},
        {"beyond the end cell", {at(13.2), 4 * 15 + 2}, 64, std::nullopt},
        {"end cell after 4 bytes", {at(22.8), 2 * 15 + 2}, 36, Spot{36, true, true}},
        {"below the end line", {at(10.2), 3 * 15 + 2}, 36, std::nullopt},
        {"partial bottom line with data below", {at(10.2), 6 * 15 + 5}, 0x1000, std::nullopt},
        {"right of the client", {720, 2}, 64, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto hit = hitTest(c.point, kMetrics, 0, 0, client, c.size);
        EXPECT_EQ(hit.has_value(), c.expected.has_value()) << c.what;
        // Both must hold a value before they are dereferenced; a mismatch in presence is already
        // reported above.
        if (hit && c.expected)
            EXPECT_EQ(*hit, *c.expected) << c.what << " got " << hit->position << " " << hit->firstSide;
    }
}

// Positions run from 0 to size, the end position having only a first side. In the character pane
// the right edge of byte 7 and the left edge of byte 8 are separate stops, as the group gap lies
// between them.
TEST(HexLayout, MovementKeys)
{
    struct Case {
        const char* what;
        Key key;
        Spot from;
        uint32_t size;
        Spot expected;
    } cases[] = {
        {"left to first digit", Key::Left, {5, true, false}, 36, {5, true, true}},
        {"left to previous byte", Key::Left, {5, true, true}, 36, {4, true, false}},
        {"left at start", Key::Left, {0, true, true}, 36, {0, true, true}},
        {"right to second digit", Key::Right, {5, true, true}, 36, {5, true, false}},
        {"right to next byte", Key::Right, {5, true, false}, 36, {6, true, true}},
        {"right from last byte to end", Key::Right, {35, true, false}, 36, {36, true, true}},
        {"right at end", Key::Right, {36, true, true}, 36, {36, true, true}},
        {"char right before group gap", Key::Right, {7, false, true}, 36, {7, false, false}},
        {"char right after gap", Key::Right, {7, false, false}, 36, {8, false, true}},
        {"char left at group start", Key::Left, {8, false, true}, 36, {7, false, false}},
        {"char left from right edge at group start", Key::Left, {8, false, false}, 36, {8, false, true}},
        {"char right from last", Key::Right, {35, false, false}, 36, {36, false, true}},
        {"up", Key::Up, {20, true, false}, 36, {4, true, false}},
        {"up on first line", Key::Up, {4, true, false}, 36, {4, true, false}},
        {"down past the data", Key::Down, {20, true, false}, 36, {36, true, true}},
        {"down", Key::Down, {3, false, false}, 36, {19, false, false}},
        {"page down", Key::PageDown, {0, true, true}, 0x1000, {64, true, true}},
        {"page up", Key::PageUp, {100, true, true}, 0x1000, {36, true, true}},
        {"end of full line", Key::End, {3, true, true}, 36, {15, true, false}},
        {"end of short line", Key::End, {33, true, true}, 36, {35, true, false}},
        {"home", Key::Home, {15, true, false}, 36, {0, true, true}},
    };
    // With 5 lines in view a page moves 4, so one line stays in sight: 0 goes to 64, and 100 back
    // to 36.
    for (const Case& c : cases)
        EXPECT_EQ(moveCaret(c.key, c.from, c.size, 5), c.expected) << c.what;
}

} // namespace
