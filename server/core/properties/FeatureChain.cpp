/*
 * Builds the ordered object list from which a PropertyContainerImp answers property queries for a
 * feature. Starting at the feature, it follows "Dependency" from uid to uid within one component,
 * collects each object's properties, appends the physical connector and reverses the list. The
 * order matters because the container takes a value from the first object that has it. Failed COM
 * calls are raised as _com_error by check, and faults in the chain itself as EFeatureChain.
 */
#include "FeatureChain.h"

#include "PropertyContainerImp.h"
#include "ServerErrors.h"

#include <algorithm>

namespace CKavrel {
namespace {

const _bstr_t kPhysicalConnector(L"PhysicalConnector");
const _bstr_t kDependency(L"Dependency");

void check(HRESULT hr, IUnknown* callee, const IID& source)
{
    // Passing the callee and the interface lets the raised _com_error carry the callee's own error
    // information, if it supplies any for that interface.
    if (FAILED(hr))
        _com_issue_errorex(hr, callee, source);
}

bool hasProperty(const IKV_PropertiesPtr& object, const _bstr_t& name)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    check(object->HasProperty(name, &has), object, IID_IKV_Properties);
    return has == VARIANT_TRUE;
}

_bstr_t property(const IKV_PropertiesPtr& object, const _bstr_t& name)
{
    BSTR value = nullptr;
    check(object->GetProperty(name, &value), object, IID_IKV_Properties);
    // The false makes _bstr_t take over the returned BSTR without copying it, so it is freed
    // exactly once.
    return _bstr_t(value, false);
}

IKV_PropertiesPtr propertiesOf(IUnknown* object)
{
    IKV_PropertiesPtr properties;
    check(object->QueryInterface(IID_IKV_Properties, reinterpret_cast<void**>(&properties)), object,
          IID_IKV_Properties);
    return properties;
}

IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const _bstr_t& uid)
{
    IKV_ElectronicComponentFeaturePtr feature;
    check(component->GetFeature(uid, &feature), component, IID_IKV_ElectronicComponent);
    return feature;
}

// Compares by length and then by character, so case counts. A null and an empty text are equal,
// both having length 0.
bool sameText(const _bstr_t& a, const _bstr_t& b)
{
    return a.length() == b.length() && std::equal(static_cast<const wchar_t*>(a),
                                                   static_cast<const wchar_t*>(a) + a.length(),
                                                   static_cast<const wchar_t*>(b));
}

// A null _bstr_t converts to a null pointer, which must not reach the "%s" of an error message, so
// it becomes "".
const wchar_t* textOf(const _bstr_t& text)
{
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

} // namespace

IKV_QueryPropertyPtr createFeatureChainProperties(IKV_ElectronicComponentFeature* feature, IUnknown*)
{
    if (!feature)
        throw kcl::Exception::invalidParameter();
    const IKV_PropertiesPtr own = propertiesOf(feature);
    IKV_ElectronicComponentPtr component;
    check(feature->get_ElectronicComponent(&component), feature, IID_IKV_ElectronicComponentFeature);
    if (!component)
        _com_issue_error(E_POINTER);

    const _bstr_t connectorUid = property(own, kPhysicalConnector);
    // The connector is looked up and checked before the walk, so a wrong "PhysicalConnector" is
    // reported even when the dependencies are faulty too.
    IKV_ElectronicComponentFeaturePtr connector = featureOf(component, connectorUid);
    IKV_ConnectorPtr asConnector;
    if (FAILED(connector.QueryInterface(IID_IKV_Connector, &asConnector)) || !asConnector)
        throw EFeatureChain(errors::featureChainNotConnector, L"%s", textOf(connectorUid));

    PropertyContainerImp::Objects chain{own};
    BSTR ownUid = nullptr;
    check(feature->get_Uid(&ownUid), feature, IID_IKV_ElectronicComponentFeature);
    // The feature's own uid counts as visited from the start, so a dependency that leads back to
    // the feature is found as a circle.
    std::vector<_bstr_t> visited{_bstr_t(ownUid, false)};
    IKV_PropertiesPtr current = own;
    // With feature F depending on D1, D1 on D2 and D2 on connector C, the loop collects F, D1, D2
    // and stops at C. A chain also ends at an object without "Dependency". The connector test
    // comes before the circle test and keeps C from being added twice.
    while (hasProperty(current, kDependency)) {
        const _bstr_t dependency = property(current, kDependency);
        if (sameText(dependency, connectorUid))
            break;
        if (std::any_of(visited.begin(), visited.end(), [&](const _bstr_t& uid) { return sameText(uid, dependency); }))
            throw EFeatureChain(errors::featureChainCircular, L"%s", textOf(dependency));
        visited.push_back(dependency);
        current = propertiesOf(featureOf(component, dependency));
        chain.push_back(current);
    }
    chain.push_back(propertiesOf(connector));
    // F, D1, D2, C becomes C, D2, D1, F, which gives the connector precedence.
    std::reverse(chain.begin(), chain.end());
    return PropertyContainerImp::create(std::move(chain));
}

} // namespace CKavrel
