// "SerialOneForward": a messenger that hands each message, as a serial-one frame, to the
// board-side bridge as SMT command 0x36 on port 8 over the component's user messenger, keeps
// the bridge's reply frame and hands its payload out on the next receive.
#pragma once

#include "features/FeatureSkeleton.h"

#include <kcl/SmtClient.h>

#include <vector>

namespace CKavrel {

inline constexpr GUID CLSID_SerialOneForward = {0x0FD91A07, 0x6E25, 0x4F7C, {0x97, 0x8E, 0xFA, 0xD3, 0xFF, 0xCA, 0x72, 0xF0}};

class ATL_NO_VTABLE SerialOneForwardImp : public ResourceFeature<IKV_Messenger, IID_IKV_Messenger> {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    // The component's connected user messenger; ESerialOneForwardImp when there is none.
    IKV_ElectronicComponentFeaturePtr findUserMessenger();
    long maxSize();

    IKV_MessengerPtr m_userMessenger;
    kcl::SmtClient m_smt;
    // The last reply frame; empty until a send succeeds.
    std::vector<unsigned char> m_reply;
    bool m_hasReply = false;
};

} // namespace CKavrel
