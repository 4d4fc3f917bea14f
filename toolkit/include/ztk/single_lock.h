#pragma once

#include <initializer_list>

#include "ztk/sync_obj.h"

namespace ztk {

// Scoped lock over one sync_obj: released by the destructor when still held. One thread only.
class ZTK_API single_lock {
public:
    // With lock_now the object is locked at once, waiting without limit.
    single_lock(sync_obj& object, bool lock_now);
    // A copy could release the lock a second time: refused.
    single_lock(const single_lock&) = delete;
    single_lock& operator=(const single_lock&) = delete;
    virtual ~single_lock();

    virtual bool lock(unsigned long timeout = 0xFFFFFFFFul);
    // True when the lock is no longer held afterwards.
    virtual bool unlock(long count, unsigned long* previous);
    virtual bool unlock();
    virtual bool is_locked() const { return m_locked; }

private:
    sync_obj* m_object;
    bool m_locked = false;
};

// Kept for callers that name it; it holds nothing and locks nothing.
class ZTK_API multi_lock {
public:
    multi_lock(std::initializer_list<sync_obj*> objects);
    multi_lock(const multi_lock& other);
    virtual ~multi_lock();
};

} // namespace ztk
