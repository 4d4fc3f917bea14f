/*
 * Turns focus changes, edits and timer ticks of the four boxes into a plan of prompts to restore
 * and grid calls to make, without touching a window. Whenever it changes a box's stored text
 * itself it raises the ignore count, and onTextChanged and onTimer each take one off per event
 * while the count is above zero. Prompt tests compare the stored text, so the caller must pass
 * typed text to setText before onTimer.
 */
#include "SearchBoxes.h"

namespace RegisterTable {

const char* SearchBoxes::promptOf(SearchBox box)
{
    return box == SearchBox::RegistersSearch || box == SearchBox::CategoriesSearch ? "Search" : "Filter";
}

unsigned SearchBoxes::timerOf(SearchBox box)
{
    switch (box) {
    case SearchBox::RegistersSearch: return kFirstTimer;
    case SearchBox::RegistersFilter: return kFirstTimer + 1;
    case SearchBox::CategoriesSearch: return kFirstTimer + 2;
    default: return kFirstTimer + 3;
    }
}

bool SearchBoxes::boxOfTimer(unsigned timer, SearchBox& box)
{
    for (SearchBox candidate : {SearchBox::RegistersSearch, SearchBox::RegistersFilter, SearchBox::CategoriesSearch,
                                SearchBox::CategoriesFilter}) {
        if (timerOf(candidate) == timer) {
            box = candidate;
            return true;
        }
    }
    return false;
}

bool SearchBoxes::onFocusGained(SearchBox box)
{
    if (!showsPrompt(box))
        return false;
    setText(box, "");
    programmaticChange();
    return true;
}

bool SearchBoxes::onFocusLost(SearchBox box)
{
    if (!text(box).empty())
        return false;
    setText(box, promptOf(box));
    programmaticChange();
    return true;
}

bool SearchBoxes::onTextChanged()
{
    if (m_ignoreCount <= 0)
        return true;
    --m_ignoreCount;
    return false;
}

// A box that already shows its prompt is skipped: raising the count for it would swallow a later
// edit of the user's.
void SearchBoxes::restorePrompt(SearchPlan& plan, SearchBox box)
{
    if (showsPrompt(box))
        return;
    plan.promptsRestored.push_back(box);
    setText(box, promptOf(box));
    programmaticChange();
}

// An emptied box does not show its prompt, so it still gets its call, with empty text.
void SearchBoxes::callUnlessPrompt(SearchPlan& plan, GridCall call, SearchBox box) const
{
    if (!showsPrompt(box))
        plan.calls.emplace_back(call, box);
}

SearchPlan SearchBoxes::onTimer(SearchBox box)
{
    SearchPlan plan;
    if (m_ignoreCount != 0) {
        --m_ignoreCount;
        return plan;
    }
    switch (box) {
    case SearchBox::RegistersSearch:
        restorePrompt(plan, SearchBox::CategoriesSearch);
        plan.calls.emplace_back(GridCall::Search, SearchBox::RegistersSearch);
        break;
    case SearchBox::RegistersFilter:
        // The search is repeated last, after both filters. With "STATUS" as registers filter,
        // "Sta" as categories search and prompts elsewhere, the plan restores the categories
        // search and holds the single call Filter.
        restorePrompt(plan, SearchBox::CategoriesSearch);
        plan.calls.emplace_back(GridCall::Filter, SearchBox::RegistersFilter);
        callUnlessPrompt(plan, GridCall::FilterCategory, SearchBox::CategoriesFilter);
        callUnlessPrompt(plan, GridCall::Search, SearchBox::RegistersSearch);
        break;
    case SearchBox::CategoriesSearch:
        restorePrompt(plan, SearchBox::RegistersSearch);
        plan.calls.emplace_back(GridCall::SearchCategory, SearchBox::CategoriesSearch);
        break;
    case SearchBox::CategoriesFilter:
        callUnlessPrompt(plan, GridCall::Filter, SearchBox::RegistersFilter);
        plan.calls.emplace_back(GridCall::FilterCategory, SearchBox::CategoriesFilter);
        callUnlessPrompt(plan, GridCall::Search, SearchBox::RegistersSearch);
        break;
    }
    return plan;
}

// Const, as no prompt is restored and no count is touched.
SearchPlan SearchBoxes::onExpandedOnlyClicked() const
{
    SearchPlan plan;
    callUnlessPrompt(plan, GridCall::Filter, SearchBox::RegistersFilter);
    callUnlessPrompt(plan, GridCall::Search, SearchBox::RegistersSearch);
    return plan;
}

} // namespace RegisterTable
