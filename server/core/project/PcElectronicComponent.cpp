/*
 * Builds the PC component in a fixed order: its identifying properties, then its project, then the
 * feature build, which can therefore rely on both. The build function is one setting for the whole
 * process, kept in an atomic so that it can be set on one thread while another creates a project.
 */
#include "PcElectronicComponent.h"

#include "features/ElectronicComponentImp.h"

#include <atomic>

namespace CKavrel {
namespace {

void setFixedProperty(const IKV_PropertiesPtr& properties, const wchar_t* name, const wchar_t* value)
{
    const HRESULT hr = properties->SetProperty(_bstr_t(name), _bstr_t(value));
    if (FAILED(hr))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
}

std::atomic<PcFeatureBuild> g_featureBuild{nullptr};

} // namespace

void setPcFeatureBuild(PcFeatureBuild build)
{
    g_featureBuild.store(build);
}

void createPcElectronicComponent(IKV_Project* project, std::vector<IKV_ElectronicComponentPtr>& components)
{
    const IKV_ElectronicComponentPtr component = ElectronicComponentImp::create();
    components.push_back(component);
    const IKV_PropertiesPtr properties(component);
    setFixedProperty(properties, L"[readonly,private]DBObjectUID", kPcComponentDatabaseUid);
    setFixedProperty(properties, L"[readonly,private]UID", L"{C66D18F6-1775-4a40-A0F3-21D76C565222}");
    setFixedProperty(properties, L"[readonly,private]Name", L"PC");
    const IKV_ProjectObjectPtr projectObject(component);
    const HRESULT hr = projectObject->putref_Project(project);
    if (FAILED(hr))
        _com_issue_errorex(hr, projectObject, IID_IKV_ProjectObject);
    // Loaded once, so that the pointer tested is the pointer called even if setPcFeatureBuild
    // stores null in between.
    if (const PcFeatureBuild build = g_featureBuild.load())
        build(project, component);
}

} // namespace CKavrel
