// Counted interface pointers: CComPtr holds one reference; CComQIPtr also acquires by QueryInterface.
#pragma once

#include "atl/AtlDefines.h"

#include <type_traits>
#include <utility>

namespace ATL {

// Keeps a COM object alive by pairing AddRef and Release around a raw pointer p. Copying adds a
// reference, moving and Attach take one over, and the assignments of CComPtr go through a
// temporary that is swapped in, so its destructor releases the former pointer last. CComQIPtr
// builds on this and asks an object of another interface type for T, ending up null when given
// null. Callers can therefore test the pointer itself instead of a result code.
template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(T* other) noexcept : p(other)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr()
    {
        if (p)
            p->Release();
    }

    T* operator=(T* other) noexcept
    {
        // The temporary adds its reference before the old one is dropped, so assigning the pointer
        // already held cannot destroy the object.
        CComPtr(other).Swap(*this);
        return p;
    }
    T* operator=(const CComPtr& other) noexcept { return *this = other.p; }
    T* operator=(CComPtr&& other) noexcept
    {
        CComPtr(std::move(other)).Swap(*this);
        return p;
    }

    // Lends the pointer without adding a reference.
    operator T*() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    T* operator->() const noexcept { return p; }
    // The address of the held pointer, to receive an [out] interface; as with a raw pointer, a
    // reference held at that moment is not released.
    T** operator&() noexcept { return &p; }
    bool operator!() const noexcept { return p == nullptr; }

    void Release() noexcept
    {
        T* held = p;
        if (held) {
            // Cleared before the call, since the last Release can run code that comes back to this
            // pointer and must find it empty.
            p = nullptr;
            held->Release();
        }
    }
    // Takes over a reference that the caller owns.
    void Attach(T* other) noexcept
    {
        T* old = p;
        p = other;
        if (old)
            old->Release();
    }
    // Hands the reference to the caller.
    T* Detach() noexcept
    {
        T* held = p;
        p = nullptr;
        return held;
    }
    // The copy has its own reference, which the caller must release. A null pointer is copied as
    // null with S_OK.
    HRESULT CopyTo(T** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!p)
            return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
    }
    bool IsEqualObject(IUnknown* other) const noexcept
    {
        if (!p || !other)
            return p == nullptr && other == nullptr;
        // COM lets an object hand out different pointers for different interfaces, but its
        // IUnknown must be the same each time, so only these two can be compared.
        CComPtr<IUnknown> mine, theirs;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine.p));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs.p));
        return mine.p == theirs.p;
    }

    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept
    {
        // The call below writes straight into p, so a reference still held would be lost.
        Release();
        return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept
    {
        CLSID clsid;
        const HRESULT hr = ::CLSIDFromProgID(progId, &clsid);
        if (FAILED(hr)) {
            // An unknown progId empties the pointer too, so the old object never outlives a failed
            // creation.
            Release();
            return hr;
        }
        return CoCreateInstance(clsid, outer, context);
    }

    void Swap(CComPtr& other) noexcept { std::swap(p, other.p); }

    T* p = nullptr;
};

// piid names the interface when __uuidof(T) does not (an interface without a declared uuid).
template <class T, const IID* piid = nullptr>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(T* other) noexcept : CComPtr<T>(other) {}
    CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
    CComQIPtr(CComQIPtr&& other) noexcept : CComPtr<T>(std::move(other)) {}
    // The constraint removes this overload when T is IUnknown, where it would have the same
    // signature as the constructor from T*.
    CComQIPtr(IUnknown* unknown) noexcept
        requires(!std::is_same_v<T, IUnknown>)
    {
        acquire(unknown);
    }

    T* operator=(T* other) noexcept { return CComPtr<T>::operator=(other); }
    // No move assignment is declared, so a temporary CComQIPtr is assigned here as well, at the
    // cost of an extra AddRef and Release.
    T* operator=(const CComQIPtr& other) noexcept { return CComPtr<T>::operator=(other.p); }
    T* operator=(IUnknown* unknown) noexcept
        requires(!std::is_same_v<T, IUnknown>)
    {
        this->Release();
        acquire(unknown);
        return this->p;
    }

    static const IID& iid() noexcept
    {
        // The branch not chosen is not instantiated, so with piid given T needs no uuid.
        if constexpr (piid != nullptr)
            return *piid;
        else
            return __uuidof(T);
    }

private:
    // Overwrites p without releasing it, so p must be null on entry; the constructor starts that
    // way and the assignment calls Release first.
    void acquire(IUnknown* unknown) noexcept
    {
        if (unknown)
            unknown->QueryInterface(iid(), reinterpret_cast<void**>(&this->p));
    }
};

} // namespace ATL
