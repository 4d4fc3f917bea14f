/*
 * Wraps a class factory so that each CreateInstance first asks the call gate for admission and
 * holds a module lock while the real factory works. The other factory call, LockServer, goes
 * straight through. gatedClassObject builds the wrapper, which owns one reference to the factory
 * and deletes itself when its own count reaches zero.
 */
#include "GatedClassObject.h"

#include "atl/AtlIncomingCalls.h"

#include <atomic>
#include <new>

namespace ATL {
namespace {

class GatedClassObject final : public IClassFactory {
public:
    // Takes over the caller's reference to the factory; the module is only referred to and must
    // outlive the wrapper.
    GatedClassObject(IClassFactory* factory, CAtlModule& module) : m_factory(factory), m_module(module) {}
    ~GatedClassObject() { m_factory->Release(); }
    GatedClassObject(const GatedClassObject&) = delete;
    GatedClassObject& operator=(const GatedClassObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // Kept in a local, as the member is gone after the delete.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // The object is made under a lock of the module: the idle exit does not decide meanwhile.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Success has raised m_nLockCnt by one; a refusal has not, so it returns without Unlock.
        const HRESULT admitted = incomingCalls::admitActivation(m_module.m_nLockCnt);
        if (FAILED(admitted))
            return admitted;
        const HRESULT hr = m_factory->CreateInstance(outer, iid, out);
        m_module.Unlock();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override { return m_factory->LockServer(lock); }

private:
    IClassFactory* m_factory;
    CAtlModule& m_module;
    std::atomic<ULONG> m_references{1};
};

} // namespace

IUnknown* gatedClassObject(IUnknown* classObject, CAtlModule& module) noexcept
{
    IClassFactory* factory = nullptr;
    if (FAILED(classObject->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory))) || !factory) {
        classObject->AddRef();
        return classObject;
    }
    auto* gated = new (std::nothrow) GatedClassObject(factory, module);
    if (!gated) {
        // No wrapper took the factory over, so its reference is given back here.
        factory->Release();
        classObject->AddRef();
        return classObject;
    }
    // Its count starts at one, which is the caller's reference.
    return gated;
}

} // namespace ATL
