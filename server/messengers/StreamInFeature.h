// What the stream-in features share: Connect makes the plug-in stream connection through the
// protocol's "StreamOut" factory, Disconnect drops it, and the inner stream while connected.
#pragma once

#include "ComOperation.h"
#include "StreamInConnect.h"
#include "resources/LockedInner.h"

#include <ztk/single_lock.h>

#include <atlcom.h>

namespace CKavrel {

// Skeleton: the feature's FeatureSkeleton, which declares the interfaces' methods.
template <class Derived, class Skeleton, const GUID& Source, const wchar_t* Protocol>
class ATL_NO_VTABLE StreamInFeature : public Skeleton {
public:
    STDMETHODIMP Connect() override
    {
        return comOperation(Source, [&] {
            if (this->connected())
                return;
            ztk::single_lock lock(this->featureLock(), true);
            IKV_StreamPtr created = createStreamInConnection(static_cast<Derived*>(this), this->component(), Protocol);
            try {
                m_inner.set(created);
                this->setConnected(true);
            } catch (...) {
                m_inner.clear();
                throw;
            }
        });
    }
    STDMETHODIMP Disconnect() override
    {
        return comOperation(Source, [&] {
            if (!this->connected())
                return;
            ztk::single_lock lock(this->featureLock(), true);
            m_inner.clear(); // the plug-in connection goes with it
            this->setConnected(false);
        });
    }

protected:
    // The inner stream; EEC "Feature is not connected" without one.
    IKV_StreamPtr requireInner()
    {
        IKV_StreamPtr stream = m_inner.get();
        if (!stream)
            throw EEC(errors::ecFeatureNotConnected);
        return stream;
    }

    LockedInner<IKV_StreamPtr> m_inner;
};

} // namespace CKavrel
