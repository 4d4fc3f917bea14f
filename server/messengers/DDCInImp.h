// "DDCIn": the DDC link over the plug-in DDC connection of its "PhysicalConnector"'s bus. It
// passes messages through unchanged, keeps four minimum gaps between consecutive transfers and
// holds the DDC bus settings (I2C address, frequency, checksum algorithm) that it hands on to
// the connection object. Held by one transaction at a time; reports every transfer.
#pragma once

#include "CommonDDC2BIImp.h"
#include "DbgRefCounter.h"
#include "DumpDispatcherImp.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/ChainableMessengerImp.h"

namespace CKavrel {

inline constexpr GUID CLSID_DDCIn = {0xC0D6E8C9, 0x315F, 0x450D, {0xBE, 0x76, 0x58, 0x47, 0x31, 0xF4, 0xEC, 0x88}};

class ATL_NO_VTABLE DDCInImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<DDCInImp, IKV_Messenger, IKV_DDCSettings,
                            ChainableMessengerImp<HolderResourceImp<DDCInImp, IKV_Resource>>, FeatureImp,
                            DumpDispatcherImp>,
      public CommonDDC2BIImp,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Messenger, &IID_IKV_DDCSettings, &IID_IKV_Resource,
                                        &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Properties, &IID_IKV_Disposable, &IID_IKV_DumpDispatcher>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(DDCInImp)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_DDCSettings)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(DDCInImp)
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DDCSettings, IID_IKV_DDCSettings, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    DDCInImp();
    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    STDMETHODIMP SetFrequency(IKV_Transaction* transaction, long frequency) override;
    STDMETHODIMP SetI2CAddress(IKV_Transaction* transaction, long address) override;
    STDMETHODIMP SetChecksumAlgorithm(IKV_Transaction* transaction, long algorithm) override;
    STDMETHODIMP Frequency(long* frequency) override;
    STDMETHODIMP I2CAddress(long* address) override;
    STDMETHODIMP ChecksumAlgorithm(long* algorithm) override;

    using ChainableMessengerImp::getInnerResource;

private:
    enum class Transfer { send, receive };
    // Sleeps what is left of the minimum gap before a transfer of `next`.
    void pace(Transfer next);
    void saveSettings(bool withDefaults);
    // Runs `store` for the setting after the held-transaction check, passes the stored value on
    // to an inner link with the settings and keeps it only when that succeeds.
    template <class Store, class Forward>
    void changeSetting(IKV_Transaction* transaction, Store&& store, Forward&& forward);
    long innerSize(HRESULT (STDMETHODCALLTYPE IKV_Messenger::*query)(long*));

    unsigned long m_checksumAlgorithm = 1;
    unsigned long m_frequency = 100000;
    unsigned char m_address = 0x6E;
    long m_writeAfterWrite = 10;
    long m_writeAfterRead = 10;
    long m_readAfterRead = 10;
    long m_readAfterWrite = 10;
    double m_lastSend;
    double m_lastReceive;
};

} // namespace CKavrel
