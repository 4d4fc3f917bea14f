// What the memory-in features share as COM methods: Connect makes the plug-in
// memory accessor through the link, Disconnect drops it, and the window
// operations go to it under the feature's class id.
#pragma once

#include "ComOperation.h"
#include "MemoryInLink.h"

#include <ztk/single_lock.h>

namespace CKavrel {

// Dispatch: the feature's FeatureSkeleton, or the CMultiDispatch base of a feature
// with maps of its own; it declares the interfaces' methods.
template <class Derived, class Dispatch, class Inner, const GUID& Source>
class ATL_NO_VTABLE MemoryInFeature : public Dispatch {
public:
    STDMETHODIMP Connect() override
    {
        return comOperation(Source, [&] {
            if (this->connected())
                return;
            ztk::single_lock lock(this->featureLock(), true);
            m_link.connect(self(), this->component());
            this->setConnected(true);
        });
    }
    STDMETHODIMP Disconnect() override
    {
        return comOperation(Source, [&] {
            if (!this->connected())
                return;
            ztk::single_lock lock(this->featureLock(), true);
            m_link.clear();
            this->setConnected(false);
        });
    }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override
    {
        return comOperation(Source, [&] { m_link.read(self()->GetUnknown(), transaction, address, count, data); });
    }
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override
    {
        return comOperation(Source, [&] { m_link.write(self()->GetUnknown(), transaction, address, data); });
    }
    STDMETHODIMP get_StartMemory(long* address) override
    {
        return comOperation(Source, [&] { m_link.getStart(address); });
    }
    STDMETHODIMP put_StartMemory(long address) override
    {
        return comOperation(Source, [&] { m_link.putStart(address); });
    }
    STDMETHODIMP get_EndMemory(long* address) override
    {
        return comOperation(Source, [&] { m_link.getEnd(address); });
    }
    STDMETHODIMP put_EndMemory(long address) override
    {
        return comOperation(Source, [&] { m_link.putEnd(address); });
    }

protected:
    Derived* self() { return static_cast<Derived*>(this); }

    MemoryInLink<Inner> m_link;
};

} // namespace CKavrel
