// The PC component's connector of one plug-in device. Its Connect writes the device
// properties the plug-in reported (with the values they hold now) back to the plug-in.
#pragma once

#include "PluginProxy.h"

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "connectors/BaseConnectorImp.h"

#include <map>
#include <string>

namespace CKavrel {

class ATL_NO_VTABLE PluginBasedConnectorImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PluginBasedConnectorImp, BaseConnectorImp>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Connector, &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(PluginBasedConnectorImp)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Connector)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PluginBasedConnectorImp)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Connector, IID_IKV_Connector, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    ~PluginBasedConnectorImp() override;

    // Stores both and loads the device's properties; a name reported twice keeps its first index.
    void init(const PluginPtr& proxy, int device);

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

private:
    PluginPtr m_proxy;
    int m_device = 0;
    std::map<std::wstring, int> m_devicePropertyIndex;
};

} // namespace CKavrel
