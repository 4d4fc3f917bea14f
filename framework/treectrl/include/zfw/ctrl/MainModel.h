#pragma once

#include <map>

#include "zfw/ctrl/Entry.h"

namespace Zfw::Ctrl {

class TreeCtrlController;

// The entries of the loaded client objects: the tree, the flat list of visible entries, the
// map from object to entry and the sort settings. Every loaded entry is visible: opening loads
// a row's children and closing removes them.
class ZFW_TREECTRL_API MainModel {
public:
    using EntryPtr = ztk::auto_ptr<Entry>;

    MainModel() = default;
    MainModel(const MainModel&) = delete;
    MainModel& operator=(const MainModel&) = delete;
    virtual ~MainModel();
    virtual void onEntryCreated(Entry* entry);
    virtual void onEntryDestroyed(Entry* entry);

    // Tree building. A `before` that is null or not a sibling means at the end.
    void addTopEntry(const EntryPtr& entry, Entry* before);
    void addChildEntry(Entry* parent, const EntryPtr& entry, Entry* before);
    void addTopEntrySorted(const EntryPtr& entry, TreeCtrlController* controller, unsigned long column,
                           bool external, bool descending);
    void addChildEntrySorted(Entry* parent, const EntryPtr& entry, TreeCtrlController* controller,
                             unsigned long column, bool external, bool descending);
    // Moves `count` consecutive siblings from `first` to just before `before` (null: the front).
    void moveSiblings(Entry* first, unsigned long count, Entry* before);
    void removeEntry(Entry* entry);
    void removeAll();

    Entry* findEntry(const Object& object) const;
    bool containsObject(const Object& object) const { return findEntry(object) != nullptr; }
    Object parentObject(const Object& object) const;
    bool areSiblings(const Object& first, const Object& second) const;
    bool isAncestorOf(const Object& ancestor, const Object& object, bool directOnly) const;

    Entry* firstVisible() const { return m_visible.empty() ? nullptr : m_visible.front(); }
    Entry* lastVisible() const { return m_visible.empty() ? nullptr : m_visible.back(); }
    Entry* nextVisible(const Entry* entry) const;
    Entry* previousVisible(const Entry* entry) const;
    Entry* nextOrSelf(Entry* entry) const { return entry ? entry : firstVisible(); }
    Entry* previousOrSelf(Entry* entry) const { return entry ? entry : lastVisible(); }
    int childPosition(const Entry* entry) const;
    Entry* nextSibling(const Entry* entry) const;
    const Entry::VisibleList& visibleEntries() const { return m_visible; }
    const Entry::Children& topEntries() const { return m_top; }

    bool isEmpty() const { return m_top.empty(); }
    unsigned long entryCount() const { return static_cast<unsigned long>(m_objects.size()); }

    void setSortAndResort(TreeCtrlController* controller, unsigned long column, bool descending, bool external);
    // Sorts one sibling list (not its descendants) by the current sort settings.
    void sortSiblings(Entry* parent);
    // Whether a sorts before b under the model's sort settings.
    bool lessThan(const Entry& a, const Entry& b) const;
    unsigned long sortColumn() const { return m_sortColumn; }
    bool isExternalSort() const { return m_externalSort; }
    bool isDescending() const { return m_descending; }
    int mainColumn() const { return m_mainColumn; }
    void setMainColumn(int column) { m_mainColumn = column; }
    void setController(TreeCtrlController* controller) { m_controller = controller; }
    void rebuildVisibleList();

protected:
    Entry::Children& siblingsOf(Entry* parent) { return parent ? parent->m_children : m_top; }

private:
    void setSort(TreeCtrlController* controller, unsigned long column, bool external, bool descending);
    void insertAmong(Entry* parent, const EntryPtr& entry, Entry::Children::iterator at);
    void placeVisible(Entry* entry, Entry::VisibleList::iterator at);
    void unlinkSubtree(Entry* entry);
    void sortChildrenOf(Entry::Children& list);
    string sortText(const Entry& entry) const;

    Entry::Children m_top;
    Entry::VisibleList m_visible;
    std::map<ztk::ref_obj*, Entry*> m_objects;
    TreeCtrlController* m_controller = nullptr;
    unsigned long m_sortColumn = 0;
    bool m_externalSort = false;
    bool m_descending = true;
    int m_mainColumn = 0;
};

} // namespace Zfw::Ctrl
