// Reads and writes of chip memory on a worker thread of their own, one at a time in the order
// they were asked for; each request gets exactly one completion, on the worker (ok false for a
// request that could not run: no accessor, cancelled before it started).
#pragma once

#include "MemTasks.h"

#include <ztk/auto_ptr.h>

namespace MemoryPane {

class AsyncReadWrite {
public:
    AsyncReadWrite(ReadCompletion readCompletion, WriteCompletion writeCompletion);
    virtual ~AsyncReadWrite();
    AsyncReadWrite(const AsyncReadWrite&) = delete;
    AsyncReadWrite& operator=(const AsyncReadWrite&) = delete;

    // Replaces the worker: the old one is stopped (its tasks cancelled) and joined first. The
    // caller keeps its reference. Must not be called holding a lock that a completion takes.
    void SetAccessor(IKV_MemoryAccessor* accessor);
    // The accessor for the calling apartment, with a reference for the caller, or null.
    IKV_MemoryAccessor* GetAccessor() const;

    void Read(uint32_t address, uint32_t count, void* user);
    // The bytes are copied at once.
    void Write(uint32_t address, uint32_t count, const uint8_t* data, void* user);
    // Cancels the queued tasks and the running one's transaction.
    void Cancel();

private:
    ztk::auto_ptr<MemTaskGroup> currentGroup();

    ReadCompletion m_readCompletion;
    WriteCompletion m_writeCompletion;
    mutable std::mutex m_lock;
    kcl::GIT_Ptr<IKV_MemoryAccessor> m_accessor;
    ztk::auto_ptr<MemTaskGroup> m_group;
};

} // namespace MemoryPane
