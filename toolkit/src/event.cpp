/*
 * Wraps a Windows event, created or opened by name, whose handle the base class closes. Threads
 * wait through lock and are woken through set or pulse. An auto-reset event is consumed by the
 * wait itself, so unlock has nothing to release.
 */
#include "ztk/event.h"

namespace ztk {

namespace {

// An empty name means an unnamed object; the system wants null for that.
const char* system_name(const string& name) { return name.empty() ? nullptr : name.c_str(); }

} // namespace

event::event(bool initial_state, bool manual_reset, const char* name) : kernel_obj(string(name))
{
    // If the named event already exists, it is opened and the system ignores both flags.
    m_handle = CreateEventA(nullptr, manual_reset, initial_state, system_name(m_name));
    if (!m_handle)
        throw exception(exception::failed_to_create, "event::event()");
}

event::event(unsigned long desired_access, bool inherit_handle, const char* name)
{
    m_handle = OpenEventA(desired_access, inherit_handle, name);
    if (!m_handle)
        throw exception(exception::failed_to_create, "event::event()");
}

event::~event() = default;

bool event::lock(unsigned long timeout)
{
    return wait_for(timeout);
}

bool event::unlock()
{
    return true;
}

bool event::set()
{
    return SetEvent(m_handle) != FALSE;
}

bool event::pulse()
{
    return PulseEvent(m_handle) != FALSE;
}

bool event::reset()
{
    return ResetEvent(m_handle) != FALSE;
}

} // namespace ztk
