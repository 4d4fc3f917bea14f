/*
 * Gathers references to the flagged properties of the features on one component. The object's own
 * connector value is read first; without it the component is not asked for and the array stays
 * empty. Otherwise the component's features are filtered by that value, and the property names of
 * those left are tested one by one for the flag. The references stay in smart pointers until the
 * result array exists, so an error on the way releases them.
 */
#include "ConnectRequiredProperties.h"

#include "ServerPointers.h"
#include "features/FeatureSearch.h"
#include "properties/PropertyArrays.h"
#include "properties/PropertyRefImp.h"

#include <kcl/Exception.h>
#include <kcl/VariantArray.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <vector>

namespace CKavrel {
namespace {

const _bstr_t kPhysicalConnector(L"PhysicalConnector");

void check(HRESULT hr, IUnknown* callee, const IID& iid)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, callee, iid);
}

std::optional<_bstr_t> physicalConnectorOf(const IKV_PropertiesPtr& properties)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    check(properties->HasProperty(kPhysicalConnector, &has), properties, IID_IKV_Properties);
    if (has != VARIANT_TRUE)
        return std::nullopt;
    BSTR value = nullptr;
    check(properties->GetProperty(kPhysicalConnector, &value), properties, IID_IKV_Properties);
    // The false hands the BSTR over without a copy, so the _bstr_t frees it.
    return _bstr_t(value, false);
}

bool sameText(const _bstr_t& first, const _bstr_t& second)
{
    // An empty _bstr_t can convert to a null pointer, so zero length is settled before wmemcmp.
    // The comparison is by code unit: "A" and "a" differ.
    return first.length() == second.length() &&
           (first.length() == 0 || std::wmemcmp(first, second, first.length()) == 0);
}

std::vector<IKV_PropertiesPtr> featuresOfComponent(IDispatch* object)
{
    const IKV_ElectronicComponentFeaturePtr feature(object);
    if (!feature)
        _com_issue_error(E_NOINTERFACE);
    IKV_ElectronicComponentPtr component;
    check(feature->get_ElectronicComponent(&component), feature, IID_IKV_ElectronicComponentFeature);
    if (!component)
        _com_issue_error(E_POINTER);
    const FilterOrEmpty emptyFilter(nullptr);
    SAFEARRAY* found = nullptr;
    check(component->FindFeatures(emptyFilter.get(), &found), component, IID_IKV_ElectronicComponent);
    // Owned before the reader touches it, so that a throw below still frees the array.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(found);
    std::vector<IKV_PropertiesPtr> features;
    kcl::detail::VariantArrayReader reader(found);
    for (long index = 0; index < reader.count(); ++index) {
        const VARIANT& element = reader.at(index);
        if (V_VT(&element) == VT_DISPATCH)
            features.push_back(IKV_PropertiesPtr(V_DISPATCH(&element)));
    }
    return features;
}

} // namespace

SAFEARRAY* connectRequiredProperties(IDispatch* object)
{
    std::vector<IKV_PropertyRefPtr> references;
    const IKV_PropertiesPtr properties(object);
    // An object without IKV_Properties counts as one without a connector.
    const std::optional<_bstr_t> connector = properties ? physicalConnectorOf(properties) : std::nullopt;
    if (connector) {
        for (const IKV_PropertiesPtr& feature : featuresOfComponent(object)) {
            if (!feature)
                continue;
            const std::optional<_bstr_t> own = physicalConnectorOf(feature);
            // With the object on "A", a feature with "A" or with no value stays in, and one with
            // "B" is passed over.
            if (own && !sameText(*own, *connector))
                continue;
            SAFEARRAY* names = nullptr;
            check(feature->GetPropertyNames(&names), feature, IID_IKV_Properties);
            const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> ownedNames(names);
            for (const _bstr_t& name : textsOf(names)) {
                VARIANT_BOOL required = VARIANT_FALSE;
                check(feature->HasPropertyFlag(name, _bstr_t(L"connectrequired"), &required), feature,
                      IID_IKV_Properties);
                if (required != VARIANT_TRUE)
                    continue;
                // Only COM errors are translated, keeping their HRESULT; other exceptions pass
                // through unchanged.
                try {
                    references.push_back(PropertyRefImp::create(name, static_cast<IDispatch*>(feature.GetInterfacePtr())));
                } catch (const _com_error& error) {
                    throw kcl::Exception(L"Could not create a property ref object.", error.Error());
                }
            }
        }
    }
    kcl::detail::NewVariantArray array(static_cast<long>(references.size()));
    VARIANT* element = array.elements();
    for (IKV_PropertyRefPtr& reference : references) {
        V_VT(element) = VT_DISPATCH;
        // Detach moves the reference into the array without an AddRef, so whoever destroys the
        // array releases it.
        V_DISPATCH(element) = reference.Detach();
        ++element;
    }
    return array.release();
}

} // namespace CKavrel
