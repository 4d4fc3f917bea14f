/*
 * Ties a lock on a sync_obj to a scope: the constructor can take it and the destructor gives it
 * back. Unlocking when m_locked is false does nothing and reports success. The object must outlive
 * the lock.
 */
#include "ztk/single_lock.h"

namespace ztk {

single_lock::single_lock(sync_obj& object, bool lock_now) : m_object(&object)
{
    if (lock_now)
        lock(0xFFFFFFFFul);
}

single_lock::~single_lock()
{
    unlock();
}

bool single_lock::lock(unsigned long timeout)
{
    m_locked = m_object->lock(timeout);
    return m_locked;
}

bool single_lock::unlock(long count, unsigned long* previous)
{
    if (m_locked && m_object->unlock(static_cast<unsigned long>(count), previous))
        m_locked = false;
    return !m_locked;
}

bool single_lock::unlock()
{
    if (m_locked && m_object->unlock())
        m_locked = false;
    return !m_locked;
}

multi_lock::multi_lock(std::initializer_list<sync_obj*>) {}

multi_lock::multi_lock(const multi_lock&) {}

multi_lock::~multi_lock() = default;

} // namespace ztk
