// The object root: reference count, outer unknown, per-object section and the creation hooks
// that a class may replace (FinalConstruct, FinalRelease, ObjectMain, InternalRelease).
#pragma once

#include "atl/AtlInterfaceMap.h"
#include "atl/AtlThreadModel.h"

namespace ATL {

class CComObjectRootBase {
public:
    // Runs after construction, with a temporary reference held; a failure fails the creation.
    HRESULT FinalConstruct() { return S_OK; }
    // Runs when the object is destroyed, also after a failed creation.
    void FinalRelease() {}
    // The per-class start (true) and end (false) notification of the module.
    static void WINAPI ObjectMain(bool) {}

    static HRESULT WINAPI InternalQueryInterface(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid,
                                                 void** out) noexcept
    {
        return queryInterfaceMap(object, entries, iid, out);
    }

    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** out) { return m_pOuterUnknown->QueryInterface(iid, out); }

    LONG m_dwRef = 0;
    IUnknown* m_pOuterUnknown = nullptr; // set while the object is aggregated
};

template <class ThreadModel>
class CComObjectLockT;

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    using _ThreadModel = ThreadModel;
    using _CritSec = typename ThreadModel::AutoDeleteCriticalSection;
    using ObjectLock = CComObjectLockT<ThreadModel>;

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    // A class replaces its release (self-disposal) by declaring its own InternalRelease: the
    // object is destroyed when that returns 0.
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }

    // Called by the creator before FinalConstruct.
    HRESULT _AtlInitialConstruct() { return m_critsec.Init(); }

    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }

    _CritSec m_critsec;
};

// Holds an object's own section for a scope: ObjectLock lock(this);
template <class ThreadModel>
class CComObjectLockT {
public:
    explicit CComObjectLockT(CComObjectRootEx<ThreadModel>* object) : m_object(object)
    {
        if (m_object)
            m_object->Lock();
    }
    ~CComObjectLockT()
    {
        if (m_object)
            m_object->Unlock();
    }
    CComObjectLockT(const CComObjectLockT&) = delete;
    CComObjectLockT& operator=(const CComObjectLockT&) = delete;

private:
    CComObjectRootEx<ThreadModel>* m_object;
};

} // namespace ATL
