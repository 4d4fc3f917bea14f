/*
 * Wraps a heap-allocated Windows critical section, which its owning thread may enter again
 * provided it leaves once per entry.
 */
#include "ztk/crit_sect.h"

namespace ztk {

crit_sect::crit_sect() : m_section(new CRITICAL_SECTION)
{
    InitializeCriticalSection(m_section);
}

crit_sect::~crit_sect()
{
    DeleteCriticalSection(m_section);
    delete m_section;
}

bool crit_sect::lock(unsigned long)
{
    // The timeout is ignored: this blocks until the section is free.
    EnterCriticalSection(m_section);
    return true;
}

bool crit_sect::try_lock()
{
    return TryEnterCriticalSection(m_section) != FALSE;
}

bool crit_sect::unlock()
{
    LeaveCriticalSection(m_section);
    return true;
}

} // namespace ztk
