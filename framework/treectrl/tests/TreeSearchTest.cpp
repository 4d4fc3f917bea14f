// Display-order navigation through closed branches and the cell search over it.
#include "TreeWindowFixture.h"

#include "zfw/ctrl/TreeSearch.h"

namespace {

class Search : public TreeWindow {
protected:
    // Top rows 1, 2, 3; row 1 has the closed children 11, 12, 13, and 12 has 121.
    void closedBranches()
    {
        controller->addRows(0, {1, 2, 3});
        controller->addRows(1, {11, 12, 13});
        controller->addRows(12, {121});
        control().reload();
        pump();
    }

    TreeSearch search(SortOrder order = {}) { return TreeSearch(view(), imp().model(), controller.get(), order); }
    SearchPosition at(int id, int column = 0) { return SearchPosition{row(id), entry(id), column}; }
    static int idOf(const SearchPosition& p) { return FakeTreeController::idOf(p.object); }

    // Every match of a search from `start` until it finds no more, as (row, column) pairs.
    std::vector<std::pair<int, int>> allMatches(TreeSearch& walker, const wchar_t* text, SearchPosition start,
                                                bool allColumns, bool lookClosed, bool up)
    {
        std::vector<std::pair<int, int>> found;
        for (int guard = 0; guard < 50; ++guard) {
            SearchPosition result;
            bool continues = false;
            if (!walker.find(string(text), start, result, allColumns, false, lookClosed, up, continues))
                break;
            found.push_back({idOf(result), result.column});
            if (!continues)
                break;
        }
        return found;
    }
};

TEST_F(Search, UnsortedRowsFollowTheControllersOrderThroughClosedBranches)
{
    closedBranches();
    TreeSearch walker = search();
    std::vector<int> down;
    for (SearchPosition p = at(1); p; p = walker.nextRow(p))
        down.push_back(idOf(p));
    EXPECT_EQ((std::vector<int>{1, 11, 12, 121, 13, 2, 3}), down);
    std::vector<int> upwards;
    for (SearchPosition p = at(3); p; p = walker.previousRow(p))
        upwards.push_back(idOf(p));
    EXPECT_EQ((std::vector<int>{3, 2, 13, 121, 12, 11, 1}), upwards);
    EXPECT_EQ(nullptr, entry(12)); // walked, never loaded
    EXPECT_EQ(13, FakeTreeController::idOf(walker.lastDescendant(row(1))));
    EXPECT_EQ(121, FakeTreeController::idOf(walker.lastDescendant(row(12))));
    EXPECT_FALSE(walker.lastDescendant(row(2)));
    EXPECT_FALSE(walker.firstInOrder({}));
    EXPECT_FALSE(walker.nextInOrder(row(99), walker.childrenOf(row(1))));
}

TEST_F(Search, SortedListsOrderByTheSortComparison)
{
    controller->texts = {{11, L"b"}, {12, L"c"}, {13, L"a"}};
    closedBranches();
    TreeSearch descending = search(SortOrder{true, 0, true, true, false});
    std::list<Object> children = descending.childrenOf(row(1));
    EXPECT_EQ(12, FakeTreeController::idOf(descending.firstInOrder(children)));
    EXPECT_EQ(13, FakeTreeController::idOf(descending.lastInOrder(children)));
    EXPECT_EQ(11, FakeTreeController::idOf(descending.nextInOrder(row(12), children)));
    EXPECT_EQ(13, FakeTreeController::idOf(descending.nextInOrder(row(11), children)));
    EXPECT_FALSE(descending.nextInOrder(row(13), children));
    EXPECT_EQ(12, FakeTreeController::idOf(descending.previousInOrder(row(11), children)));
    EXPECT_FALSE(descending.previousInOrder(row(12), children));
    EXPECT_EQ(12, idOf(descending.nextRow(at(1))));
    TreeSearch ascending = search(SortOrder{true, 0, false, true, false});
    EXPECT_EQ(13, FakeTreeController::idOf(ascending.firstInOrder(children)));
    // One element: first and last, no neighbours.
    std::list<Object> single{row(121)};
    EXPECT_EQ(121, FakeTreeController::idOf(ascending.lastInOrder(single)));
    EXPECT_FALSE(ascending.nextInOrder(row(121), single));
}

TEST_F(Search, LookClosedFindsInsideClosedBranchesWithoutOpeningThem)
{
    controller->texts = {{121, L"the needle"}};
    closedBranches();
    TreeSearch walker = search();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{121, 0}}), allMatches(walker, L"NEEDLE", at(1), false, true, false));
    EXPECT_EQ(nullptr, entry(121));
    EXPECT_TRUE(control().isEntryOpen(row(1)) == false);
    EXPECT_TRUE(allMatches(walker, L"needle", at(1), false, false, false).empty());
    // Without look-closed a position inside a closed branch steps out to the loaded rows.
    EXPECT_EQ(2, idOf(walker.step(SearchPosition{row(121), nullptr, 0}, false, false)));
    EXPECT_EQ(1, idOf(walker.step(SearchPosition{row(121), nullptr, 0}, false, true)));
    // Match case.
    SearchPosition start = at(1), result;
    bool continues = false;
    EXPECT_FALSE(walker.find(string(L"NEEDLE"), start, result, false, true, true, false, continues));
}

TEST_F(Search, StartCellFirstAllColumnsInTheDirectionNoWrapAround)
{
    control().setHeaderVisible(true);
    control().addColumn(string(L"A"), 0, 80);
    control().addColumn(string(L"B"), 1, 80);
    controller->cellTexts = {{{1, 0}, L"hit"}, {{2, 0}, L"hit"}, {{2, 1}, L"hit"}, {{3, 1}, L"none"}};
    load(3);
    TreeSearch walker = search();
    // Down from the matching cell: it comes first; no wrap to row 1 after the last row.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 0}, {2, 1}}), allMatches(walker, L"hit", at(2), true, false, false));
    // Up with all columns: the last column of each row is tested first.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}, {2, 0}, {1, 0}}),
              allMatches(walker, L"hit", at(3, 1), true, false, true));
    // One column only: the start column in every row.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}}), allMatches(walker, L"hit", at(1, 1), false, false, false));
    // A column beyond the columns matches in no row; an empty model finds nothing.
    SearchPosition beyond = at(1, 5), result;
    bool continues = false;
    EXPECT_FALSE(walker.find(string(L"hit"), beyond, result, false, false, false, false, continues));
    control().deleteAllEntries(true);
    SearchPosition gone{row(1), nullptr, 0};
    EXPECT_FALSE(walker.find(string(L"hit"), gone, result, true, false, true, false, continues));
}

TEST_F(Search, WidgetAndEmptyCellsNeverMatch)
{
    controller->texts = {{2, L""}};
    controller->widgets[{12, 0}] = nullptr; // a handler cell with no handler object still is a widget cell
    closedBranches();
    TreeSearch walker = search();
    EXPECT_FALSE(walker.cellContains(string(L"Row"), SearchPosition{row(12), nullptr, 0}, false));
    EXPECT_TRUE(walker.cellContains(string(L"Row"), SearchPosition{row(13), nullptr, 0}, false));
    EXPECT_FALSE(walker.cellContains(string(L""), at(2), false));
    EXPECT_TRUE(walker.cellContains(string(L"row 3"), at(3), false));
    EXPECT_FALSE(walker.cellContains(string(L"row 3"), at(3), true));
}

} // namespace
