#pragma once

#include "ztk/kernel_obj.h"
#include "ztk/sync_obj.h"

namespace ztk {

// A Windows event; lock waits for it to be signalled, unlock does nothing.
class ZTK_API event : public kernel_obj, public sync_obj {
public:
    using exception = sync_obj_exception;

    // Creates an event; a null name makes it unnamed.
    explicit event(bool initial_state = false, bool manual_reset = false, const char* name = nullptr);
    // Opens an existing named event; pass the access as DWORD to pick this form.
    event(unsigned long desired_access, bool inherit_handle, const char* name);
    ~event() override;

    using sync_obj::unlock;
    bool lock(unsigned long timeout = 0xFFFFFFFFul) override;
    bool unlock() override;

    bool set();
    bool pulse();
    bool reset();
};

} // namespace ztk
