// The calling thread without an OLE message filter for the life of the object: calls that COM
// delivers while the thread waits are neither retried nor rejected by the host's filter. The
// filter registered before comes back at the end.
#pragma once

#include <windows.h>
#include <objbase.h>

namespace Kavrel {

class ScopedMessageFilter {
public:
    ScopedMessageFilter() noexcept;
    ~ScopedMessageFilter();
    ScopedMessageFilter(const ScopedMessageFilter&) = delete;
    ScopedMessageFilter& operator=(const ScopedMessageFilter&) = delete;

private:
    IMessageFilter* m_previous = nullptr; // written by the registration below
    HRESULT m_registration;
};

} // namespace Kavrel
