#pragma once

#include "ztk/kernel_obj.h"
#include "ztk/sync_obj.h"

namespace ztk {

// A Windows mutex; the destructor releases it once before closing the handle.
class ZTK_API mutex : public sync_obj, public kernel_obj {
public:
    using exception = sync_obj_exception;

    // Creates a mutex; an empty name makes it unnamed.
    explicit mutex(bool initial_owner = false, const string& name = string());
    // Opens an existing named mutex.
    mutex(unsigned long desired_access, bool inherit_handle, const string& name);
    ~mutex() override;

    using sync_obj::unlock;
    bool lock(unsigned long timeout = 0xFFFFFFFFul) override;
    bool unlock() override;
};

} // namespace ztk
