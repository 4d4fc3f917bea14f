/*
 * Turns memory reads and writes into tasks for the worker group that belongs to the current
 * accessor. Read and Write take the accessor and the group under the lock, build a task from them
 * and queue it; a request for zero bytes is answered at once, on the calling thread. SetAccessor
 * and the destructor move the group out under the lock but release it outside, so that a
 * completion still running on the worker can take the same lock while they wait for it.
 */
#include "AsyncReadWrite.h"

namespace MemoryPane {

AsyncReadWrite::AsyncReadWrite(ReadCompletion readCompletion, WriteCompletion writeCompletion)
    : m_readCompletion(readCompletion), m_writeCompletion(writeCompletion)
{
}

AsyncReadWrite::~AsyncReadWrite()
{
    ztk::auto_ptr<MemTaskGroup> group;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        group = std::move(m_group);
    }
    group.reset();
}

void AsyncReadWrite::SetAccessor(IKV_MemoryAccessor* accessor)
{
    const kcl::GIT_Ptr<IKV_MemoryAccessor> registered(accessor);
    ztk::auto_ptr<MemTaskGroup> old;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_accessor = registered;
        old = std::move(m_group);
    }
    // Stopping joins the worker, which may be finishing a completion.
    old.reset();
    // Without an accessor m_group stays null, so later requests build a task and drop it unqueued.
    if (registered.empty())
        return;
    ztk::auto_ptr<MemTaskGroup> fresh(new MemTaskGroup);
    std::lock_guard<std::mutex> guard(m_lock);
    m_group = fresh;
}

IKV_MemoryAccessor* AsyncReadWrite::GetAccessor() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_accessor.get();
}

ztk::auto_ptr<MemTaskGroup> AsyncReadWrite::currentGroup()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The copy shares ownership, so the group stays alive for the caller even if SetAccessor
    // replaces m_group in the meantime.
    return m_group;
}

void AsyncReadWrite::Read(uint32_t address, uint32_t count, void* user)
{
    if (count == 0) {
        m_readCompletion(user, true, address, 0, nullptr);
        return;
    }
    kcl::GIT_Ptr<IKV_MemoryAccessor> accessor;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        accessor = m_accessor;
    }
    const ztk::auto_ptr<MemTaskGroup> group = currentGroup();
    // A task that is never queued completes with ok false when it is released.
    ztk::auto_ptr<kcl::Task> task(
        new MemReadTask(accessor, group ? &group->proxies() : nullptr, address, count, user, m_readCompletion));
    if (group)
        group->addTask(task);
}

void AsyncReadWrite::Write(uint32_t address, uint32_t count, const uint8_t* data, void* user)
{
    if (count == 0) {
        m_writeCompletion(user, true, address, 0);
        return;
    }
    kcl::GIT_Ptr<IKV_MemoryAccessor> accessor;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        accessor = m_accessor;
    }
    const ztk::auto_ptr<MemTaskGroup> group = currentGroup();
    ztk::auto_ptr<kcl::Task> task(new MemWriteTask(accessor, group ? &group->proxies() : nullptr, address, count,
                                                   data, user, m_writeCompletion));
    if (group)
        group->addTask(task);
}

void AsyncReadWrite::Cancel()
{
    const ztk::auto_ptr<MemTaskGroup> group = currentGroup();
    if (group && !group->isIdle())
        group->cancelAllTasks();
}

} // namespace MemoryPane
