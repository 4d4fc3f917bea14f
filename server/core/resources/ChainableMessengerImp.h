// The base of messengers that chain to an inner messenger: their next link is the inner
// messenger's IKV_Resource. Forwarding is HolderResourceImp<T> or PassThroughResourceImp<T>.
//
//   class ATL_NO_VTABLE DDCInImp : ..., public CKavrel::ChainableMessengerImp<CKavrel::HolderResourceImp<DDCInImp>>
#pragma once

#include "ResourceTemplates.h"

namespace CKavrel {

template <class Forwarding>
class ATL_NO_VTABLE ChainableMessengerImp : public Forwarding {
public:
    // Null when the inner messenger is no resource; EChainable "No inner stream" without one.
    ATL::CComPtr<IKV_Resource> getInnerResource()
    {
        if (!m_innerMessenger)
            throw EChainable(errors::chainableNoInnerStream);
        ATL::CComPtr<IKV_Resource> resource;
        m_innerMessenger->QueryInterface(IID_IKV_Resource, reinterpret_cast<void**>(&resource));
        return resource;
    }

protected:
    void setInnerMessenger(IUnknown* inner) { m_innerMessenger = inner; }
    IUnknown* innerMessenger() const { return m_innerMessenger; }

private:
    ATL::CComPtr<IUnknown> m_innerMessenger;
};

} // namespace CKavrel
