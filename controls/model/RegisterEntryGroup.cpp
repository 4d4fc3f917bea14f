/*
 * Keeps an ordered list of register rows behind one mutex and, for a register block, has that list
 * filled by a load task on a shared loader. Creating a block reads its name at once, stores what
 * the task needs and queues the task; the task hands its rows to finishLoad, which accepts them a
 * single time. get_registers waits for that load before it copies rows out, while the other list
 * calls work on whatever the list holds at that moment. loadRegisterBlock puts a second task ahead
 * of the queue, and the task that finishes first fills the block.
 */
#include "model/RegisterEntryGroup.h"

#include "model/ComCalls.h"
#include "model/LoadBlocksTask.h"
#include "model/TextConversion.h"

#include <kcl/Exception.h>

#include <algorithm>

namespace KavrelCtrls {

namespace {

const char unnamedBlock[] = "[Unnamed Register Block]";

ztk::string sortText(const ztk::auto_ptr<RegisterEntry>& row, const ztk::string& key)
{
    return row->getRegister()->getAllValueString(key);
}

// The row's value of `key` as a number; false when it is none.
bool sortNumber(const ztk::auto_ptr<RegisterEntry>& row, const ztk::string& key, unsigned long& number)
{
    // A failed conversion becomes a plain false, so that one row without a number does not abort a
    // comparison over the whole list.
    try {
        number = row->getRegister()->getAllValueInt(key);
        return true;
    } catch (const kcl::Exception&) {
        return false;
    }
}

// Sorts the rows stably by keys computed first, so a key that cannot be computed throws before
// anything moves.
template <class Key, class KeyOf>
void sortRows(RegisterEntry::Rows& rows, KeyOf&& keyOf)
{
    // Each key is computed once per row, and the row is held beside it, so the sorted rows can be
    // written back over the list without losing one.
    std::vector<std::pair<Key, ztk::auto_ptr<RegisterEntry>>> keyed;
    keyed.reserve(rows.size());
    for (const ztk::auto_ptr<RegisterEntry>& row : rows)
        keyed.emplace_back(keyOf(row), row);
    // Only the keys are compared, which leaves rows with equal keys in their old order: keys 2, 1,
    // 2 become 1, then the first 2, then the second 2.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = std::move(keyed[i].second);
}

ztk::string blockNameOf(const IKV_DatabaseObjectPtr& block)
{
    // Asking first lets a block without the property get the placeholder instead of an error. A
    // block whose Name is present but empty keeps the empty name.
    VARIANT_BOOL named = VARIANT_FALSE;
    detail::check(block->HasProperty(_bstr_t(L"Name"), &named), block, IID_IKV_DatabaseObject);
    if (named != VARIANT_TRUE)
        return unnamedBlock;
    BSTR name = nullptr;
    detail::check(block->GetProperty(_bstr_t(L"Name"), &name), block, IID_IKV_DatabaseObject);
    // With false the _bstr_t takes over the BSTR without copying it and frees it after the
    // conversion.
    return detail::toText(_bstr_t(name, false));
}

} // namespace

RegisterEntryGroup::RegisterEntryGroup(RegisterEntryType type, const ztk::string& name)
    : RegisterEntryBase(type), m_name(name)
{
}

// The load task was built from a plain reference to this group, so it must be cut off here, while
// the list and the mutexes still exist. The task is null for a named group, and also when creating
// a block threw before the task was made.
RegisterEntryGroup::~RegisterEntryGroup()
{
    // Waits for a load of this block under way; a queued one then finds no block.
    if (m_loadTask)
        m_loadTask->detach();
}

ztk::auto_ptr<RegisterEntryGroup> RegisterEntryGroup::createRegisterGroup(const ztk::string& name)
{
    return ztk::auto_ptr<RegisterEntryGroup>(new RegisterEntryGroup(registerGroupEntry, name));
}

ztk::auto_ptr<RegisterEntryGroup> RegisterEntryGroup::createRegisterBlock(IKV_DatabaseObjectPtr block,
                                                                          IKV_ElectronicComponentPtr chip,
                                                                          ztk::auto_ptr<kcl::TaskGroup> loader)
{
    if (!block || !chip)
        _com_issue_error(E_POINTER);
    return createRegisterBlock(block, ChipRegisterAccess(chip), loader);
}

ztk::auto_ptr<RegisterEntryGroup> RegisterEntryGroup::createRegisterBlock(IKV_DatabaseObjectPtr block,
                                                                          const ChipRegisterAccess& chip,
                                                                          ztk::auto_ptr<kcl::TaskGroup> loader)
{
    if (!block)
        _com_issue_error(E_POINTER);
    ztk::auto_ptr<RegisterEntryGroup> group(new RegisterEntryGroup(registerBlockEntry, ztk::string()));
    // Read on the calling thread, so the block has its name before its registers are loaded.
    group->m_name = blockNameOf(block);
    // The load runs on a thread of the loader, so the interface pointers are kept in a form that
    // any thread can use.
    group->m_blockObject = kcl::GIT_Ptr<IKV_DatabaseObject>(block.GetInterfacePtr());
    group->m_component = chip.component();
    group->m_accessor = chip.accessor();
    group->m_loader = loader;
    // Everything the task may need is set before it is queued, since a worker can start it at
    // once. Storing it in the group first also lets the destructor detach it if queuing throws.
    group->m_loadTask = new LoadBlocksTask(*group);
    loader->addTask(group->m_loadTask, false);
    return group;
}

void RegisterEntryGroup::set_name(const ztk::string& key, const ztk::string& name)
{
    // One property object is built and given to every row, instead of one for each.
    const Register::SharedProperty property(key, name);
    std::lock_guard<std::mutex> guard(m_lock);
    // Renaming a block that is still loading finds no loaded rows to update, but finishLoad reads
    // the name under the same lock and gives the new one to the rows it takes in.
    m_name = name;
    for (const ztk::auto_ptr<RegisterEntry>& row : m_rows)
        row->getRegister()->setDynamicProperty(property);
}

bool RegisterEntryGroup::isRegisterBlockLoadFailed() const
{
    // False also while the load is still pending, so it tells of a successful load only together
    // with isRegisterBlockLoaded.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_loadFailed;
}

ztk::string RegisterEntryGroup::getLoadError() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_loadError;
}

ztk::auto_ptr<kcl::Task> RegisterEntryGroup::getLoadBlockTask() const
{
    return ztk::auto_ptr<kcl::Task>(m_loadTask);
}

void RegisterEntryGroup::finishLoad(Rows& rows, const ztk::string& error, bool failed)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A block can have two tasks, the queued one and the one from loadRegisterBlock. The later
        // result is ignored, and its rows stay with the caller.
        if (m_loaded)
            return;
        // The rows get their category before they enter the list, so no reader of the list meets a
        // row without it.
        const Register::SharedProperty category("Category", m_name);
        for (const ztk::auto_ptr<RegisterEntry>& row : rows)
            row->getRegister()->setDynamicProperty(category);
        // Rows that were put in before the load finished are replaced, not merged: they go back to
        // the caller through `rows`.
        m_rows.swap(rows);
        m_loadFailed = failed;
        m_loadError = error;
        // Set last, because the flag is also read without the lock: whoever sees it true and then
        // takes the lock finds the rows and the error text in place.
        m_loaded = true;
    }
    // The caller drops what was swapped out, outside the lock.
}

void RegisterEntryGroup::append_register(const ztk::auto_ptr<RegisterEntry>& row)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rows.push_back(row);
}

void RegisterEntryGroup::append_registers(const Rows& rows)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
}

void RegisterEntryGroup::insert_register(const ztk::auto_ptr<RegisterEntry>& row, const ztk::auto_ptr<RegisterEntry>& position)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rows.insert(std::find(m_rows.begin(), m_rows.end(), position), row);
}

void RegisterEntryGroup::insert_register_sorted(const ztk::auto_ptr<RegisterEntry>& row, const ztk::string& key)
{
    // The new row's text is read before the lock is taken and once only; the other rows' texts are
    // read during the search.
    const ztk::string text = sortText(row, key);
    std::lock_guard<std::mutex> guard(m_lock);
    // A linear search, so the list need not be sorted already: inserting "B" into "A", "C", "B"
    // gives "A", "B", "C", "B", with the new row second.
    const auto greater = std::find_if(m_rows.begin(), m_rows.end(),
                                      [&](const ztk::auto_ptr<RegisterEntry>& other) { return sortText(other, key) > text; });
    m_rows.insert(greater, row);
}

void RegisterEntryGroup::insert_register_sorted_numeric(const ztk::auto_ptr<RegisterEntry>& row, const ztk::string& key)
{
    const ztk::string text = sortText(row, key);
    unsigned long number = 0;
    const bool numeric = sortNumber(row, key, number);
    std::lock_guard<std::mutex> guard(m_lock);
    // The kind of comparison is chosen for each pair. Inserting 10 into 2, "abc", 20 passes 2 as
    // the smaller number, then compares "abc" with "10" as text and stops there, giving 2, 10,
    // "abc", 20.
    const auto greater = std::find_if(m_rows.begin(), m_rows.end(), [&](const ztk::auto_ptr<RegisterEntry>& other) {
        unsigned long otherNumber = 0;
        if (numeric && sortNumber(other, key, otherNumber))
            return otherNumber > number;
        return sortText(other, key) > text;
    });
    m_rows.insert(greater, row);
}

void RegisterEntryGroup::remove_register(const ztk::auto_ptr<Register>& reg)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&](const ztk::auto_ptr<RegisterEntry>& row) { return row->getRegister() == reg; });
    if (found != m_rows.end())
        m_rows.erase(found);
}

void RegisterEntryGroup::remove_registers()
{
    clear_registers();
}

void RegisterEntryGroup::clear_registers()
{
    // Declared before the guard and so destroyed after it: the old rows are released when the lock
    // is already free.
    Rows dropped;
    std::lock_guard<std::mutex> guard(m_lock);
    m_rows.swap(dropped);
}

void RegisterEntryGroup::set_registers(const Rows& rows)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rows = rows;
}

void RegisterEntryGroup::get_registers(Rows& out, bool emptyFirst, bool visibleOnly) const
{
    // Must come before the lock is taken: finishLoad needs the same lock to deliver the rows, so
    // waiting while holding it would never end.
    waitRegistersLoaded();
    if (emptyFirst)
        out.clear();
    std::lock_guard<std::mutex> guard(m_lock);
    for (const ztk::auto_ptr<RegisterEntry>& row : m_rows)
        if (!visibleOnly || !row->hidden())
            out.push_back(row);
}

ztk::auto_ptr<RegisterEntry> RegisterEntryGroup::get_first_register() const
{
    // Does not wait for a load, so a block that is still loading can give an empty pointer here.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rows.empty() ? ztk::auto_ptr<RegisterEntry>() : m_rows.front();
}

bool RegisterEntryGroup::is_registers_empty() const
{
    // True can mean a block not loaded yet or one whose load failed, not only one without
    // registers.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rows.empty();
}

bool RegisterEntryGroup::hasVisibleRegisters() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::any_of(m_rows.begin(), m_rows.end(), [](const ztk::auto_ptr<RegisterEntry>& row) { return !row->hidden(); });
}

int RegisterEntryGroup::getNumberOfVisibleRegisters() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const ztk::auto_ptr<RegisterEntry>& row) { return !row->hidden(); }));
}

void RegisterEntryGroup::sortGroup(const ztk::string& key)
{
    if (key.empty())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Byte order puts "10" before "9"; sortGroupNumeric puts 9 before 10.
    sortRows<ztk::string>(m_rows, [&](const ztk::auto_ptr<RegisterEntry>& row) { return sortText(row, key); });
}

void RegisterEntryGroup::sortGroupNumeric(const ztk::string& key)
{
    if (key.empty())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    sortRows<unsigned long>(m_rows,
                            [&](const ztk::auto_ptr<RegisterEntry>& row) { return row->getRegister()->getAllValueInt(key); });
}

ztk::auto_ptr<RegisterEntry> RegisterEntryGroup::get_min_element(const ztk::string& key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    ztk::auto_ptr<RegisterEntry> smallest;
    ztk::string smallestText;
    for (const ztk::auto_ptr<RegisterEntry>& row : m_rows) {
        ztk::string text = sortText(row, key);
        // The strict comparison keeps the earliest of several equal rows.
        if (!smallest || text < smallestText) {
            smallest = row;
            smallestText = std::move(text);
        }
    }
    return smallest;
}

ztk::auto_ptr<RegisterEntry> RegisterEntryGroup::get_min_element_numeric(const ztk::string& key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    ztk::auto_ptr<RegisterEntry> smallest;
    unsigned long smallestNumber = 0;
    for (const ztk::auto_ptr<RegisterEntry>& row : m_rows) {
        const unsigned long number = row->getRegister()->getAllValueInt(key);
        // The empty pointer marks that no row was taken yet. The starting 0 cannot do so, as no
        // unsigned number is below it and nothing would ever be chosen. Values 5, 3, 3 give the
        // second row.
        if (!smallest || number < smallestNumber) {
            smallest = row;
            smallestNumber = number;
        }
    }
    return smallest;
}

void RegisterEntryGroup::loadRegisterBlock()
{
    if (getEntryType() != registerBlockEntry || m_loaded || !m_loader)
        return;
    // A separate task is needed because the block's own one may already wait in the queue; if that
    // one delivers later, finishLoad drops its rows.
    ztk::auto_ptr<LoadBlocksTask> task(new LoadBlocksTask(*this));
    if (m_loader->addTask(task, true))
        task->wait();
    // Done on both paths, so that a task the loader refused, or still holds after the wait, keeps
    // no hold on this group.
    task->detach();
}

void RegisterEntryGroup::waitRegistersLoaded() const
{
    if (!m_loader || !m_loadTask || m_loaded)
        return;
    // Taken instead of the list's lock, which the load needs in order to finish.
    std::lock_guard<std::mutex> guard(m_waitLock);
    // Checked again, since the load may have finished while this thread stood behind another
    // waiter, which has then used up the task's signal.
    if (!m_loaded)
        m_loader->waitTask(m_loadTask);
}

void RegisterEntryGroup::waitAllBlocksLoadComplete() const
{
    if (m_loader)
        m_loader->waitAllTasks();
}

} // namespace KavrelCtrls
