/*
 * Files registers into named groups and keeps the groups and their rows in order. A register's
 * group name is read from its group-key property, the group is found or created by that name, and
 * the row is appended or, with a sort key, inserted in order. Removing, moving and renaming also
 * sweep out groups that are empty, while filing alone drops none. A new sort key re-sorts what is
 * there, and later insertions choose between numeric and text order by the same test.
 */
#include "model/RegisterEntryCollection.h"

#include <algorithm>

namespace KavrelCtrls {

namespace {

// The one key whose values are compared as numbers, where 9 comes before 10; as text "10" comes
// before "9".
const char numericSortKey[] = "Address";
const int loaderWorkers = 10;

bool hasGroup(const RegisterEntryCollection::Groups& groups, const RegisterEntryCollection::Group& group)
{
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// What a group is ordered by when several are sorted: the sort value of its first row when it
// has visible rows, else its name.
template <class Value>
struct GroupOrder {
    bool visible = false;
    Value value{};
    ztk::string name;

    bool operator<(const GroupOrder& other) const
    {
        return visible && other.visible ? value < other.value : name < other.name;
    }
};

// Works on a keyed copy and writes groups back only at the end, so a valueOf that throws leaves
// the order untouched. setSortKey relies on this when it restores the previous key.
template <class Value, class ValueOf>
void sortGroups(RegisterEntryCollection::Groups& groups, ValueOf&& valueOf)
{
    std::vector<std::pair<GroupOrder<Value>, RegisterEntryCollection::Group>> keyed;
    keyed.reserve(groups.size());
    for (const RegisterEntryCollection::Group& group : groups) {
        GroupOrder<Value> order;
        order.visible = group->hasVisibleRegisters();
        order.name = group->get_name();
        keyed.emplace_back(std::move(order), group);
    }
    // Values are compared only between groups that both have visible rows.
    const auto visibleGroups = std::count_if(keyed.begin(), keyed.end(), [](const auto& k) { return k.first.visible; });
    // With fewer than two visible groups no comparison reaches a value, so none is read and a
    // value that is no number can't make the sort fail.
    if (visibleGroups >= 2) {
        for (auto& [order, group] : keyed)
            if (order.visible)
                order.value = valueOf(group->get_first_register()->getRegister());
    }
    // Stable, and safe with an order that mixes values and names.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        groups[i] = std::move(keyed[i].second);
}

} // namespace

RegisterEntryCollection::RegisterEntryCollection() : m_loader(new kcl::TaskGroup(loaderWorkers, COINIT_MULTITHREADED)) {}

// The list is copied but the groups in it are shared: adding a group to the copy leaves the other
// collection alone, while adding a row to a shared group shows in both.
RegisterEntryCollection::RegisterEntryCollection(const RegisterEntryCollection& other)
    : m_groupKey(other.m_groupKey), m_sortKey(other.m_sortKey), m_groups(other.m_groups), m_loader(other.m_loader)
{
}

RegisterEntryCollection& RegisterEntryCollection::operator=(const RegisterEntryCollection& other)
{
    if (this != &other) {
        m_groupKey = other.m_groupKey;
        m_sortKey = other.m_sortKey;
        m_groups = other.m_groups;
        m_loader = other.m_loader;
    }
    return *this;
}

RegisterEntryCollection::~RegisterEntryCollection() = default;

void RegisterEntryCollection::setGroupKey(const ztk::string& key)
{
    if (key != m_groupKey)
        m_groupKey = key;
}

// Setting the current key again returns at once and does not re-sort. An empty key is stored, but
// sortBy then leaves the order as it is.
void RegisterEntryCollection::setSortKey(const ztk::string& key)
{
    if (key == m_sortKey)
        return;
    const ztk::string previous = m_sortKey;
    // Stored before sorting, because sortBy and the sort-value getters read the key from the
    // member; the catch puts the previous one back.
    m_sortKey = key;
    try {
        if (m_sortKey == numericSortKey)
            _sortRegistersNumeric();
        else
            _sortRegisters();
    } catch (...) {
        m_sortKey = previous;
        throw;
    }
}

ztk::string RegisterEntryCollection::_getSortValue(const ztk::auto_ptr<Register>& reg) const
{
    return reg->getAllValueString(m_sortKey);
}

unsigned long RegisterEntryCollection::_getSortValueNumeric(const ztk::auto_ptr<Register>& reg) const
{
    return reg->getAllValueInt(m_sortKey);
}

// The task group is taken from the first group, not from m_loader; without groups there is nothing
// to wait for.
void RegisterEntryCollection::waitForLoader() const
{
    if (m_groups.empty())
        return;
    const ztk::auto_ptr<kcl::TaskGroup> loader = m_groups.front()->getLoadBlocksTaskGroup();
    if (loader)
        loader->waitAllTasks();
}

void RegisterEntryCollection::_sortRegisters()
{
    sortBy<ztk::string>(&RegisterEntryGroup::sortGroup,
                        [this](const ztk::auto_ptr<Register>& reg) { return _getSortValue(reg); });
}

void RegisterEntryCollection::_sortRegistersNumeric()
{
    sortBy<unsigned long>(&RegisterEntryGroup::sortGroupNumeric,
                          [this](const ztk::auto_ptr<Register>& reg) { return _getSortValueNumeric(reg); });
}

// Value is the type the groups are compared by, and sortOneGroup is the matching row sort, so the
// two callers differ only in text or number.
template <class Value, class ValueOf>
void RegisterEntryCollection::sortBy(void (RegisterEntryGroup::*sortOneGroup)(const ztk::string&), ValueOf&& valueOf)
{
    if (m_sortKey.empty())
        return;
    // One group: its rows; several: the groups, the rows inside them staying as they are.
    if (m_groups.size() == 1) {
        ((*m_groups.front()).*sortOneGroup)(m_sortKey);
        return;
    }
    // The group order depends on which rows are visible and on the first row, so pending block
    // loads have to finish before these are read.
    waitForLoader();
    sortGroups<Value>(m_groups, valueOf);
}

void RegisterEntryCollection::getGroups(Groups& out) const
{
    out = m_groups;
}

void RegisterEntryCollection::getGroupNames(Names& out) const
{
    out.clear();
    for (const Group& group : m_groups)
        out.push_back(group->get_name());
}

void RegisterEntryCollection::setGroups(const Groups& groups)
{
    m_groups = groups;
}

RegisterEntryCollection::Group RegisterEntryCollection::findGroup(const ztk::string& name, bool create)
{
    return _findGroup(name, create);
}

// Names need not be unique, as setGroups takes any list; the first match wins. The group is
// returned by value, so it stays usable when m_groups grows or shrinks later.
RegisterEntryCollection::Group RegisterEntryCollection::_findGroup(const ztk::string& name, bool create)
{
    const auto found =
        std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& group) { return group->get_name() == name; });
    if (found != m_groups.end())
        return *found;
    if (!create)
        return Group();
    m_groups.push_back(RegisterEntryGroup::createRegisterGroup(name));
    return m_groups.back();
}

bool RegisterEntryCollection::renameGroup(const ztk::string& oldName, const ztk::string& newName)
{
    if (oldName == newName)
        return false;
    const Group group = _findGroup(oldName, false);
    if (!group || group->isPersistant())
        return false;
    // The rows are collected before the old group is removed and go to the end of the target,
    // which keeps its own place in the list.
    if (const Group target = _findGroup(newName, false)) {
        Rows rows;
        group->get_registers(rows, true, false);
        target->append_registers(rows);
        _removeGroup(group);
    } else {
        group->set_name(m_groupKey, newName);
    }
    // This can also drop the group just renamed, if it has no rows; the result is true all the
    // same.
    _removeEmptyGroups();
    return true;
}

// For A, B, C, D, moving D and B in front of A gives D, B, A, C. Pass a separate list and not the
// reference from getGroups(), because it is still read while m_groups changes.
void RegisterEntryCollection::moveGroups(const Groups& groups, const Group& anchor)
{
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(), [&](const Group& group) { return hasGroup(groups, group); }),
                   m_groups.end());
    // Searched only after the erase, which invalidates iterators. An anchor that is itself being
    // moved is no longer found, so the groups go to the end.
    const auto at = anchor ? std::find(m_groups.begin(), m_groups.end(), anchor) : m_groups.end();
    m_groups.insert(at, groups.begin(), groups.end());
}

// The loader is kept, so the collection can be filled again with the same workers.
void RegisterEntryCollection::clearAll()
{
    m_groups.clear();
    m_groupKey.clear();
    m_sortKey.clear();
}

// Groups are emptied but not removed, so registers with a known group name return to a group at
// its old place in the list. The rows are new objects: value flags and open state of the old ones
// are not carried over.
void RegisterEntryCollection::setRegisters(const Registers& registers)
{
    for (const Group& group : m_groups)
        group->remove_registers();
    for (const ztk::auto_ptr<Register>& reg : registers)
        _groupRegister(Row(new RegisterEntry(reg)));
}

void RegisterEntryCollection::getRegisters(Registers& out) const
{
    out.clear();
    Rows rows;
    for (const Group& group : m_groups) {
        // One list is reused for group after group, hence the true; getTopLevelRegisterEntries
        // passes false to collect all groups in one list.
        group->get_registers(rows, true, false);
        for (const Row& row : rows)
            out.push_back(row->getRegister());
    }
}

void RegisterEntryCollection::getRegistersWithProperty(const ztk::string& name, const ztk::string& value,
                                                       Registers& out) const
{
    out.clear();
    Rows rows;
    for (const Group& group : m_groups) {
        group->get_registers(rows, true, false);
        for (const Row& row : rows)
            if (row->getRegister()->getAllValueString(name) == value)
                out.push_back(row->getRegister());
    }
}

void RegisterEntryCollection::getTopLevelRegisterEntries(Rows& out, bool onlyExpanded) const
{
    out.clear();
    for (const Group& group : m_groups) {
        if (onlyExpanded && (group->hidden() || !group->expanded()))
            continue;
        group->get_registers(out, false, true);
    }
}

void RegisterEntryCollection::getAllRegisterEntries(Rows& out) const
{
    out.clear();
    Rows rows;
    for (const Group& group : m_groups) {
        group->get_registers(rows, true, false);
        for (const Row& row : rows) {
            out.push_back(row);
            // The first call for a row builds its bit-field rows from the database, so this can be
            // slow on a collection not yet opened.
            const Rows& fields = row->getSubRegisters();
            out.insert(out.end(), fields.begin(), fields.end());
        }
    }
}

void RegisterEntryCollection::addRegister(const ztk::auto_ptr<Register>& reg, const Row& position,
                                          const ztk::string& groupName)
{
    const Row row(new RegisterEntry(reg));
    // Must precede _groupRegister, which reads the group name back from the register.
    _setGroupName(row, groupName);
    if (!m_sortKey.empty())
        _groupRegister(row);
    else
        _findGroup(groupName, true)->insert_register(row, position);
}

// The group is looked up by the register's present value of the group key, so that value must
// still be the one it was filed under. After a change of the property use updateChange, which is
// given the old value.
void RegisterEntryCollection::removeRegister(const ztk::auto_ptr<Register>& reg)
{
    if (const Group group = _findGroup(_getGroupName(reg), false))
        group->remove_register(reg);
    _removeEmptyGroups();
}

void RegisterEntryCollection::removeRegisters()
{
    for (const Group& group : m_groups)
        group->remove_registers();
    _removeEmptyGroups();
}

// The row object itself moves, so its value flags and bit-field rows survive. The caller's
// reference keeps it alive between leaving the old group and joining the new one.
void RegisterEntryCollection::updateChange(const Row& row, const ztk::string& property, const ztk::string& oldValue,
                                           const ztk::string& newValue)
{
    if (property != m_groupKey || oldValue == newValue)
        return;
    if (const Group previous = _findGroup(oldValue, false)) {
        previous->remove_register(row->getRegister());
        // Runs before the new group is looked up, so an empty, non-persistent group of the new
        // name may be dropped here and created again at the end of the list.
        _removeEmptyGroups();
    }
    _findGroup(newValue, true)->append_register(row);
}

// The value at each index of oldValues belongs to the row at the same index; lists of different
// length move nothing.
void RegisterEntryCollection::updateChange(const Rows& rows, const ztk::string& property, const Names& oldValues,
                                           const ztk::string& newValue)
{
    if (property != m_groupKey || rows.size() != oldValues.size())
        return;
    for (size_t i = 0; i < rows.size(); ++i)
        updateChange(rows[i], property, oldValues[i], newValue);
}

// Without a group key each register gets the same empty name, so they are all filed together.
ztk::string RegisterEntryCollection::_getGroupName(const ztk::auto_ptr<Register>& reg) const
{
    return m_groupKey.empty() ? ztk::string() : reg->getAllValueString(m_groupKey);
}

ztk::string RegisterEntryCollection::_getGroupName(const Row& row) const
{
    return _getGroupName(row->getRegister());
}

void RegisterEntryCollection::_setGroupName(const Row& row, const ztk::string& name)
{
    if (!m_groupKey.empty())
        row->getRegister()->setDynamicProperty(m_groupKey, name);
}

// The choice between numeric and text insertion has to match the one in setSortKey, or new rows
// would be placed by another order than the sorted ones.
void RegisterEntryCollection::_groupRegister(const Row& row)
{
    const Group group = _findGroup(_getGroupName(row), true);
    if (m_sortKey.empty())
        group->append_register(row);
    else if (m_sortKey == numericSortKey)
        group->insert_register_sorted_numeric(row, m_sortKey);
    else
        group->insert_register_sorted(row, m_sortKey);
}

// Removes the first group of that name, not the object passed in; renameGroup found its group by
// the same first-match search, so both mean the same one.
void RegisterEntryCollection::_removeGroup(const Group& group)
{
    const ztk::string name = group->get_name();
    const auto found =
        std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& other) { return other->get_name() == name; });
    if (found != m_groups.end())
        m_groups.erase(found);
}

void RegisterEntryCollection::_removeEmptyGroups()
{
    // A block whose load has not run yet is not known to be empty.
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [](const Group& group) {
                                      const bool unloadedBlock =
                                          group->getEntryType() == registerBlockEntry && !group->isRegisterBlockLoaded();
                                      // The tests run from left to right, so a persistent group or
                                      // a block not yet loaded is kept without being asked for its
                                      // rows. A loaded block with no rows is dropped like an
                                      // ordinary empty group.
                                      return !group->isPersistant() && !unloadedBlock && group->is_registers_empty();
                                  }),
                   m_groups.end());
}

} // namespace KavrelCtrls
