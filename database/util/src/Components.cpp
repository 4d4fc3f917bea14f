/*
 * Finds a project's electronic components and a component's connectors by handing property filters
 * to the object model and unpacking the arrays it returns. Searches over a project go through
 * GetElectronicComponents, which turns every failure into an empty list; GetComponentConnectors
 * lets failures reach its caller.
 */
#include "KavrelUtil/Components.h"

#include "ComCalls.h"
#include "KavrelUtil/Properties.h"

namespace KavrelUtil {
namespace {

using detail::check;
using detail::require;
using detail::SafeArrayHolder;

const _bstr_t kUid(L"UID");
const _bstr_t kPcUid(L"{C66D18F6-1775-4a40-A0F3-21D76C565222}");
const _bstr_t kFeatureType(L"FeatureType");
const _bstr_t kConnector(L"Connector");

std::vector<IKV_ElectronicComponentPtr> componentsOf(IKV_Project* project, const std::vector<_bstr_t>& query)
{
    // CreateProperties leaves the array to its caller, so the holder keeps it for the call and
    // destroys it afterwards.
    const SafeArrayHolder filter(CreateProperties(query));
    SAFEARRAY* found = nullptr;
    check(project->FindElectronicComponents(filter.get(), &found), project, IID_IKV_Project);
    return detail::objectsOf<IKV_ElectronicComponentPtr>(found);
}

} // namespace

void GetElectronicComponents(const IKV_ProjectPtr& project, const std::vector<_bstr_t>& query,
                             std::vector<IKV_ElectronicComponentPtr>& out)
{
    out.clear();
    try {
        // The null check sits inside the try, so a null project gives no components instead of
        // raising E_POINTER.
        out = componentsOf(require(project), query);
    } catch (...) {
        out.clear();
    }
}

void GetAllElectronicComponents(const IKV_ProjectPtr& project, std::vector<IKV_ElectronicComponentPtr>& out)
{
    // An empty query makes a filter of no pairs, which restricts nothing.
    GetElectronicComponents(project, {}, out);
}

bool IsPcComponent(const IKV_ElectronicComponentPtr& component)
{
    if (!component)
        return false;
    // The default makes a component without "UID" an ordinary one; the comparison is
    // case-sensitive.
    return GetProperty(IKV_PropertiesPtr(component), kUid, L"") == kPcUid;
}

IKV_ElectronicComponentPtr GetPcComponent(const IKV_ProjectPtr& project)
{
    std::vector<IKV_ElectronicComponentPtr> found;
    GetElectronicComponents(project, {kUid, kPcUid}, found);
    // Two matches are as good as none: the result is null unless exactly one component carries the
    // uid.
    return found.size() == 1 ? found.front() : IKV_ElectronicComponentPtr();
}

void GetComponentConnectors(const IKV_ElectronicComponentPtr& component, std::vector<IKV_ConnectorPtr>& out)
{
    out.clear();
    IKV_ElectronicComponent* owner = require(component);
    const SafeArrayHolder filter(CreateProperties({kFeatureType, kConnector}));
    SAFEARRAY* found = nullptr;
    check(owner->FindFeatures(filter.get(), &found), owner, IID_IKV_ElectronicComponent);
    out = detail::objectsOf<IKV_ConnectorPtr>(found);
}

} // namespace KavrelUtil
