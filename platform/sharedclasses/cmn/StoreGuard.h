// Stores into memory that a hardware fault can make unwritable: a mapped view of a file whose
// disk or network share fails under it.
//
// g++ has no __try/__except. A vectored handler stands in: a guarded store records the thread's
// context before it touches the destination; a fault whose address lies inside the destination
// resumes that context with the store marked as failed. Only the store itself runs between the
// two points, so no C++ frame or destructor is skipped.
#pragma once

#include <windows.h>

#include <cstddef>

namespace cmn::detail {

// Keeps the fault handler installed while it lives; guarded stores need one alive.
class StoreGuardHandler {
public:
    StoreGuardHandler();
    ~StoreGuardHandler();
    StoreGuardHandler(const StoreGuardHandler&) = delete;
    StoreGuardHandler& operator=(const StoreGuardHandler&) = delete;

private:
    PVOID m_handle;
};

// Copy or fill; false when a fault hit the destination.
bool guardedCopy(void* destination, const void* source, size_t bytes);
bool guardedFill(void* destination, unsigned char value, size_t bytes);

} // namespace cmn::detail
