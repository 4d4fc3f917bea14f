// The common part of a test's small COM objects: a reference count, free-threaded marshalling (a
// worker thread calls them directly) and IDispatch answered but not served. `also` gives another
// interface of the same object, held by it; the object itself answers IUnknown, IDispatch and
// its Interface.
#pragma once

#include <windows.h>
#include <objbase.h>

namespace kvtest {

template <class Interface>
class FreeThreadedObject : public Interface {
public:
    FreeThreadedObject() { CoCreateFreeThreadedMarshaler(static_cast<IUnknown*>(this), &m_marshaller); }
    virtual ~FreeThreadedObject()
    {
        if (m_marshaller)
            m_marshaller->Release();
    }
    FreeThreadedObject(const FreeThreadedObject&) = delete;
    FreeThreadedObject& operator=(const FreeThreadedObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IMarshal && m_marshaller)
            return m_marshaller->QueryInterface(iid, object);
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        if (IUnknown* other = also(iid)) {
            other->AddRef();
            *object = other;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_references); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

protected:
    virtual IUnknown* also(REFIID) { return nullptr; }

private:
    LONG m_references = 1;
    IUnknown* m_marshaller = nullptr;
};

} // namespace kvtest
