// Connector: the plain connector of the chip database (creation string "Connector"). It is
// connected while some other connector is reachable on its bus.
#pragma once

#include "BaseConnectorImp.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"

namespace CKavrel {

class ATL_NO_VTABLE ConnectorImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<ConnectorImp, BaseConnectorImp>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_ElectronicComponentFeature, &IID_IKV_Connector, &IID_IKV_ProjectObject,
                                        &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(ConnectorImp)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Connector)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(ConnectorImp)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Connector, IID_IKV_Connector, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;
};

} // namespace CKavrel
