#pragma once

#include <vector>

#include "Zfw/ZfwExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/crit_sect.h"
#include "ztk/kernel_obj.h"
#include "ztk/ref_obj.h"

namespace Zfw {

// The application's list of running worker threads. Callers that count or name the threads
// hold getSyncObject() meanwhile, so no thread joins or leaves in between.
class ZFW_API ThreadContainer : public ztk::ref_obj {
public:
    ThreadContainer();
    ~ThreadContainer() override;

    ztk::crit_sect& getSyncObject() { return m_lock; }
    unsigned long getThreadNumber();
    // Null past the end.
    ztk::auto_ptr<ztk::kernel_obj> getThread(unsigned long index);

    void addThread(const ztk::auto_ptr<ztk::kernel_obj>& thread);
    // Forgets the thread; nothing when it is not listed.
    void removeThread(const ztk::kernel_obj* thread);

private:
    ztk::crit_sect m_lock;
    std::vector<ztk::auto_ptr<ztk::kernel_obj>> m_threads;
};

} // namespace Zfw
