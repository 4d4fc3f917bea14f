/*
 * Wraps a Windows mutex, created or opened by name, with the waiting done by the base class.
 */
#include "ztk/mutex.h"

namespace ztk {

mutex::mutex(bool initial_owner, const string& name) : kernel_obj(name)
{
    // Initial ownership is granted only if this call creates the mutex, not if the name already
    // exists.
    m_handle = CreateMutexA(nullptr, initial_owner, name.empty() ? nullptr : name.c_str());
    if (!m_handle)
        throw exception(exception::failed_to_create, "mutex::mutex");
}

mutex::mutex(unsigned long desired_access, bool inherit_handle, const string& name)
{
    m_handle = OpenMutexA(desired_access, inherit_handle, name.c_str());
    if (!m_handle)
        throw exception(exception::failed_to_create, "mutex::mutex");
}

mutex::~mutex()
{
    ReleaseMutex(m_handle);
}

bool mutex::lock(unsigned long timeout)
{
    return wait_for(timeout);
}

bool mutex::unlock()
{
    require_handle();
    // Fails unless the calling thread owns the mutex.
    return ReleaseMutex(m_handle) != FALSE;
}

} // namespace ztk
