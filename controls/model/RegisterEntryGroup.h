// A group row of the register grid: a named, ordered list of register rows. A named group is
// filled by its owner; a register block stands for one register block of the chip database and
// fills itself on the collection's loader (LoadBlocksTask), while the grid already shows it.
// Every list operation takes the group's lock, so the GUI thread and the loader's workers can
// use one group at once.
#pragma once

#include "ControlsApi.h"
#include "model/ChipRegisterAccess.h"
#include "model/RegisterEntry.h"

#include <CKavrel7Pointers.h>
#include <kcl/GIT_Ptr.h>
#include <kcl/TaskGroup.h>
#include <ztk/auto_ptr.h>
#include <ztk/string.h>

#include <atomic>
#include <mutex>

namespace KavrelCtrls {

class LoadBlocksTask;

class KAVRELCTRLS_API RegisterEntryGroup : public RegisterEntryBase {
public:
    using Rows = RegisterEntry::Rows;

    // An empty named group.
    static ztk::auto_ptr<RegisterEntryGroup> createRegisterGroup(const ztk::string& name);
    // A register block of the chip, its load queued at the back of the loader. The chip's
    // register accessor is the feature that ("FeatureType", "RegisterAccessor") finds; none
    // without error when it has none. Throws _com_error for a null chip or block or a failed
    // call, ztk::memory_exception for a missing loader.
    static ztk::auto_ptr<RegisterEntryGroup> createRegisterBlock(IKV_DatabaseObjectPtr block, IKV_ElectronicComponentPtr chip,
                                                                 ztk::auto_ptr<kcl::TaskGroup> loader);
    // As above, with the chip and accessor that every block of the chip shares (found and
    // registered once). Throws _com_error for a null block or a failed call,
    // ztk::memory_exception for a missing loader.
    static ztk::auto_ptr<RegisterEntryGroup> createRegisterBlock(IKV_DatabaseObjectPtr block, const ChipRegisterAccess& chip,
                                                                 ztk::auto_ptr<kcl::TaskGroup> loader);
    ~RegisterEntryGroup() override;

    const ztk::string& get_name() const { return m_name; }
    // Renames the group and sets every row's dynamic property `key` to the name.
    void set_name(const ztk::string& key, const ztk::string& name);
    // A persistent group stays when it becomes empty and cannot be renamed.
    void setPersistant(bool persistent) { m_persistent = persistent; }
    bool isPersistant() const { return m_persistent; }
    // Always false for a named group.
    bool isRegisterBlockLoaded() const { return m_loaded; }
    // Whether the block's registers could not be read (the block is loaded, and empty, then);
    // the failure's text.
    bool isRegisterBlockLoadFailed() const;
    ztk::string getLoadError() const;
    ztk::auto_ptr<kcl::TaskGroup> getLoadBlocksTaskGroup() const { return m_loader; }
    ztk::auto_ptr<kcl::Task> getLoadBlockTask() const;

    void append_register(const ztk::auto_ptr<RegisterEntry>& row);
    void append_registers(const Rows& rows);
    // Before the first occurrence of the position row; at the end when it is not here.
    void insert_register(const ztk::auto_ptr<RegisterEntry>& row, const ztk::auto_ptr<RegisterEntry>& position);
    // Before the first row whose `key` text is greater (byte order), after equal ones.
    void insert_register_sorted(const ztk::auto_ptr<RegisterEntry>& row, const ztk::string& key);
    // As insert_register_sorted, comparing numbers where both texts are numbers.
    void insert_register_sorted_numeric(const ztk::auto_ptr<RegisterEntry>& row, const ztk::string& key);
    // The first row of that register; nothing when there is none.
    void remove_register(const ztk::auto_ptr<Register>& reg);
    void remove_registers();
    void clear_registers();
    // Replaces the rows; the loaded flag stays as it is.
    void set_registers(const Rows& rows);
    // Waits until the block is loaded; then, with emptyFirst, empties `out`, and appends every
    // row or only those not hidden.
    void get_registers(Rows& out, bool emptyFirst, bool visibleOnly) const;
    // Empty for an empty group.
    ztk::auto_ptr<RegisterEntry> get_first_register() const;
    bool is_registers_empty() const;
    bool hasVisibleRegisters() const;
    int getNumberOfVisibleRegisters() const;
    // Ascending by `key` as text / as unsigned numbers, stable; nothing for an empty key. The
    // numeric sort throws kcl::EConversion, leaving the order as it was, when a row's value is
    // no number.
    void sortGroup(const ztk::string& key);
    void sortGroupNumeric(const ztk::string& key);
    // The first row with the smallest value; empty for an empty group. The numeric form throws
    // kcl::EConversion when a row's value is no number.
    ztk::auto_ptr<RegisterEntry> get_min_element(const ztk::string& key) const;
    ztk::auto_ptr<RegisterEntry> get_min_element_numeric(const ztk::string& key) const;

    // A block not loaded yet is loaded now, ahead of the queued blocks, and waited for;
    // nothing for a named group, a loaded block or a stopping loader.
    void loadRegisterBlock();
    // Returns once the block's load has run (at once when it is neither queued nor running).
    void waitRegistersLoaded() const;
    // Waits for every load of the loader, that is of every block sharing it.
    void waitAllBlocksLoadComplete() const;

private:
    friend class LoadBlocksTask;

    RegisterEntryGroup(RegisterEntryType type, const ztk::string& name);

    // Called by a load task with the rows it built: the first one fills the block.
    void finishLoad(Rows& rows, const ztk::string& error, bool failed);

    ztk::string m_name;
    bool m_persistent = false;
    Rows m_rows;
    mutable std::mutex m_lock;
    // The block's chip database object, chip and accessor, usable on any thread.
    kcl::GIT_Ptr<IKV_DatabaseObject> m_blockObject;
    kcl::GIT_Ptr<IKV_ElectronicComponent> m_component;
    kcl::GIT_Ptr<IKV_RegisterAccessor> m_accessor;
    std::atomic<bool> m_loaded{false};
    bool m_loadFailed = false;
    ztk::string m_loadError;
    ztk::auto_ptr<kcl::TaskGroup> m_loader;
    ztk::auto_ptr<LoadBlocksTask> m_loadTask;
    // One waiter at a time consumes the load task's finished signal.
    mutable std::mutex m_waitLock;
};

} // namespace KavrelCtrls
