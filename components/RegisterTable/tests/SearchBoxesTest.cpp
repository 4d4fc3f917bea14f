// The rules of the search and filter boxes: the ignore count, the prompt words on focus, and what
// each box's timer and the "Expanded Categories Only" click apply.
#include "SearchBoxes.h"

#include <gtest/gtest.h>

using namespace RegisterTable;

namespace {

using Calls = std::vector<std::pair<GridCall, SearchBox>>;

// Every box shows its prompt word, and the four programmatic changes are already ignored.
SearchBoxes prompted()
{
    // setText stores the text without raising the ignore count, so the tests start from a count of
    // zero.
    SearchBoxes boxes;
    for (SearchBox box : {SearchBox::RegistersSearch, SearchBox::RegistersFilter, SearchBox::CategoriesSearch,
                          SearchBox::CategoriesFilter})
        boxes.setText(box, SearchBoxes::promptOf(box));
    return boxes;
}

} // namespace

TEST(SearchBoxes, ProgrammaticChangesAreIgnoredOnceEach)
{
    SearchBoxes boxes = prompted();
    // Two calls bring the count to 2. Each change notification then takes one off and returns
    // false, down to 0, and the third finds nothing to ignore and returns true.
    boxes.programmaticChange();
    boxes.programmaticChange();
    EXPECT_FALSE(boxes.onTextChanged());
    EXPECT_FALSE(boxes.onTextChanged());
    EXPECT_TRUE(boxes.onTextChanged()); // the user's
    EXPECT_EQ(0, boxes.ignoreCount());

    // A timer that fires while a change is still to be ignored is swallowed by it.
    boxes.programmaticChange();
    // The timer uses up the pending change the way a text notification would: the plan is empty
    // and the count goes from 1 to 0.
    EXPECT_TRUE(boxes.onTimer(SearchBox::RegistersSearch).calls.empty());
    EXPECT_EQ(0, boxes.ignoreCount());
}

TEST(SearchBoxes, FocusClearsThePromptAndAnEmptyBoxGetsItBack)
{
    SearchBoxes boxes = prompted();
    // True means the stored text was changed, here from the prompt to empty.
    EXPECT_TRUE(boxes.onFocusGained(SearchBox::RegistersSearch));
    EXPECT_EQ("", boxes.text(SearchBox::RegistersSearch));
    EXPECT_TRUE(boxes.onFocusLost(SearchBox::RegistersSearch));
    EXPECT_EQ("Search", boxes.text(SearchBox::RegistersSearch));
    // Clearing the prompt and restoring it add one each. No change notification has come in to
    // take them off, so the count stands at 2.
    EXPECT_EQ(2, boxes.ignoreCount()); // neither change runs a search

    boxes.setText(SearchBox::RegistersFilter, "CTRL");
    // Typed text is neither cleared on entering the box nor replaced on leaving it, so both calls
    // return false.
    EXPECT_FALSE(boxes.onFocusGained(SearchBox::RegistersFilter));
    EXPECT_FALSE(boxes.onFocusLost(SearchBox::RegistersFilter));
    EXPECT_EQ("CTRL", boxes.text(SearchBox::RegistersFilter));
}

TEST(SearchBoxes, EachTimerAppliesItsBoxAndTheBoxesThatHoldTypedText)
{
    // Each row types texts into prompted boxes, fires one timer, and lists the boxes that must
    // return to their prompt and the grid calls expected. The calls are compared in order: filters
    // come before the search, and the register filter before the category filter, whichever filter
    // box fired.
    const struct {
        const char* name;
        SearchBox fired;
        // Boxes not listed here keep their prompt word, which must count as empty and not be
        // searched for.
        std::vector<std::pair<SearchBox, const char*>> typed;
        std::vector<SearchBox> restored;
        Calls calls;
    } cases[] = {
        {"registers search clears the categories search", SearchBox::RegistersSearch,
         {{SearchBox::RegistersSearch, "HT"}, {SearchBox::CategoriesSearch, "Tim"}},
         {SearchBox::CategoriesSearch},
         {{GridCall::Search, SearchBox::RegistersSearch}}},
        {"categories search clears the registers search", SearchBox::CategoriesSearch,
         {{SearchBox::RegistersSearch, "HT"}, {SearchBox::CategoriesSearch, "Tim"}},
         {SearchBox::RegistersSearch},
         {{GridCall::SearchCategory, SearchBox::CategoriesSearch}}},
        {"registers filter re-applies a typed category filter and search", SearchBox::RegistersFilter,
         {{SearchBox::RegistersFilter, "TOTAL"}, {SearchBox::CategoriesFilter, "Tim"}, {SearchBox::RegistersSearch, "V"}},
         {},
         {{GridCall::Filter, SearchBox::RegistersFilter}, {GridCall::FilterCategory, SearchBox::CategoriesFilter},
          {GridCall::Search, SearchBox::RegistersSearch}}},
        {"categories filter leaves prompted register boxes alone", SearchBox::CategoriesFilter,
         {{SearchBox::CategoriesFilter, "Sca"}},
         {},
         {{GridCall::FilterCategory, SearchBox::CategoriesFilter}}},
        {"categories filter re-applies typed register boxes", SearchBox::CategoriesFilter,
         {{SearchBox::CategoriesFilter, "Sca"}, {SearchBox::RegistersFilter, "S"}, {SearchBox::RegistersSearch, "SC"}},
         {},
         {{GridCall::Filter, SearchBox::RegistersFilter}, {GridCall::FilterCategory, SearchBox::CategoriesFilter},
          {GridCall::Search, SearchBox::RegistersSearch}}},
    };
    for (const auto& c : cases) {
        // A fresh object for each row, so texts and ignore counts do not carry over.
        SearchBoxes boxes = prompted();
        for (const auto& [box, text] : c.typed)
            boxes.setText(box, text);
        // One call returns the plan and also changes the boxes, so both are checked below.
        const SearchPlan plan = boxes.onTimer(c.fired);
        EXPECT_EQ(c.restored, plan.promptsRestored) << c.name;
        EXPECT_EQ(c.calls, plan.calls) << c.name;
        for (SearchBox box : c.restored)
            EXPECT_TRUE(boxes.showsPrompt(box)) << c.name;
        // Each restored prompt is a programmatic change and adds one: the count is 1 in the two
        // search rows and 0 in the filter rows.
        EXPECT_EQ(static_cast<int>(c.restored.size()), boxes.ignoreCount()) << c.name;
    }
}

TEST(SearchBoxes, ExpandedOnlyReappliesOnlyTypedRegisterBoxes)
{
    SearchBoxes boxes = prompted();
    // With prompts in all four boxes there is nothing to apply again.
    EXPECT_TRUE(boxes.onExpandedOnlyClicked().calls.empty());
    boxes.setText(SearchBox::RegistersFilter, "TOTAL");
    EXPECT_EQ((Calls{{GridCall::Filter, SearchBox::RegistersFilter}}), boxes.onExpandedOnlyClicked().calls);
    // The filter text from the step above is still there, so the next plan holds both calls, with
    // the filter ahead of the search.
    boxes.setText(SearchBox::RegistersSearch, "H");
    EXPECT_EQ((Calls{{GridCall::Filter, SearchBox::RegistersFilter}, {GridCall::Search, SearchBox::RegistersSearch}}),
              boxes.onExpandedOnlyClicked().calls);
}

TEST(SearchBoxes, TimersAreTheFourBoxes)
{
    // Left without a value, so it is read only after boxOfTimer has returned true.
    SearchBox box;
    // The timer ids run from 321 to 324. The test checks both ends of that range and the ids next
    // to it, 320 and 325, which belong to no box.
    EXPECT_TRUE(SearchBoxes::boxOfTimer(321, box));
    EXPECT_EQ(SearchBox::RegistersSearch, box);
    EXPECT_TRUE(SearchBoxes::boxOfTimer(324, box));
    EXPECT_EQ(SearchBox::CategoriesFilter, box);
    EXPECT_FALSE(SearchBoxes::boxOfTimer(320, box));
    EXPECT_FALSE(SearchBoxes::boxOfTimer(325, box));
}
