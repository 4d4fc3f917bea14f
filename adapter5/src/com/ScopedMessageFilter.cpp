/*
 * Removes the thread's message filter on construction and restores it on destruction if the
 * removal succeeded, so both must run on one thread.
 */
#include "com/ScopedMessageFilter.h"

namespace Kavrel {

ScopedMessageFilter::ScopedMessageFilter() noexcept : m_registration(CoRegisterMessageFilter(nullptr, &m_previous)) {}

ScopedMessageFilter::~ScopedMessageFilter()
{
    if (m_registration != S_OK)
        return;
    IMessageFilter* none = nullptr;
    CoRegisterMessageFilter(m_previous, &none);
    if (none)
        none->Release();
    if (m_previous)
        m_previous->Release();
}

} // namespace Kavrel
