// A terminal that records what it is given.
#pragma once

#include "CKavrel5Adapter.h"

#include <string>
#include <vector>

namespace adaptertest {

// The IDispatch part of a client's sink that nobody calls by name.
template <class... Interfaces>
class NoDispatch : public Interfaces... {
public:
    // The four IDispatch methods answer E_NOTIMPL, so a fake built on this template works only for
    // callers that use the vtable; late-bound calls fail.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// The count starts at 1 for the test that owns the object, and Release never deletes, so the fake
// can live on the stack. When references() is back at 1, each reference taken by the code under
// test has been given back.
class FakeTerminal : public NoDispatch<ITerminal> {
public:
    std::vector<std::wstring> prints;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITerminal) {
            *out = static_cast<ITerminal*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_count; }
    STDMETHODIMP_(ULONG) Release() override { return --m_count; }
    STDMETHODIMP Print(BSTR msg) override
    {
        // A null BSTR stands for an empty string, and std::wstring cannot be built from a null
        // pointer, so null is recorded as an empty entry.
        prints.emplace_back(msg ? msg : L"");
        return S_OK;
    }
    // Adds no line end of its own, so a PrintLn entry looks the same as a Print entry in prints.
    STDMETHODIMP PrintLn(BSTR msg) override { return Print(msg); }

    ULONG references() const { return m_count; }

private:
    ULONG m_count = 1;
};

} // namespace adaptertest
