/*
 * Checks the tree's data side without a window: how entries are ordered, listed, selected and
 * removed, and when a selection change reaches the controller. The fixture builds entries with a
 * fake measurer, attaches them to a fresh model for each test, and compares the model's answers
 * with the expected rows. Selection calls only gather pending changes in the model; the controller
 * hears of them when reportPendingChanges is called. The last test needs no model and covers how
 * repaint requests add up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakeMeasurer.h"
#include "zfw/ctrl/SelectionModel.h"
#include "zfw/ctrl/TreeCtrlController.h"

using namespace Zfw::Ctrl;

namespace {

// Carried by each entry the fixture makes; visibleNames casts the entry's object back to this type
// without a check, so an entry with another kind of object must not be added here.
class Row : public ztk::ref_obj {
public:
    explicit Row(const wchar_t* name_) : name(name_) {}
    std::wstring name;
};

// Counts selection reports. It supplies no parameters and no comparison of its own, so external
// sorting runs on the base class's order.
class CountingController : public TreeCtrlController {
public:
    void onGetMainEntryParameters(Object, EntryQueryFlag, MainEntryParameters&) override {}
    void onGetMainSubitemParameters(Object, unsigned long, SubitemQueryFlag, MainSubitemParameters&) override {}
    void onSelChanged() override { ++selChanged; }
    int selChanged = 0;
};

// A model whose entries carry texts in their columns.
class ModelFixture : public ::testing::Test {
protected:
    // The entry returned is not yet in the model, even when a parent is given; the caller has to
    // add it.
    ztk::auto_ptr<Entry> make(const std::vector<std::wstring>& texts, Entry* parent = nullptr, bool wholeRow = false)
    {
        ztk::auto_ptr<Entry> entry(new Entry(&model, parent, new Row(texts.empty() ? L"" : texts[0].c_str()), &view));
        // Set before the cells go in, because a whole-row entry folds inserted cells into one.
        if (wholeRow) {
            MainEntryParameters appearance;
            appearance.wholeRow = true;
            entry->setAppearance(appearance);
        }
        for (size_t c = 0; c < texts.size(); ++c)
            entry->insertTextCell(c, 50, 0, 0, CellStyle{}, nullptr, string(texts[c]));
        return entry;
    }

    Entry* top(const std::vector<std::wstring>& texts, bool wholeRow = false)
    {
        auto entry = make(texts, nullptr, wholeRow);
        model.addTopEntry(entry, nullptr);
        // The raw pointer stays usable after the local reference ends because the model holds the
        // entry; it must not be used once the entry is removed.
        return entry.get();
    }

    Entry* child(Entry* parent, const wchar_t* text)
    {
        auto entry = make({text}, parent);
        // A null third argument appends, so children appear in the order of the calls.
        model.addChildEntry(parent, entry, nullptr);
        return entry.get();
    }

    std::wstring visibleNames() const
    {
        // Each name is followed by a space, the last one too, so expected strings end in a space.
        std::wstring names;
        for (Entry* e : model.visibleEntries())
            names += static_cast<Row*>(e->getObject().get())->name + L" ";
        return names;
    }

    // Declared before the model and so destroyed after it, since the entries are built with a
    // pointer to this view.
    FakeMeasurer view;
    RealTreeCtrlModel model;
    CountingController controller;
};

} // namespace

TEST_F(ModelFixture, SortedInsertionGoesBeforeEqualsAndResortIsStable)
{
    Entry* b1 = top({L"b"});
    std::vector<Entry*> equals;
    for (int i = 0; i < 3; ++i) {
        auto entry = make({L"a"});
        model.addTopEntrySorted(entry, &controller, 0, false, false);
        equals.push_back(entry.get());
    }
    auto c = make({L"c"});
    model.addTopEntrySorted(c, &controller, 0, false, false);
    // Each new "a" went before the earlier ones.
    std::vector<Entry*> order(model.visibleEntries().begin(), model.visibleEntries().end());
    EXPECT_EQ(order, (std::vector<Entry*>{equals[2], equals[1], equals[0], b1, c.get()}));

    // Only unequal texts change places. Simply reversing the ascending list would put equals[0]
    // ahead of equals[2]; a stable sort keeps 2, 1, 0.
    model.setSortAndResort(&controller, 0, true, false); // descending
    order.assign(model.visibleEntries().begin(), model.visibleEntries().end());
    EXPECT_EQ(order, (std::vector<Entry*>{c.get(), b1, equals[2], equals[1], equals[0]}));
    model.setSortAndResort(&controller, 0, false, false);
    order.assign(model.visibleEntries().begin(), model.visibleEntries().end());
    EXPECT_EQ(order, (std::vector<Entry*>{equals[2], equals[1], equals[0], b1, c.get()}));
}

TEST_F(ModelFixture, WholeRowEntriesSortAsEmptyOutsideTheMainColumn)
{
    Entry* plain = top({L"m", L"b"});
    Entry* whole = top({L"z"}, true);
    model.setSortAndResort(&controller, 1, false, false);
    EXPECT_EQ(model.firstVisible(), whole); // "" < "b"
    model.setSortAndResort(&controller, 0, false, false);
    EXPECT_EQ(model.firstVisible(), plain); // "m" < "z" in the main column
}

TEST_F(ModelFixture, ExternalSortAsksTheControllerInBothDirections)
{
    Entry* first = top({L"x"});
    Entry* second = top({L"x"});
    // The texts are equal and column 4 has no cell, so the order comes from the objects'
    // addresses. Allocation order is not fixed, hence the expected order is worked out at run
    // time.
    bool firstLower = first->getObject().get() < second->getObject().get();
    model.setSortAndResort(&controller, 4, false, true);
    EXPECT_EQ(model.firstVisible(), firstLower ? first : second);
    model.setSortAndResort(&controller, 4, true, true);
    EXPECT_EQ(model.firstVisible(), firstLower ? second : first);
}

TEST_F(ModelFixture, VisibleListFollowsOpensClosesAndMoves)
{
    Entry* a = top({L"a"});
    Entry* b = top({L"b"});
    Entry* a1 = child(a, L"a1");
    child(a, L"a2");
    child(a1, L"a11");
    child(b, L"b1");
    EXPECT_EQ(visibleNames(), L"a a1 a11 a2 b b1 ");
    EXPECT_EQ(model.entryCount(), 6u);

    // a11 goes with its parent, so the count drops by two, from 6 to 4.
    model.removeEntry(a1); // closing a1's parent branch removes its subtree
    EXPECT_EQ(visibleNames(), L"a a2 b b1 ");
    EXPECT_EQ(model.entryCount(), 4u);

    auto front = make({L"a0"}, a);
    // The third argument is the sibling to insert before; with a1 gone, that is a2.
    model.addChildEntry(a, front, a->getFirstChild());
    EXPECT_EQ(visibleNames(), L"a a0 a2 b b1 ");

    // b takes its child along, so b1 still follows it directly.
    model.moveSiblings(b, 1, a);
    EXPECT_EQ(visibleNames(), L"b b1 a a0 a2 ");
    // Null here does not mean the end, as it does when adding: a2, the last child, lands in front
    // of a0.
    model.moveSiblings(a->getLastChild(), 1, nullptr);
    EXPECT_EQ(visibleNames(), L"b b1 a a2 a0 ");

    EXPECT_EQ(model.nextVisible(model.lastVisible()), nullptr);
    EXPECT_EQ(model.previousVisible(model.firstVisible()), nullptr);
    // Positions count from zero; a0 is now the second child.
    EXPECT_EQ(model.childPosition(a->getLastChild()), 1);
    EXPECT_EQ(model.nextSibling(b), a);
    EXPECT_EQ(model.nextSibling(a), nullptr);
}

TEST_F(ModelFixture, EntryNavigationAndCaches)
{
    Entry* a = top({L"a"});
    Entry* a1 = child(a, L"a1");
    Entry* a2 = child(a, L"a2");
    Entry* a21 = child(a2, L"a21");
    EXPECT_EQ(a->getDepth(), 0u);
    EXPECT_EQ(a1->getDepth(), 1u);
    EXPECT_EQ(a->getRoot(), a);
    EXPECT_EQ(a21->getRoot(), a);
    EXPECT_EQ(a1->getNextSibling(), a2);
    EXPECT_EQ(a2->getNextSibling(), nullptr);
    EXPECT_EQ(a->getNextSibling(), nullptr);
    EXPECT_EQ(a->getDeepestLast(), a21);

    MainEntryParameters appearance;
    appearance.imageWithChildren = 3;
    appearance.imageWithoutChildren = 4;
    a->setAppearance(appearance);
    EXPECT_EQ(a->getImageIndex(), 3);
    // The image for an entry without children applies only after the last child has gone, so both
    // are removed.
    model.removeEntry(a1);
    model.removeEntry(a2);
    EXPECT_EQ(a->getImageIndex(), 4);

    // A shift moves the stored line number but does not make it valid; only setting it does, and a
    // changed cell width makes it invalid again.
    a->shiftFirstLine(5);
    EXPECT_EQ(a->getFirstLine(), 5);
    EXPECT_FALSE(a->isFirstLineValid());
    a->setFirstLine(2);
    EXPECT_TRUE(a->isFirstLineValid());
    a->setCellWidth(0, 30);
    EXPECT_FALSE(a->isFirstLineValid());

    a->setStateBits(Entry::LineMarkB);
    EXPECT_TRUE(a->testStateBits(0x30000));
    a->clearStateBits(Entry::LineMarkB);
    EXPECT_FALSE(a->testStateBits(0x30000));

    EXPECT_FALSE(a->isChildCountCached());
    a->setChildCount(7);
    EXPECT_TRUE(a->isChildCountCached());
    // Invalidating drops the cached mark and keeps the number, so the count still reads 7 although
    // no child is left.
    a->invalidateChildCount();
    EXPECT_FALSE(a->isChildCountCached());
    EXPECT_EQ(a->getChildCount(), 7u);
}

TEST_F(ModelFixture, WholeRowEntryKeepsOneCellAcrossColumns)
{
    Entry* whole = top({L"title"}, true);
    EXPECT_EQ(whole->getCellCount(), 1u);
    // Only the width of the added column counts: 50 from make plus 40 gives the single cell 90.
    whole->insertTextCell(3, 40, 0, 0, CellStyle{}, nullptr, string(std::wstring(L"ignored")));
    EXPECT_EQ(whole->getCellCount(), 1u);
    EXPECT_EQ(whole->getCellWidth(0), 90);
    whole->removeCell(2, 25); // acts on column 0: the placeholder again
    EXPECT_TRUE(whole->drawing().isPlaceholderOnly());
    EXPECT_EQ(whole->drawing().getCellWidth(0), 25);
}

TEST_F(ModelFixture, SelectThenDeselectLeavesNoPendingChange)
{
    // Single cells can be selected only when the model has columns; without them the whole row is
    // taken.
    model.setColumnCount(3);
    Entry* a = top({L"a", L"x", L"y"});
    EXPECT_TRUE(model.selectCell(a, 1));
    EXPECT_TRUE(a->testStateBits(Entry::Selected | Entry::PendingSelectionChange));
    EXPECT_TRUE(model.deselectCell(a, 1));
    EXPECT_FALSE(model.hasPendingChanges());
    EXPECT_FALSE(a->testStateBits(Entry::Selected | Entry::PendingSelectionChange));
    model.reportPendingChanges(controller);
    EXPECT_EQ(controller.selChanged, 0);

    model.selectEntry(a);
    model.selectCell(a, 2); // already selected: no change
    model.reportPendingChanges(controller);
    // The first report used up the pending change, so this second one must not call the
    // controller.
    model.reportPendingChanges(controller);
    EXPECT_EQ(controller.selChanged, 1);
    EXPECT_TRUE(model.isEntryFullySelected(a));
    // Columns 1 and 2 remain selected, which is enough for the entry to count as selected.
    model.deselectCell(a, 0);
    EXPECT_FALSE(model.isEntryFullySelected(a));
    EXPECT_TRUE(model.isEntrySelected(a));
}

TEST_F(ModelFixture, WithoutColumnsRowsAreSelectedWhole)
{
    Entry* a = top({L"a"});
    // With no column count set, the column number is ignored and column 0 reads as selected too.
    EXPECT_TRUE(model.selectCell(a, 4));
    EXPECT_TRUE(model.isCellSelected(a, 0));
    EXPECT_TRUE(model.isEntryFullySelected(a));
    EXPECT_TRUE(model.deselectEntry(a, false));
    EXPECT_FALSE(model.hasPendingChanges()); // the whole-entry change cancelled out
}

TEST_F(ModelFixture, ReversedRangeSelectsTheSameRows)
{
    std::vector<Entry*> rows;
    for (const wchar_t* name : {L"r0", L"r1", L"r2", L"r3", L"r4"})
        rows.push_back(top({name}));
    model.selectEntry(rows[0]);
    // The ends are given bottom up. The range replaces the selection, so r0 drops out and r1 to r3
    // remain.
    EXPECT_TRUE(model.selectRange(rows[3], rows[1]));
    std::vector<bool> selected;
    for (Entry* row : rows)
        selected.push_back(model.isEntrySelected(row));
    EXPECT_EQ(selected, (std::vector<bool>{false, true, true, true, false}));
    // The result tells whether the selection changed, not whether the range was valid.
    EXPECT_FALSE(model.selectRange(rows[1], rows[3])); // the same rows: nothing changes
    EXPECT_EQ(model.selectedCount(), 3u);
}

TEST_F(ModelFixture, CellRangeAndSelectOnly)
{
    model.setColumnCount(4);
    Entry* a = top({L"a", L"1", L"2", L"3"});
    Entry* b = top({L"b", L"1", L"2", L"3"});
    Entry* c = top({L"c", L"1", L"2", L"3"});
    model.selectEntry(c);
    // Rows and columns are both reversed; the block is columns 1 and 2 of a and b, and c loses its
    // earlier selection.
    model.selectCellRange(b, a, 2, 1);
    EXPECT_TRUE(model.isCellSelected(a, 1));
    EXPECT_TRUE(model.isCellSelected(b, 2));
    EXPECT_FALSE(model.isCellSelected(b, 3));
    EXPECT_FALSE(model.isEntrySelected(c));

    EXPECT_TRUE(model.selectOnly(a, 3));
    EXPECT_EQ(model.selectedCount(), 1u);
    EXPECT_FALSE(model.selectOnly(a, 3)); // that cell alone already
    // NoColumn stands for the whole row, and a null entry below stands for every row; the two can
    // be combined.
    EXPECT_TRUE(model.selectOnly(b, RealTreeCtrlModel::NoColumn));
    EXPECT_FALSE(model.selectOnly(b, RealTreeCtrlModel::NoColumn));
    EXPECT_TRUE(model.selectOnly(nullptr, 2));
    EXPECT_TRUE(model.allVisibleSelectedInColumn(2));
    EXPECT_FALSE(model.selectOnly(nullptr, 2));
    model.selectOnly(nullptr, RealTreeCtrlModel::NoColumn);
    EXPECT_TRUE(model.allVisibleSelected());
    // Replaces the full selection with columns 1 to 3 in all rows, so column 0 is cleared.
    model.selectColumnRange(3, 1);
    EXPECT_FALSE(model.isCellSelected(a, 0));
    EXPECT_TRUE(model.isCellSelected(c, 3));
}

TEST_F(ModelFixture, ShrinkingColumnCountDeselectsTheColumnsBeyond)
{
    model.setColumnCount(3);
    Entry* a = top({L"a", L"1", L"2"});
    Entry* b = top({L"b", L"1", L"2"});
    model.selectCell(a, 2);
    model.selectCell(b, 0);
    model.selectCell(b, 2);
    // Column 2 disappears. It was a's only selected cell, so a leaves the selection, while b stays
    // through column 0; the count is of entries, not cells.
    model.setColumnCount(2);
    EXPECT_FALSE(model.isEntrySelected(a));
    EXPECT_TRUE(model.isCellSelected(b, 0));
    EXPECT_FALSE(model.isCellSelected(b, 2));
    EXPECT_EQ(model.selectedCount(), 1u);
}

TEST_F(ModelFixture, DestroyedEntriesLeaveTheSelection)
{
    Entry* a = top({L"a"});
    Entry* a1 = child(a, L"a1");
    model.selectEntry(a1);
    model.selectEntry(a);
    // True extends the deselection to the descendants, so a1 is cleared along with a.
    EXPECT_TRUE(model.deselectEntry(a, true));
    EXPECT_EQ(model.selectedCount(), 0u);
    model.selectEntry(a1);
    // Removing the parent also destroys the selected a1; its pending change must go too, or a
    // later report would concern an entry that no longer exists.
    model.removeEntry(a);
    EXPECT_EQ(model.selectedCount(), 0u);
    EXPECT_FALSE(model.hasPendingChanges());
}

TEST(RepaintControlParams, RequestsAccumulateUntilReset)
{
    RepaintControlParams params;
    params.paintOnly(false);
    EXPECT_FALSE(params.relayout);
    EXPECT_FALSE(params.request(2, false, false));
    // The level only rises until reset: 2 followed by 1 stays 2.
    EXPECT_TRUE(params.request(1, true, false));
    EXPECT_EQ(params.level, 2);
    params.paintOnly(true);
    EXPECT_TRUE(params.present);
    EXPECT_TRUE(params.relayout);
    params.reset();
    EXPECT_FALSE(params.relayout || params.keepPosition || params.present || params.level);
}
