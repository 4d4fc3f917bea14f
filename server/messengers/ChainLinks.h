// What the links of a feature chain share: their property texts, finding the inner link
// through "PhysicalConnector" and a factory feature, and the dump reports of a transfer.
#pragma once

#include "ServerPointers.h"

#include <kcl/VariantArray.h>

#include <comdef.h>

#include <initializer_list>
#include <memory>

namespace CKavrel::chain {

// Protocol type of the i2c plug-in connections.
inline constexpr wchar_t kI2CProtocol[] = L"{CD6E7074-BD96-4f54-910F-503DB2CE336D}";

// The property's text; the failure of the call is raised.
_bstr_t propertyText(IKV_Properties* object, const wchar_t* name);
void setPropertyText(IKV_Properties* object, const wchar_t* name, const wchar_t* value);

bool isConnected(IKV_ElectronicComponentFeature* feature);
bool hasProperty(IKV_Properties* object, const wchar_t* name);

// The component's FindFeature for the filter of name/value texts (empty when none matches).
IKV_ElectronicComponentFeaturePtr findFeature(IKV_ElectronicComponent* component,
                                              std::initializer_list<const wchar_t*> filter);

// The feature of `uid` on the component: E_POINTER without a component or a feature.
IKV_ElectronicComponentFeaturePtr featureOf(IKV_ElectronicComponent* component, BSTR uid);

// The feature named by the feature's "PhysicalConnector".
IKV_ElectronicComponentFeaturePtr physicalConnector(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component);

// A filter of feature properties: name, value pairs as BSTR elements.
std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> filterOf(std::initializer_list<const wchar_t*> texts);

// The factory feature of `factoryType` for `protocol` on the connector's bus; null when none.
IKV_ElectronicComponentFeaturePtr findFactory(IKV_Connector* connector, const wchar_t* factoryType,
                                              const wchar_t* protocol);

// An address text of a link's settings: hexadecimal after "0x" or "0X", else decimal, trailing
// characters ignored, no digits read as 0; negative values wrap (and so exceed one byte).
unsigned long addressValue(const wchar_t* text);

// A property's text, never null.
inline const wchar_t* textOf(const _bstr_t& text)
{
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

// The feature named by the feature's "Dependency" on the component (E_POINTER without either).
IKV_ElectronicComponentFeaturePtr dependency(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component);

// The component's connected user messenger (Preferred, then Verified first); null when none.
IKV_ElectronicComponentFeaturePtr userMessenger(IKV_ElectronicComponent* component);

// The inner link's interface; empty when the link does not have it, other failures raised.
template <class Pointer>
Pointer innerInterface(IUnknown* link)
{
    Pointer inner;
    const HRESULT hr = link->QueryInterface(Pointer::GetIID(), reinterpret_cast<void**>(&inner));
    if (FAILED(hr) && hr != E_NOINTERFACE)
        _com_issue_errorex(hr, link, IID_IUnknown);
    return inner;
}

// Reports the bytes to the link's own dump dispatcher. The bytes have moved already, so a
// report that fails is written to the error log and the transfer stands.
void dump(IUnknown* link, long direction, SAFEARRAY* data) noexcept;

// A new array holding copies of `count` elements of `source` from `first` on, between `prefix`
// and `suffix` new VT_EMPTY elements that the caller fills.
SAFEARRAY* copyElements(SAFEARRAY* source, long first, long count, long prefix = 0, long suffix = 0);

// The element count of a caller's array (E_INVALIDARG for a null or non-VARIANT array).
long elementCount(SAFEARRAY* array);

// Raises the failure of a call on `object` through `iid` with its error information.
inline void check(HRESULT hr, IUnknown* object, const IID& iid)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, iid);
}

} // namespace CKavrel::chain
