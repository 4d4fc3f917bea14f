#pragma once

#include "ztk/exception.h"
#include "ztk/ztk_export.h"

namespace ztk {

// The lock interface every synchronisation object implements.
class ZTK_API sync_obj {
public:
    using exception = sync_obj_exception;

    virtual ~sync_obj();
    // Timeout in milliseconds, 0xFFFFFFFF for no limit; false when the lock was not taken.
    virtual bool lock(unsigned long timeout = 0xFFFFFFFFul) = 0;
    // Counted release; objects without one ignore the arguments and release once.
    virtual bool unlock(unsigned long count, unsigned long* previous);
    virtual bool unlock() = 0;
};

} // namespace ztk
