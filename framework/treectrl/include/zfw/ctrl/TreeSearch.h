#pragma once

#include <list>

#include "zfw/ctrl/TreeCtrlViewPort.h"

namespace Zfw::Ctrl {

// A place of the display order: a client object, its entry while it is loaded, a column.
struct SearchPosition {
    Object object;
    Entry* entry = nullptr;
    int column = 0;
    explicit operator bool() const { return static_cast<bool>(object); }
};

// How the control orders sibling rows, as the model sorts them.
struct SortOrder {
    bool sorted = false;
    int columnId = 0;
    bool descending = false;
    bool mainColumn = true;
    bool externalSort = false;
};

// Walks the rows in display order, through closed branches too, by asking the controller for
// the children and ancestors of rows that are not loaded, and searches their cells for a text.
class ZFW_TREECTRL_API TreeSearch {
public:
    TreeSearch(TreeCtrlViewPort& viewPort, MainModel& model, TreeCtrlController* controller, const SortOrder& order);

    Object firstInOrder(const std::list<Object>& list);
    Object lastInOrder(const std::list<Object>& list);
    Object nextInOrder(const Object& object, const std::list<Object>& siblings);
    Object previousInOrder(const Object& object, const std::list<Object>& siblings);
    Object lastDescendant(const Object& object);
    SearchPosition nextRow(const SearchPosition& position);
    SearchPosition previousRow(const SearchPosition& position);
    SearchPosition step(const SearchPosition& position, bool lookClosed, bool up);
    bool cellContains(const string& text, const SearchPosition& position, bool matchCase);
    // On a match `foundColumn` is the matching column; `position` moves to the next column in
    // the direction when all columns are searched and one remains (`continues` then set).
    bool searchRow(const string& text, SearchPosition& position, bool allColumns, bool matchCase, bool up,
                   int& foundColumn, bool& continues);
    // Searches from `start` in the direction without wrapping around; on a match `start` is
    // where the next search goes on and `continues` tells whether there is such a place.
    bool find(const string& text, SearchPosition& start, SearchPosition& result, bool allColumns, bool matchCase,
              bool lookClosed, bool up, bool& continues);

    std::list<Object> childrenOf(const Object& object);
    std::list<Object> ancestorsOf(const Object& object);

private:
    bool sortsBefore(const Object& a, const Object& b);
    unsigned long childCount(const SearchPosition& position);
    SearchPosition at(const Object& object, int column) const;
    SearchPosition nextAfterAncestors(const Object& object);
    int columnLimit() const;

    TreeCtrlViewPort& m_viewPort;
    MainModel& m_model;
    TreeCtrlController* m_controller;
    SortOrder m_order;
};

} // namespace Zfw::Ctrl
