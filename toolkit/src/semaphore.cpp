/*
 * Wraps a Windows semaphore: one constructor creates it, the other opens an existing one by name,
 * and both throw when they get no handle.
 */
#include "ztk/semaphore.h"

namespace ztk {

semaphore::semaphore(long initial_count, long maximum_count, const string& name) : kernel_obj(name)
{
    // An empty name becomes null and gives an unnamed semaphore. If the name already exists, that
    // semaphore is opened and keeps its own counts.
    m_handle = CreateSemaphoreA(nullptr, initial_count, maximum_count, name.empty() ? nullptr : name.c_str());
    if (!m_handle)
        throw exception(exception::failed_to_create, "semaphore::semaphore");
}

semaphore::semaphore(unsigned long desired_access, bool inherit_handle, const string& name)
{
    m_handle = OpenSemaphoreA(desired_access, inherit_handle, name.c_str());
    if (!m_handle)
        throw exception(exception::failed_to_create, "semaphore::semaphore");
}

semaphore::~semaphore() = default;

bool semaphore::lock(unsigned long timeout)
{
    return wait_for(timeout);
}

bool semaphore::unlock()
{
    return unlock(1L, static_cast<long*>(nullptr));
}

bool semaphore::unlock(unsigned long, unsigned long*)
{
    return unlock();
}

bool semaphore::unlock(long release_count, long* previous_count)
{
    require_handle();
    LONG previous = 0;
    // Fails without changing the count if the release would exceed the maximum.
    if (!ReleaseSemaphore(m_handle, release_count, &previous))
        return false;
    if (previous_count)
        *previous_count = previous;
    return true;
}

} // namespace ztk
