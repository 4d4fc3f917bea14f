#pragma once

#include <windows.h>

#include "ztk/exception.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace ztk {

// Owner of a (possibly named) Windows handle, closed on destruction.
class ZTK_API kernel_obj : public ref_obj {
public:
    using exception = kernel_obj_exception;

    kernel_obj() = default;
    explicit kernel_obj(const string& name);
    ~kernel_obj() override;

    HANDLE get_handle() const { return m_handle; }
    const string& get_name() const { return m_name; }

protected:
    // Throws kernel_obj::exception kind 1 when no handle is held.
    void require_handle() const;
    // The lock wait of events, mutexes and semaphores: true only when the object was acquired.
    bool wait_for(unsigned long timeout) const;

    string m_name;
    HANDLE m_handle = nullptr;
};

} // namespace ztk
