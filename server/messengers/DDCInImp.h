// "DDCIn": the DDC link over the plug-in DDC connection of its "PhysicalConnector"'s bus. It
// passes messages through unchanged, keeps four minimum gaps between consecutive transfers and
// holds the DDC bus settings (I2C address, frequency, checksum algorithm) that it hands on to
// the connection object. Held by one transaction at a time; reports every transfer.
#pragma once

#include "CommonDDC2BIImp.h"
#include "DumpDispatcherImp.h"
#include "features/FeatureSkeleton.h"
#include "resources/ChainableMessengerImp.h"

namespace CKavrel {

inline constexpr GUID CLSID_DDCIn = {0xC0D6E8C9, 0x315F, 0x450D, {0xBE, 0x76, 0x58, 0x47, 0x31, 0xF4, 0xEC, 0x88}};

class DDCInImp;
using DDCInSkeleton = FeatureSkeleton<
    DualInterfaces<Dual<IKV_Messenger, IID_IKV_Messenger>, Dual<IKV_DDCSettings, IID_IKV_DDCSettings>,
                   Dual<IKV_Resource, IID_IKV_Resource>, Dual<IKV_DumpDispatcher, IID_IKV_DumpDispatcher>>,
    IKV_Messenger, IKV_DDCSettings, ChainableMessengerImp<HolderResourceImp<DDCInImp, IKV_Resource>>, FeatureImp,
    DumpDispatcherImp>;

class ATL_NO_VTABLE DDCInImp : public DDCInSkeleton, public CommonDDC2BIImp {
public:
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
