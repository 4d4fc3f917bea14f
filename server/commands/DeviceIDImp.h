// "DeviceIDCommand": the typed device-id feature (IKV_DeviceID) with its own resource. Its
// connect, settings and ReadDeviceId come with the typed commands; until then Connect answers
// "Command is not implemented", ReadDeviceId E_NOTIMPL and a join E_POINTER.
#pragma once

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE DeviceIDImp : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                  public CMultiDispatch<DeviceIDImp, IKV_DeviceID, IKV_Resource, FeatureImp>,
                                  public ATL::ISupportErrorInfoImpl<&IID_IKV_DeviceID, &IID_IKV_Resource,
                                                                    &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                                                    &IID_IKV_Properties, &IID_IKV_Disposable>,
                                  public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(DeviceIDImp)
        COM_INTERFACE_ENTRY(IKV_DeviceID)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(DeviceIDImp)
        MULTI_DISPATCH_ENTRY(IKV_DeviceID, IID_IKV_DeviceID, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    // Declares "[private,nonpersist]CommandTimeout" "1000" and
    // "[private,nonpersist]MaxTransactionTimeout" "65535".
    DeviceIDImp();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id) override;
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

private:
    IKV_MessengerPtr m_messenger;
    unsigned long m_commandTimeout = 1000;
    unsigned long m_maxTransactionTimeout = 65535;
};

} // namespace CKavrel
