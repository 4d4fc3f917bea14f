// The base of the commands that work through one interface of another feature of their
// component, found when they connect (`findInner`, which throws when there is none) and held
// until they disconnect; a join goes to that feature's resource (E_POINTER before).
#pragma once

#include "ChainLinks.h"
#include "CommandImp.h"
#include "ComOperation.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

#include <ztk/single_lock.h>

namespace CKavrel {

template <class Ptr>
class ATL_NO_VTABLE HeldFeatureCommand : public FeatureImp, public CommandImp {
public:
    STDMETHODIMP Connect() override
    {
        return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
            if (connected())
                return;
            ztk::single_lock lock(featureLock(), true);
            const IKV_ElectronicComponentPtr owner = component();
            if (!owner)
                _com_issue_error(E_POINTER);
            m_inner.set(findInner(owner));
            setConnected(true);
        });
    }

    STDMETHODIMP Disconnect() override
    {
        return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
            if (!connected())
                return;
            m_inner.clear();
            setConnected(false);
        });
    }

    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    ATL::CComPtr<IKV_Resource> getInnerResource()
    {
        const Ptr inner = m_inner.get();
        if (!inner)
            return nullptr;
        const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(inner);
        return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
    }

protected:
    // The interface the command works through; its own error when the component has none.
    virtual Ptr findInner(IKV_ElectronicComponent* owner) = 0;

    // The held interface; E_POINTER when not connected.
    Ptr held()
    {
        const Ptr inner = m_inner.get();
        if (!inner)
            _com_issue_error(E_POINTER);
        return inner;
    }

private:
    LockedInner<Ptr> m_inner;
};

} // namespace CKavrel
