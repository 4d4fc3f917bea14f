/*
 * Keeps the command table behind late-bound calls: add() files a command under its name and a
 * fresh id, idOf() turns a name into an id, and find() turns the id back into the command. Two
 * maps serve this, name to commands and id to name, and one lock guards both along with the next
 * id.
 */
#include "ComponentCommands.h"

#include <ztk/single_lock.h>

namespace CKavrel {

void ComponentCommands::add(const _bstr_t& name, IKV_Command* command)
{
    const std::wstring key(static_cast<const wchar_t*>(name) ? static_cast<const wchar_t*>(name) : L"", name.length());
    ztk::single_lock lock(m_lock, true);
    const long id = m_nextId++;
    // Both maps change under one lock, so find() never sees an id in only one of them.
    m_commands.emplace(key, ComponentCommandInfoPtr(new ComponentCommandInfo(name, command, id)));
    m_names.emplace(id, key);
}

bool ComponentCommands::idOf(const std::wstring& name, DISPID& id) const
{
    const std::vector<ComponentCommandInfoPtr> candidates = named(name);
    if (candidates.empty())
        return false;
    // Asked outside the lock: a feature's answer may take its own locks.
    for (const ComponentCommandInfoPtr& candidate : candidates) {
        // If ids 1 and 2 share a name and only 2 is connected, the answer is 2; if neither is, it
        // is 1.
        if (isConnected(candidate->command)) {
            id = candidate->id;
            return true;
        }
    }
    id = candidates.front()->id;
    return true;
}

ComponentCommandInfoPtr ComponentCommands::find(DISPID id) const
{
    ztk::single_lock lock(m_lock, true);
    const auto name = m_names.find(id);
    if (name == m_names.end())
        return {};
    const auto [first, last] = m_commands.equal_range(name->second);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second->id == id)
            return entry->second;
    }
    return {};
}

std::vector<ComponentCommandInfoPtr> ComponentCommands::named(const std::wstring& name) const
{
    ztk::single_lock lock(m_lock, true);
    std::vector<ComponentCommandInfoPtr> result;
    // Entries with equal keys keep their insertion order, so the result is in registration order,
    // which idOf() relies on for "first".
    const auto [first, last] = m_commands.equal_range(name);
    for (auto entry = first; entry != last; ++entry)
        result.push_back(entry->second);
    return result;
}

bool isConnected(IKV_Command* command) noexcept
{
    IKV_ElectronicComponentFeaturePtr feature;
    if (!command || FAILED(command->QueryInterface(IID_IKV_ElectronicComponentFeature, reinterpret_cast<void**>(&feature))))
        return false;
    VARIANT_BOOL connected = VARIANT_FALSE;
    return SUCCEEDED(feature->IsConnected(&connected)) && connected != VARIANT_FALSE;
}

} // namespace CKavrel
