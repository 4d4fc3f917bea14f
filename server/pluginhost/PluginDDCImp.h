// The DDC/CI channel over a ddc plug-in connection: each message goes out in the DDC/CI host
// frame, each reply comes back checked and unwrapped. Also a messenger (IKV_Messenger) and the
// holder of the bus settings (IKV_DDCSettings).
#pragma once

#include "PluginObject.h"

#include "CommonDDC2BIImp.h"

namespace CKavrel {

class ATL_NO_VTABLE PluginDDCImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PluginDDCImp, PluginObject, IKV_DDC, IKV_Messenger, IKV_DDCSettings,
                            ActiveResourceImp<IKV_Resource>>,
      public CommonDDC2BIImp,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_DDC, &IID_IKV_Messenger, &IID_IKV_DDCSettings, &IID_IKV_Resource,
                                        &IID_IKV_Properties>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(PluginDDCImp)
        COM_INTERFACE_ENTRY(IKV_DDC)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_DDCSettings)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_DDC)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PluginDDCImp)
        MULTI_DISPATCH_ENTRY(IKV_DDC, IID_IKV_DDC, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DDCSettings, IID_IKV_DDCSettings, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    void FinalRelease() { finalRelease(); }

    STDMETHODIMP Send(IKV_Transaction* transaction, SAFEARRAY* message) override;
    STDMETHODIMP Receive(IKV_Transaction* transaction, SAFEARRAY** message) override;

    // The time-outs are not used: a DDC transfer is one plug-in call.
    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    STDMETHODIMP SetFrequency(IKV_Transaction* transaction, long frequency) override;
    STDMETHODIMP SetI2CAddress(IKV_Transaction* transaction, long address) override;
    // Only the one algorithm exists: always EDDC "Invalid checksum algorithm".
    STDMETHODIMP SetChecksumAlgorithm(IKV_Transaction* transaction, long algorithm) override;
    STDMETHODIMP Frequency(long* frequency) override;
    STDMETHODIMP I2CAddress(long* address) override;
    STDMETHODIMP ChecksumAlgorithm(long* algorithm) override;

    // The payload of a reply frame (its first byte the virtual host address 0x50), after the
    // length and checksum checks; EDDC2BI "[DDC2BI] Invalid message." otherwise.
    static ztk::auto_ptr<ztk::buffer> replyPayload(const unsigned char* frame, int length);

private:
    long m_checksumAlgorithm = 1;
};

} // namespace CKavrel
