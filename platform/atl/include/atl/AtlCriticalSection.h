// Critical sections whose initialisation can fail (and is reported, not thrown), and a scoped lock.
#pragma once

#include "atl/AtlException.h"

namespace ATL {

// A bare section: Init and Term are explicit.
class CComCriticalSection {
public:
    CComCriticalSection() noexcept : m_sec() {}
    CComCriticalSection(const CComCriticalSection&) = delete;
    CComCriticalSection& operator=(const CComCriticalSection&) = delete;

    HRESULT Init() noexcept
    {
        if (InitializeCriticalSectionEx(&m_sec, 0, 0))
            return S_OK;
        const DWORD error = GetLastError();
        return error ? HRESULT_FROM_WIN32(error) : E_OUTOFMEMORY;
    }
    HRESULT Term() noexcept
    {
        DeleteCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Lock() noexcept
    {
        EnterCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Unlock() noexcept
    {
        LeaveCriticalSection(&m_sec);
        return S_OK;
    }

    CRITICAL_SECTION m_sec;
};

// Initialised by its constructor, which throws CAtlException when it cannot be.
class CComAutoCriticalSection : public CComCriticalSection {
public:
    CComAutoCriticalSection()
    {
        const HRESULT hr = CComCriticalSection::Init();
        if (FAILED(hr))
            AtlThrow(hr);
    }
    ~CComAutoCriticalSection() { CComCriticalSection::Term(); }

    HRESULT Init() = delete;
    HRESULT Term() = delete;
};

// Initialised on demand (an object's section, set up at creation); deleted only if it was.
class CComSafeDeleteCriticalSection : public CComCriticalSection {
public:
    ~CComSafeDeleteCriticalSection() { Term(); }

    HRESULT Init() noexcept
    {
        const HRESULT hr = CComCriticalSection::Init();
        m_bInitialized = SUCCEEDED(hr);
        return hr;
    }
    HRESULT Term() noexcept
    {
        if (!m_bInitialized)
            return S_OK;
        m_bInitialized = false;
        return CComCriticalSection::Term();
    }

private:
    bool m_bInitialized = false;
};

using CComAutoDeleteCriticalSection = CComSafeDeleteCriticalSection;

// The section of the single-threaded model: nothing to guard.
class CComFakeCriticalSection {
public:
    HRESULT Init() noexcept { return S_OK; }
    HRESULT Term() noexcept { return S_OK; }
    HRESULT Lock() noexcept { return S_OK; }
    HRESULT Unlock() noexcept { return S_OK; }
};

// Holds a section from construction (or Lock) to destruction (or Unlock).
template <class TLock>
class CComCritSecLock {
public:
    explicit CComCritSecLock(TLock& section, bool initialLock = true) : m_section(section)
    {
        if (initialLock)
            Lock();
    }
    ~CComCritSecLock()
    {
        if (m_locked)
            Unlock();
    }
    CComCritSecLock(const CComCritSecLock&) = delete;
    CComCritSecLock& operator=(const CComCritSecLock&) = delete;

    HRESULT Lock()
    {
        const HRESULT hr = m_section.Lock();
        m_locked = SUCCEEDED(hr);
        return hr;
    }
    void Unlock()
    {
        m_section.Unlock();
        m_locked = false;
    }

private:
    TLock& m_section;
    bool m_locked = false;
};

} // namespace ATL
