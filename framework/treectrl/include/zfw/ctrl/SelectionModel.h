#pragma once

#include <map>
#include <set>

#include "zfw/ctrl/MainModel.h"

namespace Zfw::Ctrl {

class ZFW_TREECTRL_API SelectedColumns : public ztk::ref_obj {
public:
    std::set<unsigned long> columns;
};

// What changed in one entry's selection since the last report.
class ZFW_TREECTRL_API SelectedColumnsHistory : public ztk::ref_obj {
public:
    bool wholeEntry = false;
    bool wholeEntryValue = false; // true selected, false deselected
    std::map<unsigned long, bool> columns; // true added, false removed
    bool empty() const { return !wholeEntry && columns.empty(); }
};

// The tree model with the selection of rows and cells and the pending changes reported to
// the controller. Without columns a row is selected as a whole.
class ZFW_TREECTRL_API RealTreeCtrlModel : public MainModel {
public:
    static constexpr unsigned long NoColumn = static_cast<unsigned long>(-1);

    RealTreeCtrlModel() = default;
    ~RealTreeCtrlModel() override;
    void onEntryDestroyed(Entry* entry) override;

    bool selectEntry(Entry* entry);
    bool selectCell(Entry* entry, unsigned long column);
    bool deselectCell(Entry* entry, unsigned long column);
    bool deselectEntry(Entry* entry, bool withDescendants);
    bool clearAll();
    bool selectRange(Entry* from, Entry* to);
    bool selectCellRange(Entry* from, Entry* to, unsigned long firstColumn, unsigned long lastColumn);
    bool selectOnly(Entry* entry, unsigned long column);
    bool selectColumnRange(unsigned long firstColumn, unsigned long lastColumn);

    bool isCellSelected(const Entry* entry, unsigned long column) const;
    bool isEntrySelected(const Entry* entry) const { return m_selection.count(const_cast<Entry*>(entry)) != 0; }
    bool isEntryFullySelected(const Entry* entry) const;
    bool hasOnlyColumnSelected(const Entry* entry, unsigned long column) const;
    bool allVisibleSelected() const;
    bool allVisibleSelectedInColumn(unsigned long column) const;
    unsigned long selectedCount() const { return static_cast<unsigned long>(m_selection.size()); }
    const std::map<Entry*, ztk::auto_ptr<SelectedColumns>>& selection() const { return m_selection; }

    bool hasPendingChanges() const { return !m_pending.empty(); }
    // Calls onSelChanged once when changes are pending that did not cancel out, then forgets them.
    void reportPendingChanges(TreeCtrlController& controller);

    void setColumnCount(unsigned long count);
    unsigned long columnCount() const { return m_columnCount; }
    void setFullRowSelection(bool on) { m_fullRowSelection = on; }
    bool isFullRowSelection() const { return m_fullRowSelection; }

private:
    bool addColumn(Entry* entry, unsigned long column);
    bool removeColumn(Entry* entry, unsigned long column);
    bool selectWhole(Entry* entry);
    bool deselectWhole(Entry* entry);
    // Keeps exactly the given columns of the entry (none: deselects it).
    bool keepColumns(Entry* entry, unsigned long first, unsigned long last);
    SelectedColumnsHistory& historyOf(Entry* entry);
    void recordColumn(Entry* entry, unsigned long column, bool added);
    void recordWhole(Entry* entry, bool selected);
    void dropHistoryIfEmpty(Entry* entry);
    std::list<Entry*> visibleRange(Entry* from, Entry* to) const;

    std::map<Entry*, ztk::auto_ptr<SelectedColumns>> m_selection;
    std::map<Entry*, ztk::auto_ptr<SelectedColumnsHistory>> m_pending;
    unsigned long m_columnCount = 0;
    bool m_fullRowSelection = false;
};

// The repaint a control has asked for until its posted repaint message is handled.
struct ZFW_TREECTRL_API RepaintControlParams {
    bool relayout = false;
    bool keepPosition = false;
    int level = 0; // 0 none, 1 incremental recount, 2 full
    bool present = false;

    bool request(int level, bool keepPosition, bool present);
    void paintOnly(bool present);
    void reset();
};

} // namespace Zfw::Ctrl
