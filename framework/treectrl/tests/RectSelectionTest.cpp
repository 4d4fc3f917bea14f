// The rubber band's correction over a small fake geometry: four rows of 10 pixels, three
// columns of 30 pixels.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "zfw/ctrl/CorrectRectSelection.h"

using namespace Zfw::Ctrl;

namespace {

TEST(RectSelection, CaseCodesAndStrips)
{
    struct Case {
        RECT oldRect, newRect;
        int code;
        size_t strips;
    };
    const Case cases[] = {
        {{10, 10, 40, 40}, {10, 10, 40, 40}, 77, 0},
        {{10, 10, 40, 40}, {10, 10, 60, 40}, 71, 1}, // grown right
        {{10, 10, 40, 40}, {5, 10, 40, 40}, 72, 1},  // grown left
        {{10, 10, 40, 40}, {10, 10, 40, 30}, 37, 1}, // shrunk at the bottom
        {{10, 10, 40, 40}, {10, 20, 40, 40}, 47, 1}, // shrunk at the top
        {{10, 10, 40, 40}, {40, 10, 70, 40}, 75, 2}, // flipped over the anchor
        {{10, 10, 40, 40}, {20, 10, 50, 40}, 76, 2}, // both ends moved
        {{10, 10, 40, 40}, {10, 10, 60, 50}, 11, 2}, // grown right and down
        {{10, 10, 40, 40}, {10, 10, 30, 50}, 13, 2}, // shrunk right, grown down
    };
    for (const Case& c : cases) {
        int code = 0;
        std::vector<RectStrip> strips = rectSelectionStrips(c.oldRect, c.newRect, code);
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.strips, strips.size()) << code;
    }
    int code = 0;
    // Vertical 3, horizontal 7: a leave strip over the rows from new bottom + 1 to old bottom.
    std::vector<RectStrip> leave = rectSelectionStrips({10, 10, 40, 40}, {10, 10, 40, 30}, code);
    EXPECT_FALSE(leave[0].join);
    EXPECT_EQ(31, leave[0].rect.top);
    EXPECT_EQ(40, leave[0].rect.bottom);
    EXPECT_EQ(10, leave[0].rect.left);
    EXPECT_EQ(40, leave[0].rect.right);
    // Two one-ended moves: the strips cover the symmetric difference, each pixel once.
    RECT o{10, 10, 40, 40}, n{10, 10, 30, 50};
    std::vector<RectStrip> both = rectSelectionStrips(o, n, code);
    auto inside = [](const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; };
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 60; ++y) {
            int covered = 0;
            for (const RectStrip& strip : both)
                covered += inside(strip.rect, x, y) ? 1 : 0;
            EXPECT_EQ(inside(o, x, y) != inside(n, x, y) ? 1 : 0, covered) << x << "," << y;
        }
}

// Rows r0..r3 at y 0..39, columns c0..c2 at x 0..89; the selection as a set of (row, column).
class FakeBand : public RectSelectionHost {
public:
    std::vector<BandRow> rowsMeeting(int top, int bottom) override
    {
        std::vector<BandRow> rows;
        for (int i = 0; i < 4; ++i) {
            BandRow row;
            row.entry = reinterpret_cast<Entry*>(static_cast<intptr_t>(i + 1));
            row.top = i * 10;
            row.bottom = row.top + 9;
            row.left = 0;
            row.right = rowRight[i];
            if (row.bottom >= top && (row.top <= bottom || (i == 3 && bottom > 39)))
                rows.push_back(row);
        }
        return rows;
    }
    bool cellSelection() const override { return cells; }
    std::vector<std::pair<int, int>> columnSpans() override { return {{0, 29}, {30, 59}, {60, 89}}; }
    void setRowSelected(Entry* row, bool on) override { toggle(row, -1, on); }
    void setCellSelected(Entry* row, int column, bool on) override { toggle(row, column, on); }

    void toggle(Entry* row, int column, bool on)
    {
        ++changes;
        auto key = std::make_pair(static_cast<int>(reinterpret_cast<intptr_t>(row)) - 1, column);
        if (on)
            selected.insert(key);
        else
            selected.erase(key);
    }

    bool cells = true;
    int rowRight[4] = {40, 40, 40, 40};
    std::set<std::pair<int, int>> selected;
    int changes = 0;
};

using Cells = std::set<std::pair<int, int>>;

TEST(RectSelection, MovesSelectWhatEntersAndDeselectWhatLeaves)
{
    FakeBand band;
    CorrectRectSelection corrector;
    corrector.bind(&band);
    band.selected = {{0, 0}, {0, 1}}; // the first rectangle, (5, 2) to (40, 8)
    RECT previous{5, 2, 40, 8};
    // No change: nothing.
    EXPECT_FALSE(corrector.correct(previous, previous));
    EXPECT_EQ(0, band.changes);
    // A few pixels right inside column 1: no cell changes.
    EXPECT_TRUE(corrector.correct(RECT{5, 2, 45, 8}, previous));
    EXPECT_EQ(71, corrector.lastCase());
    EXPECT_EQ(0, band.changes);
    // Down into row 2 and right into column 2.
    corrector.correct(RECT{5, 2, 65, 25}, RECT{5, 2, 45, 8});
    EXPECT_EQ((Cells{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}), band.selected);
    // Back across the anchor: the old area goes, the new one comes, in one step.
    corrector.correct(RECT{0, 2, 5, 25}, RECT{5, 2, 65, 25});
    EXPECT_EQ(76, corrector.lastCase());
    EXPECT_EQ((Cells{{0, 0}, {1, 0}, {2, 0}}), band.selected);
    // Below the last row: up to the last row.
    corrector.correct(RECT{0, 2, 5, 200}, RECT{0, 2, 5, 25});
    EXPECT_EQ((Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}), band.selected);
}

TEST(RectSelection, RowsCountOnlyWhenTheirMeetingStateChanges)
{
    FakeBand band;
    band.cells = false;
    band.rowRight[1] = 20; // row 1's label ends at x 20
    CorrectRectSelection corrector;
    corrector.bind(&band);
    band.selected = {{0, -1}, {1, -1}};
    // Narrowed to the right of row 1's label: row 1 leaves, row 0 stays without a change.
    corrector.correct(RECT{25, 2, 30, 15}, RECT{5, 2, 30, 15});
    EXPECT_EQ((Cells{{0, -1}}), band.selected);
    EXPECT_EQ(1, band.changes);
    // Widened again: row 1 comes back, row 0 is not selected twice.
    corrector.correct(RECT{5, 2, 30, 15}, RECT{25, 2, 30, 15});
    EXPECT_EQ((Cells{{0, -1}, {1, -1}}), band.selected);
    EXPECT_EQ(2, band.changes);
}

} // namespace
