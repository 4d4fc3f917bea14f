// The rules of the listing view's four search and filter boxes, apart from their windows: the
// prompt words, the count of programmatic text changes whose notifications are ignored, and
// what each box's timer (or the "Expanded Categories Only" click) applies to the grid.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace RegisterTable {

enum class SearchBox { RegistersSearch, RegistersFilter, CategoriesSearch, CategoriesFilter };

// What the grid is asked: a search or filter of register rows, or of categories.
enum class GridCall { Search, Filter, SearchCategory, FilterCategory };

struct SearchPlan {
    // Boxes put back to their prompt word first (each a programmatic change).
    std::vector<SearchBox> promptsRestored;
    // Then the grid calls in order, each with its box's text.
    std::vector<std::pair<GridCall, SearchBox>> calls;
};

class SearchBoxes {
public:
    static constexpr unsigned kFirstTimer = 321;
    static constexpr unsigned kDelay = 500;

    // "Search" or "Filter".
    static const char* promptOf(SearchBox box);
    // 321 registers search, 322 registers filter, 323 categories search, 324 categories filter.
    static unsigned timerOf(SearchBox box);
    // Whether the id is one of the four boxes' timers; then `box` is its box.
    static bool boxOfTimer(unsigned timer, SearchBox& box);

    // The texts the boxes show now.
    void setText(SearchBox box, const std::string& text) { m_texts[index(box)] = text; }
    const std::string& text(SearchBox box) const { return m_texts[index(box)]; }
    bool showsPrompt(SearchBox box) const { return text(box) == promptOf(box); }

    // A text change the view makes itself: its notification is to be ignored.
    void programmaticChange() { ++m_ignoreCount; }
    int ignoreCount() const { return m_ignoreCount; }

    // The box gained the focus: true when it showed its prompt, which the view then empties
    // (upright font).
    bool onFocusGained(SearchBox box);
    // The box lost the focus: true when it was empty and gets its prompt back (italic font).
    bool onFocusLost(SearchBox box);
    // A box's EN_CHANGE: true when the box's timer is to be restarted (a change of the user's).
    bool onTextChanged();
    // A box's timer fired: the plan to apply; empty when the tick is swallowed by the ignore
    // count (the timer is killed in every case).
    SearchPlan onTimer(SearchBox box);
    // "Expanded Categories Only" was clicked.
    SearchPlan onExpandedOnlyClicked() const;

private:
    static size_t index(SearchBox box) { return static_cast<size_t>(box); }
    void restorePrompt(SearchPlan& plan, SearchBox box);
    void callUnlessPrompt(SearchPlan& plan, GridCall call, SearchBox box) const;

    std::array<std::string, 4> m_texts;
    int m_ignoreCount = 0;
};

} // namespace RegisterTable
