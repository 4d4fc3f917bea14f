// The content of one register grid: an ordered list of groups with the registers filed into
// them. The group key names the property whose value is a register's group ("Category"), the
// sort key the property the registers are ordered by ("Address" orders numerically, every
// other key as text). Each collection owns a loader of ten workers for the lazy loading of its
// register blocks; copies share the loader and the group objects. Used from the GUI thread; the
// operations that read rows wait until the blocks they touch are loaded.
#pragma once

#include "ControlsApi.h"
#include "model/RegisterEntryGroup.h"

#include <kcl/TaskGroup.h>
#include <ztk/auto_ptr.h>
#include <ztk/string.h>

#include <vector>

namespace KavrelCtrls {

class KAVRELCTRLS_API RegisterEntryCollection {
public:
    using Group = ztk::auto_ptr<RegisterEntryGroup>;
    using Groups = std::vector<Group>;
    using Row = ztk::auto_ptr<RegisterEntry>;
    using Rows = RegisterEntry::Rows;
    using Registers = std::vector<ztk::auto_ptr<Register>>;
    using Names = std::vector<ztk::string>;

    // Empty keys, no groups, a new loader of 10 workers in the multithreaded apartment.
    RegisterEntryCollection();
    RegisterEntryCollection(const RegisterEntryCollection& other);
    RegisterEntryCollection& operator=(const RegisterEntryCollection& other);
    // The loader stops with its last holder: queued loads are cancelled, running ones finish.
    virtual ~RegisterEntryCollection();

    ztk::string getGroupKey() const { return m_groupKey; }
    ztk::string getSortKey() const { return m_sortKey; }
    // Steers later filing only; nothing is regrouped.
    void setGroupKey(const ztk::string& key);
    // Stores a new key and re-sorts by it. A numeric sort that meets a value that is no number
    // throws kcl::EConversion and leaves the key and the order as they were.
    void setSortKey(const ztk::string& key);
    // The loader, for the register blocks made for this collection.
    ztk::auto_ptr<kcl::TaskGroup> getLoadBlocksTaskGroup() const { return m_loader; }
    // The register's value of the sort key, as text / as a number (kcl::EConversion when none).
    ztk::string _getSortValue(const ztk::auto_ptr<Register>& reg) const;
    unsigned long _getSortValueNumeric(const ztk::auto_ptr<Register>& reg) const;

    const Groups& getGroups() const { return m_groups; }
    void getGroups(Groups& out) const;
    unsigned long getGroupsNum() const { return static_cast<unsigned long>(m_groups.size()); }
    void getGroupNames(Names& out) const;
    void setGroups(const Groups& groups);
    // The first group of that name (compared exactly); a missing one is appended when create
    // is set, else the result is empty.
    Group findGroup(const ztk::string& name, bool create);
    // Merges into an existing group of the new name, else renames; false, changing nothing,
    // for equal names, a missing or a persistent group.
    bool renameGroup(const ztk::string& oldName, const ztk::string& newName);
    // The groups go in front of the anchor (or to the end), in their order.
    void moveGroups(const Groups& groups, const Group& anchor);
    void clearAll();

    // Files a new row for every register; groups left empty stay.
    void setRegisters(const Registers& registers);
    void getRegisters(Registers& out) const;
    void getRegistersWithProperty(const ztk::string& name, const ztk::string& value, Registers& out) const;
    // The rows not hidden, group by group; with onlyExpanded, hidden or closed groups are left
    // out.
    void getTopLevelRegisterEntries(Rows& out, bool onlyExpanded) const;
    // Every row, each followed by its bit-field rows.
    void getAllRegisterEntries(Rows& out) const;
    // Files the register into the named group: by the sort key when there is one, else before
    // the position row (at the end when it is not in that group).
    void addRegister(const ztk::auto_ptr<Register>& reg, const Row& position, const ztk::string& groupName);
    void removeRegister(const ztk::auto_ptr<Register>& reg);
    // Only persistent groups remain.
    void removeRegisters();
    // Moves the row from the group of the old value to the end of the group of the new value,
    // when the property is the group key; the register already holds the new value.
    void updateChange(const Row& row, const ztk::string& property, const ztk::string& oldValue,
                      const ztk::string& newValue);
    void updateChange(const Rows& rows, const ztk::string& property, const Names& oldValues,
                      const ztk::string& newValue);

private:
    ztk::string _getGroupName(const ztk::auto_ptr<Register>& reg) const;
    ztk::string _getGroupName(const Row& row) const;
    void _setGroupName(const Row& row, const ztk::string& name);
    Group _findGroup(const ztk::string& name, bool create);
    void _groupRegister(const Row& row);
    void _removeGroup(const Group& group);
    void _removeEmptyGroups();
    void _sortRegisters();
    void _sortRegistersNumeric();
    template <class Value, class ValueOf>
    void sortBy(void (RegisterEntryGroup::*sortOneGroup)(const ztk::string&), ValueOf&& valueOf);
    void waitForLoader() const;

    ztk::string m_groupKey;
    ztk::string m_sortKey;
    Groups m_groups;
    // Last, so that it goes first.
    ztk::auto_ptr<kcl::TaskGroup> m_loader;
};

} // namespace KavrelCtrls
