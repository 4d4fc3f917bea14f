#pragma once

#include <windows.h>

#include "ztk/sync_obj.h"

namespace ztk {

// Recursive in-process lock over a Windows critical section; waits without limit.
class ZTK_API crit_sect : public sync_obj {
public:
    crit_sect();
    // Copies would have to share one section and delete it once: refused instead.
    crit_sect(const crit_sect&) = delete;
    crit_sect& operator=(const crit_sect&) = delete;
    ~crit_sect() override;

    using sync_obj::unlock;
    // The timeout is ignored: entering a critical section cannot time out.
    bool lock(unsigned long timeout = 0xFFFFFFFFul) override;
    bool try_lock();
    bool unlock() override;

private:
    CRITICAL_SECTION* m_section;
};

} // namespace ztk
