#include "ChainLinks.h"

#include <kcl/VariantArray.h>

#include <memory>

namespace CKavrel::chain {

_bstr_t propertyText(IKV_Properties* object, const wchar_t* name)
{
    BSTR value = nullptr;
    check(object->GetProperty(_bstr_t(name), &value), object, IID_IKV_Properties);
    return _bstr_t(value, false);
}

void setPropertyText(IKV_Properties* object, const wchar_t* name, const wchar_t* value)
{
    check(object->SetProperty(_bstr_t(name), _bstr_t(value)), object, IID_IKV_Properties);
}

bool isConnected(IKV_ElectronicComponentFeature* feature)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    check(feature->IsConnected(&connected), feature, IID_IKV_ElectronicComponentFeature);
    return connected != VARIANT_FALSE;
}

IKV_ElectronicComponentFeaturePtr featureOf(IKV_ElectronicComponent* component, BSTR uid)
{
    if (!component)
        _com_issue_error(E_POINTER);
    IKV_ElectronicComponentFeaturePtr feature;
    check(component->GetFeature(uid, &feature), component, IID_IKV_ElectronicComponent);
    if (!feature)
        _com_issue_error(E_POINTER);
    return feature;
}

IKV_ElectronicComponentFeaturePtr physicalConnector(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component)
{
    const IKV_PropertiesPtr properties(feature);
    if (!properties)
        _com_issue_error(E_NOINTERFACE);
    const _bstr_t uid = propertyText(properties, L"PhysicalConnector");
    return featureOf(component, uid);
}

IKV_ElectronicComponentFeaturePtr findFactory(IKV_Connector* connector, const wchar_t* factoryType,
                                              const wchar_t* protocol)
{
    const wchar_t* const texts[] = {L"FeatureType", factoryType, L"protocol_UID", protocol};
    kcl::detail::NewVariantArray filter(4);
    for (long i = 0; i < 4; ++i) {
        V_VT(&filter.elements()[i]) = VT_BSTR;
        V_BSTR(&filter.elements()[i]) = SysAllocString(texts[i]);
    }
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(filter.release());
    IKV_ElectronicComponentFeaturePtr factory;
    check(connector->FindConnectedFeature(held.get(), &factory), connector, IID_IKV_Connector);
    return factory;
}

void dump(IUnknown* link, long direction, SAFEARRAY* data)
{
    IKV_DumpDispatcherPtr dispatcher;
    check(link->QueryInterface(IID_IKV_DumpDispatcher, reinterpret_cast<void**>(&dispatcher)), link, IID_IUnknown);
    check(dispatcher->Dump(direction, data), dispatcher, IID_IKV_DumpDispatcher);
}

} // namespace CKavrel::chain
