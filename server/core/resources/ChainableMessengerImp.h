// The base of messengers that chain to an inner messenger (one counted IKV_Messenger, empty
// while disconnected): their next link is the inner messenger's IKV_Resource. Forwarding is
// HolderResourceImp<T> or PassThroughResourceImp<T>.
//
//   class ATL_NO_VTABLE DDCInImp : ..., public CKavrel::ChainableMessengerImp<CKavrel::HolderResourceImp<DDCInImp>>
#pragma once

#include "LockedInner.h"
#include "ResourceTemplates.h"

namespace CKavrel {

template <class Forwarding>
class ATL_NO_VTABLE ChainableMessengerImp : public Forwarding {
public:
    // Null when the inner messenger is no resource; EChainable "No inner stream" without one.
    ATL::CComPtr<IKV_Resource> getInnerResource()
    {
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        ATL::CComPtr<IKV_Resource> resource;
        inner->QueryInterface(IID_IKV_Resource, reinterpret_cast<void**>(&resource));
        return resource;
    }

protected:
    void setInnerMessenger(IKV_Messenger* inner) { m_innerMessenger.set(inner); }
    ATL::CComPtr<IKV_Messenger> innerMessenger() { return m_innerMessenger.get(); }
    // The inner messenger; EChainable "No inner stream" without one.
    ATL::CComPtr<IKV_Messenger> requireInnerMessenger()
    {
        ATL::CComPtr<IKV_Messenger> inner = innerMessenger();
        if (!inner)
            throw EChainable(errors::chainableNoInnerStream);
        return inner;
    }

private:
    LockedInner<ATL::CComPtr<IKV_Messenger>> m_innerMessenger;
};

} // namespace CKavrel
