// What the links of a feature chain share: their property texts, finding the inner link
// through "PhysicalConnector" and a factory feature, and the dump reports of a transfer.
#pragma once

#include "ServerPointers.h"

#include <comdef.h>

namespace CKavrel::chain {

// Protocol type of the i2c plug-in connections.
inline constexpr wchar_t kI2CProtocol[] = L"{CD6E7074-BD96-4f54-910F-503DB2CE336D}";

// The property's text; the failure of the call is raised.
_bstr_t propertyText(IKV_Properties* object, const wchar_t* name);
void setPropertyText(IKV_Properties* object, const wchar_t* name, const wchar_t* value);

bool isConnected(IKV_ElectronicComponentFeature* feature);

// The feature of `uid` on the component: E_POINTER without a component or a feature.
IKV_ElectronicComponentFeaturePtr featureOf(IKV_ElectronicComponent* component, BSTR uid);

// The feature named by the feature's "PhysicalConnector".
IKV_ElectronicComponentFeaturePtr physicalConnector(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component);

// The factory feature of `factoryType` for `protocol` on the connector's bus; null when none.
IKV_ElectronicComponentFeaturePtr findFactory(IKV_Connector* connector, const wchar_t* factoryType,
                                              const wchar_t* protocol);

// Reports the bytes to the link's own dump dispatcher; a failure of the report is raised.
void dump(IUnknown* link, long direction, SAFEARRAY* data);

// Raises the failure of a call on `object` through `iid` with its error information.
inline void check(HRESULT hr, IUnknown* object, const IID& iid)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, iid);
}

} // namespace CKavrel::chain
