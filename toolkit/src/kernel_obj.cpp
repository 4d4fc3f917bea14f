#include "ztk/kernel_obj.h"

namespace ztk {

kernel_obj::kernel_obj(const string& name) : m_name(name) {}

kernel_obj::~kernel_obj()
{
    if (m_handle)
        CloseHandle(m_handle);
}

void kernel_obj::require_handle() const
{
    if (!m_handle)
        throw exception(exception::invalid_handle, string());
}

bool kernel_obj::wait_for(unsigned long timeout) const
{
    require_handle();
    switch (WaitForSingleObject(m_handle, timeout)) {
    case WAIT_ABANDONED:
    case WAIT_TIMEOUT:
    // A failed wait (a handle without SYNCHRONIZE access, say) acquired nothing either.
    case WAIT_FAILED:
        return false;
    default:
        return true;
    }
}

} // namespace ztk
