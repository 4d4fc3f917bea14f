/*
 * Checks the column list's arithmetic on three fixed columns: spans, totals, hit tests, searches
 * by edge and the selection flag. Indices past the end and an empty list are covered as well. The
 * last test turns to output records, which must own their text and report the widest row.
 */
#include <gtest/gtest.h>

#include "zfw/ctrl/ColumnList.h"

using namespace Zfw::Ctrl;

namespace {

// Columns of widths 10, 20, 30: spans 0-9, 10-29, 30-59.
ColumnList threeColumns()
{
    ColumnList list;
    int id = 100;
    // Identifiers run from 100 to 102, and only the middle column has its flag set.
    for (int width : {10, 20, 30})
        list.columns().emplace_back(new RealColumn(string(), width, id++, width == 20));
    return list;
}

} // namespace

TEST(ColumnList, GeometryOfTheColumns)
{
    ColumnList list = threeColumns();
    EXPECT_EQ(list.columnLeft(2), 30);
    EXPECT_EQ(list.columnSpan(1), std::make_pair(10, 29));
    EXPECT_EQ(list.columnsWidth(), 60);
    EXPECT_EQ(list.columnWidthAndTotal(2), std::make_pair(30, 60));
    // An index past the end gives -1 as the width but still the full total.
    EXPECT_EQ(list.columnWidthAndTotal(3), std::make_pair(-1, 60));
    EXPECT_EQ(list.columnAtContentX(0), 0);
    EXPECT_EQ(list.columnAtContentX(29), 1);
    EXPECT_EQ(list.columnAtContentX(59), 2);
    EXPECT_EQ(list.columnAtContentX(60), -1); // the total width
    EXPECT_TRUE(list.columnFlag(1));
    EXPECT_FALSE(list.columnFlag(3));
    EXPECT_EQ(list.columnAt(2).identifier, 102);

    ColumnList none;
    EXPECT_EQ(none.columnSpan(0), std::make_pair(0, 0));
    EXPECT_EQ(none.columnsWidth(), 0);
    EXPECT_EQ(none.columnAtContentX(0), -1);
}

TEST(ColumnList, ColumnsStartingAndEndingAtAnEdge)
{
    ColumnList list = threeColumns();
    // The search goes right from the given index to the first column whose left edge is at or past
    // x; columns 1 and 2 start at 10 and 30. A limit of -1 sets no bound.
    EXPECT_EQ(list.columnStartingAt(1, 10, -1), 1);
    EXPECT_EQ(list.columnStartingAt(1, 11, -1), 2);
    EXPECT_EQ(list.columnStartingAt(1, 11, 1), -1); // at the limit
    EXPECT_EQ(list.columnStartingAt(2, 31, -1), -1); // the last column
    // This search goes left, to a column whose last pixel is at or before x: column 1 ends at 29,
    // so 28 falls back to column 0.
    EXPECT_EQ(list.columnEndingAt(1, 29, -1), 1);
    EXPECT_EQ(list.columnEndingAt(1, 28, -1), 0);
    EXPECT_EQ(list.columnEndingAt(0, 5, -1), -1);
    EXPECT_EQ(list.columnEndingAt(2, 5, 2), -1);
}

TEST(ColumnList, SelectedColumns)
{
    ColumnList list = threeColumns();
    EXPECT_FALSE(list.clearColumnSelection());
    list.setColumnSelected(true, 3); // past the end: nothing
    EXPECT_FALSE(list.isColumnSelected(3));
    EXPECT_FALSE(list.clearColumnSelection());
    list.setColumnSelected(true, 1);
    EXPECT_TRUE(list.isColumnSelected(1));
    // The result tells whether a selection was there to clear.
    EXPECT_TRUE(list.clearColumnSelection());
    EXPECT_FALSE(list.isColumnSelected(1));
}

TEST(OutputRecords, StoredFragmentsKeepTheirOwnCharacters)
{
    std::wstring line = L"abcdef";
    ClipOutput clip;
    clip.fragments[0] = TextFragment{true, L"...", 3, 0, 9, 0, 2};
    clip.fragments[1] = TextFragment{true, line.data() + 3, 3, 1, 18, 0, 2};
    SubitemSubstringOutputData record(2, 0);
    record.storeFragments(clip);
    // Overwriting the source line shows that the record copied the characters instead of keeping
    // the fragment's pointer.
    line = L"xxxxxx";
    EXPECT_EQ(record.fragments[0].chars.convertToWide(), L"...");
    EXPECT_EQ(record.fragments[1].chars.convertToWide(), L"def");
    EXPECT_EQ(record.fragments[1].offsetX, 1);
    EXPECT_EQ(record.fragments[1].widthPx, 18);
    EXPECT_FALSE(record.fragments[2].visible);
    EXPECT_EQ(record.left, 1);
    EXPECT_EQ(record.right, -1);

    ViewOutputData view;
    // The largest value sits in the middle, so taking the first or last row would fail.
    for (int right : {40, 75, 12}) {
        ztk::auto_ptr<EntryOutputData> row(new EntryOutputData(8, 0, 15));
        row->highlightRight = right;
        view.entries.push_back(row);
    }
    EXPECT_EQ(view.maxTextWidth(), 75);
}
