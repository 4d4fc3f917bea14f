// The commands of an electronic component that late-bound callers reach by name: each has a
// dispatch id of its own, given in registration order from 1 and never reused.
#pragma once

#include "ServerPointers.h"

#include <ztk/auto_ptr.h>
#include <ztk/crit_sect.h>
#include <ztk/ref_obj.h>

#include <comdef.h>

#include <map>
#include <string>
#include <vector>

namespace CKavrel {

struct ComponentCommandInfo : ztk::ref_obj {
    ComponentCommandInfo(const _bstr_t& name, IKV_Command* command, long id) : name(name), command(command), id(id) {}

    const _bstr_t name;
    const IKV_CommandPtr command;
    const long id;
};

using ComponentCommandInfoPtr = ztk::auto_ptr<ComponentCommandInfo>;

class ComponentCommands {
public:
    // Several commands may share a name; each gets the next id.
    void add(const _bstr_t& name, IKV_Command* command);

    // The id of the first connected command of exactly this name (every code unit counts), or
    // of the first of that name when none is connected; false when no command has the name.
    bool idOf(const std::wstring& name, DISPID& id) const;

    // The command registered with this id, or null.
    ComponentCommandInfoPtr find(DISPID id) const;

private:
    using Commands = std::multimap<std::wstring, ComponentCommandInfoPtr>;

    std::vector<ComponentCommandInfoPtr> named(const std::wstring& name) const;

    mutable ztk::crit_sect m_lock;
    long m_nextId = 1;
    Commands m_commands;
    std::map<long, std::wstring> m_names;
};

// Whether the command's feature reports itself connected; a command that is no feature, or
// whose answer fails, is not.
bool isConnected(IKV_Command* command) noexcept;

} // namespace CKavrel
