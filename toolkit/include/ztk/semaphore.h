#pragma once

#include "ztk/kernel_obj.h"
#include "ztk/sync_obj.h"

namespace ztk {

// A Windows semaphore; lock takes one count.
class ZTK_API semaphore : public sync_obj, public kernel_obj {
public:
    using exception = sync_obj_exception;

    explicit semaphore(long initial_count = 1, long maximum_count = 1, const string& name = string());
    // Opens an existing named semaphore; pass the access as DWORD to pick this form.
    semaphore(unsigned long desired_access, bool inherit_handle, const string& name);
    ~semaphore() override;

    bool lock(unsigned long timeout = 0xFFFFFFFFul) override;
    bool unlock() override;
    // The generic counted release gives back a single count.
    bool unlock(unsigned long count, unsigned long* previous) override;
    // Gives back release_count counts; previous_count receives the count before, when not null.
    bool unlock(long release_count, long* previous_count);
};

} // namespace ztk
