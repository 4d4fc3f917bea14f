// The most derived classes that give an object its IUnknown, and the creators that make them.
//
// Creation: allocate and construct (every constructor failure becomes E_OUTOFMEMORY), take a
// temporary reference, initialise the object's section, run FinalConstruct, drop the temporary
// reference; on failure the object is deleted and the failure returned; then QueryInterface
// for the requested IID. FinalRelease runs when the object is destroyed.
#pragma once

#include "atl/AtlModule.h"
#include "atl/AtlObjectRoot.h"

#include <climits>

namespace ATL {

namespace detail {

inline void lockModule() noexcept
{
    if (_pAtlModule)
        _pAtlModule->Lock();
}

inline void unlockModule() noexcept
{
    if (_pAtlModule)
        _pAtlModule->Unlock();
}

// A destroyed object's count: a FinalRelease that takes and drops references to the object
// must not bring it to 0 a second time.
constexpr LONG kDestroyingCount = -(LONG_MAX / 2);

// Deletes an object whose creation did not finish, also when FinalConstruct throws.
template <class T>
class CreationGuard {
public:
    explicit CreationGuard(T* object) noexcept : m_object(object) {}
    ~CreationGuard() { delete m_object; }
    CreationGuard(const CreationGuard&) = delete;
    CreationGuard& operator=(const CreationGuard&) = delete;

    T* release() noexcept
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    T* m_object;
};

template <class T>
T* allocate(void* pv) noexcept
{
    try {
        return new T(pv);
    } catch (...) {
        return nullptr;
    }
}

// The steps between construction and the first QueryInterface.
template <class T>
HRESULT finishConstruction(T* object)
{
    object->InternalAddRef();
    struct TemporaryReference {
        T* object;
        ~TemporaryReference() { object->InternalRelease(); }
    } temporary{object};
    HRESULT hr = object->_AtlInitialConstruct();
    if (SUCCEEDED(hr))
        hr = object->FinalConstruct();
    return hr;
}

// A new object with a count of 0, or the creation's failure.
template <class T>
HRESULT createObject(void* pv, T** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    T* object = allocate<T>(pv);
    if (!object)
        return E_OUTOFMEMORY;
    CreationGuard<T> guard(object);
    const HRESULT hr = finishConstruction(object);
    if (FAILED(hr))
        return hr;
    *out = guard.release();
    return hr;
}


// IUnknown of an object that owns its count: Object is the most derived class, deleted at 0.
template <class Base, class Object>
class OwnedCount : public Base {
public:
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0)
            delete static_cast<Object*>(this);
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override { return this->_InternalQueryInterface(iid, out); }
    template <class Q>
    HRESULT QueryInterface(Q** out)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
    }

    // The new object has a count of 0: the caller takes the first reference.
    static HRESULT CreateInstance(Object** out) { return createObject(nullptr, out); }
};

} // namespace detail

// A standalone object that keeps the module alive.
template <class Base>
class CComObject final : public detail::OwnedCount<Base, CComObject<Base>> {
public:
    using _BaseClass = Base;

    explicit CComObject(void* = nullptr) { detail::lockModule(); }
    ~CComObject()
    {
        this->m_dwRef = detail::kDestroyingCount;
        this->FinalRelease();
        detail::unlockModule();
    }
};

// An object that does not keep the module alive (class objects).
template <class Base>
class CComObjectNoLock final : public detail::OwnedCount<Base, CComObjectNoLock<Base>> {
public:
    explicit CComObjectNoLock(void* = nullptr) {}
    ~CComObjectNoLock()
    {
        this->m_dwRef = detail::kDestroyingCount;
        this->FinalRelease();
    }
};

// The inner part of an aggregated object: its interfaces' IUnknown is the outer object's.
template <class Base>
class CComContainedObject : public Base {
public:
    explicit CComContainedObject(void* outer) { this->m_pOuterUnknown = static_cast<IUnknown*>(outer); }

    STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override { return this->OuterQueryInterface(iid, out); }
};

// An aggregated object: its own IUnknown (held by the outer object) counts and answers for the
// contained object, whose other interfaces delegate to the outer object.
template <class Contained>
class CComAggObject final : public IUnknown,
                      public CComObjectRootEx<typename Contained::_ThreadModel::ThreadModelNoCS> {
    using Root = CComObjectRootEx<typename Contained::_ThreadModel::ThreadModelNoCS>;

public:
    explicit CComAggObject(void* outer) : m_contained(outer) { detail::lockModule(); }
    ~CComAggObject()
    {
        this->m_dwRef = detail::kDestroyingCount;
        FinalRelease();
        detail::unlockModule();
    }

    HRESULT _AtlInitialConstruct()
    {
        const HRESULT hr = m_contained._AtlInitialConstruct();
        return SUCCEEDED(hr) ? Root::_AtlInitialConstruct() : hr;
    }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
    void FinalRelease() { m_contained.FinalRelease(); }

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, out);
    }

    CComContainedObject<Contained> m_contained;
};

// The creator of one kind of object (CComObject<T>, CComAggObject<T>, ...).
template <class T>
class CComCreator {
public:
    static HRESULT CreateInstance(void* pv, REFIID iid, void** out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        T* object = nullptr;
        HRESULT hr = detail::createObject(pv, &object);
        if (FAILED(hr))
            return hr;
        detail::CreationGuard<T> guard(object);
        hr = object->QueryInterface(iid, out);
        if (SUCCEEDED(hr))
            guard.release();
        return hr;
    }
};

// Standalone creation through Creator1, aggregated creation (pv = outer) through Creator2.
template <class Creator1, class Creator2>
class CComCreator2 {
public:
    static HRESULT CreateInstance(void* pv, REFIID iid, void** out)
    {
        return pv ? Creator2::CreateInstance(pv, iid, out) : Creator1::CreateInstance(nullptr, iid, out);
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT CreateInstance(void*, REFIID, void** out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return hr;
    }
};

} // namespace ATL

#define DECLARE_AGGREGATABLE(x)                                                                              \
public:                                                                                                     \
    using _CreatorClass =                                                                                   \
        ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>, ::ATL::CComCreator<::ATL::CComAggObject<x>>>;
#define DECLARE_NOT_AGGREGATABLE(x)                                                            \
public:                                                                                       \
    using _CreatorClass = ::ATL::CComCreator2<::ATL::CComCreator<::ATL::CComObject<x>>,       \
                                              ::ATL::CComFailCreator<CLASS_E_NOAGGREGATION>>;
#define DECLARE_ONLY_AGGREGATABLE(x)                                                            \
public:                                                                                        \
    using _CreatorClass =                                                                      \
        ::ATL::CComCreator2<::ATL::CComFailCreator<E_FAIL>, ::ATL::CComCreator<::ATL::CComAggObject<x>>>;
