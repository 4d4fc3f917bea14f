/*
 * Pairs CoInitializeEx with CoUninitialize for a scope; the destructor uninitializes only after a
 * success, and only on the thread that constructed the object.
 */
#include "kcl/ScopedCoInitialize.h"

#include "ErrorInfoHook.h"

namespace kcl {

ScopedCoInitialize::ScopedCoInitialize(DWORD flags)
    : m_flags(flags), m_initialized(SUCCEEDED(CoInitializeEx(nullptr, flags))), m_threadId(GetCurrentThreadId())
{
    if (m_initialized)
        comsupp::installErrorInfoHook();
}

ScopedCoInitialize::~ScopedCoInitialize()
{
    if (m_initialized && GetCurrentThreadId() == m_threadId)
        CoUninitialize();
}

} // namespace kcl
