/*
 * Implements the view interfaces over COM. Each reader holds one smart pointer and caches nothing,
 * so every question is a new call on the object. Collections arrive as SAFEARRAYs, which are
 * turned into one child reader per element and then destroyed. A failing HRESULT becomes an
 * exception, which the text builder turns into its failure line. The entry points at the end
 * return functions that look up the application object each time they are called.
 */
#include "ObjectModelAccess.h"

#include "properties/PropertyArrays.h"

#include <kcl/Exception.h>
#include <kcl/VariantArray.h>

#include <memory>

namespace CKavrel {
namespace {

using kcl::detail::SafeArrayDestroyer;
using OwnedArray = std::unique_ptr<SAFEARRAY, SafeArrayDestroyer>;

// Throws a _com_error that carries the callee's own error information when it supplies some for
// this interface. The lines after a check can therefore rely on success.
void check(HRESULT hr, IUnknown* callee, const IID& iid)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, callee, iid);
}

std::wstring textOf(BSTR text)
{
    // False makes the _bstr_t take over the string instead of copying it, so it is freed here and
    // the caller must not free it. A null string has length 0 and reads as empty text.
    const _bstr_t owned(text, false);
    return owned.length() ? static_cast<const wchar_t*>(owned) : L"";
}

// The objects of an array that a call returned, as the interface; the array is destroyed.
template <class Pointer>
std::vector<Pointer> objectsOf(SAFEARRAY* array)
{
    // Takes ownership before anything is read, so the array is also destroyed when a conversion
    // below throws.
    const OwnedArray owned(array);
    std::vector<Pointer> objects;
    kcl::detail::VariantArrayReader reader(array);
    for (long index = 0; index < reader.count(); ++index) {
        const VARIANT& element = reader.at(index);
        // The smart pointer queries the object for the wanted interface and holds its own
        // reference, so it outlives the array. An element that is no object, or lacks the
        // interface, still gets an entry, a null one; its reader then throws E_POINTER on first
        // use.
        objects.emplace_back(V_VT(&element) == VT_DISPATCH ? V_DISPATCH(&element) : nullptr);
    }
    return objects;
}

info::PropertyList propertiesOf(const IKV_PropertiesPtr& properties)
{
    SAFEARRAY* pairs = nullptr;
    // A null pointer, from an object without the properties interface, throws at the arrow before
    // any call is made.
    check(properties->GetProperties(&pairs), properties, IID_IKV_Properties);
    const OwnedArray owned(pairs);
    info::PropertyList list;
    forEachPair(pairs, [&](const _bstr_t& name, const _bstr_t& value) {
        // Empty strings are replaced by L"" because a wstring must not be built from a null
        // pointer.
        list.emplace_back(name.length() ? static_cast<const wchar_t*>(name) : L"",
                          value.length() ? static_cast<const wchar_t*>(value) : L"");
    });
    return list;
}

// The settings of the plug-in objects, messengers and accessors are read once their interfaces
// are part of the object model; until then a feature shows none of them.
class FeatureReader : public info::FeatureView {
public:
    explicit FeatureReader(IKV_ElectronicComponentFeaturePtr feature) : m_feature(std::move(feature)) {}

    bool isConnected() override
    {
        VARIANT_BOOL connected = VARIANT_FALSE;
        check(m_feature->IsConnected(&connected), m_feature, IID_IKV_ElectronicComponentFeature);
        // VARIANT_TRUE is -1; any other value, 1 included, reads as not connected.
        return connected == VARIANT_TRUE;
    }
    std::wstring uid() override
    {
        BSTR uid = nullptr;
        check(m_feature->get_Uid(&uid), m_feature, IID_IKV_ElectronicComponentFeature);
        return textOf(uid);
    }
    std::optional<info::PropertyList> properties() override
    {
        // Queries the feature for the interface. Here its absence is an ordinary case and reads as
        // nothing, while a component or project without it ends in an exception.
        const IKV_PropertiesPtr properties(m_feature);
        if (!properties)
            return std::nullopt;
        return propertiesOf(properties);
    }
    std::optional<long> i2cAddress() override { return std::nullopt; }
    std::optional<std::wstring> connectorBusId() override { return std::nullopt; }
    std::optional<info::DdcSettings> ddcSettings() override { return std::nullopt; }
    std::optional<info::SerialSettings> serialSettings() override { return std::nullopt; }
    std::optional<info::PollerSettings> poller() override { return std::nullopt; }
    std::optional<info::MemoryRange> memoryAccessor() override { return std::nullopt; }

private:
    IKV_ElectronicComponentFeaturePtr m_feature;
};

class ComponentReader : public info::ComponentView {
public:
    explicit ComponentReader(IKV_ElectronicComponentPtr component) : m_component(std::move(component)) {}

    std::wstring instanceId() override
    {
        BSTR id = nullptr;
        check(m_component->get_InstanceId(&id), m_component, IID_IKV_ElectronicComponent);
        return textOf(id);
    }
    info::PropertyList properties() override { return propertiesOf(IKV_PropertiesPtr(m_component)); }
    std::vector<std::unique_ptr<info::FeatureView>> features() override
    {
        SAFEARRAY* features = nullptr;
        check(m_component->GetFeatures(&features), m_component, IID_IKV_ElectronicComponent);
        std::vector<std::unique_ptr<info::FeatureView>> views;
        // The temporary vector lives until the loop ends, and moving each pointer out passes its
        // reference on to the reader.
        for (IKV_ElectronicComponentFeaturePtr& feature : objectsOf<IKV_ElectronicComponentFeaturePtr>(features))
            views.push_back(std::make_unique<FeatureReader>(std::move(feature)));
        return views;
    }

private:
    IKV_ElectronicComponentPtr m_component;
};

class ProjectReader : public info::ProjectView {
public:
    explicit ProjectReader(IKV_ProjectPtr project) : m_project(std::move(project)) {}

    std::wstring instanceUid() override
    {
        BSTR uid = nullptr;
        check(m_project->get_InstanceUid(&uid), m_project, IID_IKV_Project);
        return textOf(uid);
    }
    bool isConnected() override
    {
        VARIANT_BOOL connected = VARIANT_FALSE;
        check(m_project->IsConnected(&connected), m_project, IID_IKV_Project);
        return connected == VARIANT_TRUE;
    }
    info::PropertyList properties() override { return propertiesOf(IKV_PropertiesPtr(m_project)); }
    std::vector<std::unique_ptr<info::ComponentView>> components() override
    {
        // The filter is an input, so it stays ours and is destroyed on return, also when the call
        // fails.
        const OwnedArray emptyFilter(kcl::detail::NewVariantArray(0).release());
        SAFEARRAY* components = nullptr;
        check(m_project->FindElectronicComponents(emptyFilter.get(), &components), m_project, IID_IKV_Project);
        std::vector<std::unique_ptr<info::ComponentView>> views;
        for (IKV_ElectronicComponentPtr& component : objectsOf<IKV_ElectronicComponentPtr>(components))
            views.push_back(std::make_unique<ComponentReader>(std::move(component)));
        return views;
    }

private:
    IKV_ProjectPtr m_project;
};

class ModelReader : public info::ObjectModelView {
public:
    explicit ModelReader(IKV_ProjectRepositoryPtr repository) : m_repository(std::move(repository)) {}

    std::vector<std::unique_ptr<info::ProjectView>> projects() override
    {
        SAFEARRAY* projects = nullptr;
        check(m_repository->GetProjects(&projects), m_repository, IID_IKV_ProjectRepository);
        std::vector<std::unique_ptr<info::ProjectView>> views;
        for (IKV_ProjectPtr& project : objectsOf<IKV_ProjectPtr>(projects))
            views.push_back(std::make_unique<ProjectReader>(std::move(project)));
        return views;
    }

private:
    IKV_ProjectRepositoryPtr m_repository;
};

// A null application pointer throws at the arrow, so no version of 0 is made up for it.
LONG versionOf(const IKV_CKavrelPtr& application)
{
    LONG version = 0;
    check(application->get_Version(&version), application, IID_IKV_CKavrel);
    return version;
}

IKV_CKavrelPtr applicationByProgId()
{
    CLSID clsid{};
    // Needs the ProgID to be registered and, for the creation below, COM to be initialised on the
    // calling thread.
    HRESULT hr = CLSIDFromProgID(L"CKavrel7.CKavrelApp", &clsid);
    if (FAILED(hr))
        throw kcl::Exception(L"The application object is not available.", hr);
    IUnknownPtr object;
    // Asks for IUnknown only, so that the object can be put into its running state before its real
    // interface is queried.
    if (FAILED(hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))))
        throw kcl::Exception(L"The application object is not available.", hr);
    OleRun(object);
    // The query happens in this constructor; an object of another kind gives null, reported as
    // E_NOINTERFACE.
    const IKV_CKavrelPtr application(object);
    if (!application)
        throw kcl::Exception(L"The application object is not available.", E_NOINTERFACE);
    return application;
}

} // namespace

std::unique_ptr<info::ProjectView> projectViewOf(IKV_ProjectPtr project)
{
    return std::make_unique<ProjectReader>(std::move(project));
}

info::ObjectModelSources objectModelOf(std::function<IKV_CKavrelPtr()> application)
{
    // Both functions hold their own copy of the maker, so they stay usable after this returns and
    // independently of each other. The pointer that application() returns lives until the version
    // has been read.
    return {[application]() -> LONG { return versionOf(application()); },
            [application]() -> std::unique_ptr<info::ObjectModelView> {
                const IKV_CKavrelPtr app = application();
                IKV_ProjectRepositoryPtr repository;
                // The repository is requested with the version that the same application object
                // reports, so the two match.
                check(app->GetRepository(versionOf(app), &repository), app, IID_IKV_CKavrel);
                // The reader keeps a reference to the repository, not to the application object,
                // which is released when this function returns.
                return std::make_unique<ModelReader>(std::move(repository));
            }};
}

info::ObjectModelSources serverObjectModel()
{
    // Creates nothing yet: a missing registration shows only when one of the two functions is
    // called.
    return objectModelOf(&applicationByProgId);
}

} // namespace CKavrel
