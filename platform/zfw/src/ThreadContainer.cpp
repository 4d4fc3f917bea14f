/*
 * Keeps a list of thread objects behind a lock. Each method holds the lock only for its own run,
 * so a count or index may be out of date by the next call, and callers must expect null from
 * getThread.
 */
#include "Zfw/ThreadContainer.h"

#include <algorithm>

#include "ztk/single_lock.h"

namespace Zfw {

ThreadContainer::ThreadContainer() = default;

ThreadContainer::~ThreadContainer() = default;

unsigned long ThreadContainer::getThreadNumber()
{
    ztk::single_lock lock(m_lock, true);
    return static_cast<unsigned long>(m_threads.size());
}

ztk::auto_ptr<ztk::kernel_obj> ThreadContainer::getThread(unsigned long index)
{
    ztk::single_lock lock(m_lock, true);
    if (index >= m_threads.size())
        return ztk::auto_ptr<ztk::kernel_obj>();
    return m_threads[index];
}

void ThreadContainer::addThread(const ztk::auto_ptr<ztk::kernel_obj>& thread)
{
    if (!thread)
        return;
    ztk::single_lock lock(m_lock, true);
    m_threads.push_back(thread);
}

void ThreadContainer::removeThread(const ztk::kernel_obj* thread)
{
    ztk::single_lock lock(m_lock, true);
    // Matches by address and removes one entry; an unknown thread changes nothing.
    auto found = std::find_if(m_threads.begin(), m_threads.end(),
                              [thread](const ztk::auto_ptr<ztk::kernel_obj>& held) { return held.get() == thread; });
    if (found != m_threads.end())
        m_threads.erase(found);
}

} // namespace Zfw
