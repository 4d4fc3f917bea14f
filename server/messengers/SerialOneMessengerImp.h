// "SerialOneMessenger": frames each message in serial-one over the byte stream named by its
// "Dependency" (a serial or TCP stream-in link), and takes each reply frame off that stream,
// recovering from noise, split and broken frames. What came before a request is read off first
// and never taken for its reply (SerialOneLine.h); print messages among it wait for the print
// filter over the link, which tells the link of a reply it gave up on (IEarlyPrints). Reports no
// dumps.
#pragma once

#include "EarlyInput.h"
#include "SerialOneLine.h"
#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"

namespace CKavrel {

inline constexpr GUID CLSID_SerialOneMessenger = {0x877280DE, 0xA25F, 0x4FCC, {0xB7, 0x4A, 0x27, 0xE7, 0xAE, 0x2B, 0xF1, 0x3C}};

class ATL_NO_VTABLE SerialOneMessengerImp : public ResourceFeature<IKV_Messenger, IID_IKV_Messenger>,
                                            public IEarlyPrints {
    using Skeleton = ResourceFeature<IKV_Messenger, IID_IKV_Messenger>;

public:
    BEGIN_COM_MAP(SerialOneMessengerImp)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY_IID(IID_IEarlyPrints, IEarlyPrints)
        COM_INTERFACE_ENTRY_CHAIN(Skeleton)
    END_COM_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    std::vector<std::vector<unsigned char>> takeEarlyPrints() override;
    void replyGivenUp() override;

private:
    // The inner stream, connected; EEC "Feature is not connected" otherwise.
    IKV_StreamPtr checkInnerConnected();

    LockedInner<IKV_StreamPtr> m_inner;
    // Under the feature lock.
    serialone::LineState m_line;
};

} // namespace CKavrel
