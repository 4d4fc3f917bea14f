#pragma once

#include <windows.h>
#include <objbase.h>

namespace kcl {

// COM for the calling thread while the object lives, with the error-info channel hook that
// every COM process installs. Uninitialises only on the thread that initialised.
class ScopedCoInitialize {
public:
    explicit ScopedCoInitialize(DWORD flags);
    virtual ~ScopedCoInitialize();
    ScopedCoInitialize(const ScopedCoInitialize&) = delete;
    ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;

    // S_OK and S_FALSE count as initialised.
    bool isInitialized() const { return m_initialized; }
    DWORD flags() const { return m_flags; }

private:
    DWORD m_flags;
    bool m_initialized;
    DWORD m_threadId;
};

} // namespace kcl
