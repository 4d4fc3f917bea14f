/*
 * Builds a project from XML bytes in two passes over one ProjectLoad. The project document creates
 * the components and sets their properties; the optional user document then finds those components
 * by instance uid and applies its own properties to them. Each root is checked before its content
 * is applied. A feature that a component lacks is ignored, replaced by a placeholder or ends the
 * load, depending on the flags of its properties. If anything throws while the documents are
 * applied, the new project is released and the error goes on to the caller.
 */
#include "ProjectFileReader.h"

#include "ObjectProperties.h"
#include "ProjectFileText.h"
#include "PropertyReading.h"
#include "ServerErrors.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectImp.h"
#include "project/ProjectList.h"

#include <KavrelUtil/ObjectModel.h>
#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <cstring>
#include <memory>

namespace CKavrel::projectfile {
namespace {

// The one GetFeature failure that readFeature may tolerate; any other ends the load.
constexpr HRESULT kFeatureNotFound = static_cast<HRESULT>(0x80045F30);

// The documents are XML text: a NUL would end what the parser reads, and the rest would be
// dropped unseen, so it fails the load with `nulFound`.
ZXml::DocumentPtr parse(SAFEARRAY* content, const EProjectRepository& nulFound)
{
    const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(content);
    // memchr must not be given a null pointer even for length 0, so an empty buffer is not
    // searched.
    if (bytes->size() > 0 && std::memchr(bytes->data(), 0, bytes->size()))
        throw nulFound;
    return ZXml::Document::makeFromBuffer(bytes->data(), bytes->size());
}

bool hasChildElement(const ZXml::NodePtr& element, const char* name)
{
    return static_cast<bool>(element->findChild(name, false));
}

// Looks at the element's own children only; text nodes and elements of other names are passed
// over.
std::vector<ZXml::NodePtr> childElements(const ZXml::NodePtr& element, const char* name)
{
    std::vector<ZXml::NodePtr> found;
    for (auto child = element->childBegin(); child != element->childEnd(); ++child)
        if ((*child)->getType() == ZXml::Node::element_node && (*child)->getName() == name)
            found.push_back(*child);
    return found;
}

ZXml::NodePtr checkedProjectRoot(const ZXml::DocumentPtr& document)
{
    const ZXml::NodePtr root = document->root();
    if (!root)
        throw EProjectRepository(errors::repositoryContentCorrupted);
    // Name and version share one error: a root "ckv6" with version "3" and a root of another name
    // both fail as an unknown version.
    if (root->getName() != "ckv6" || !root->hasAttribute("version") ||
        static_cast<ztk::string>(root->getAttribute("version", ztk::variant(ztk::string()))) != "4")
        throw EProjectRepository(errors::repositoryUnknownVersion);
    if (!root->hasAttribute("project_instance_uid"))
        throw EProjectRepository(errors::repositoryContentCorrupted);
    if (!hasChildElement(root, "project"))
        throw EProjectRepository(errors::repositoryContentCorrupted, L" Missing <%S> node", "project");
    return root;
}

ztk::string instanceAttributeOf(const ZXml::NodePtr& root)
{
    // The empty default is not reached, because both callers have already made sure that the
    // attribute exists.
    return static_cast<ztk::string>(root->getAttribute("project_instance_uid", ztk::variant(ztk::string())));
}

// Ties the user document to the project document it is loaded with: both roots must carry the same
// project_instance_uid. The two formats are versioned separately, "2" here and "4" for the project
// document.
ZXml::NodePtr checkedUserRoot(const ZXml::DocumentPtr& document, const ztk::string& projectInstanceUid)
{
    const ZXml::NodePtr root = document->root();
    if (!root)
        throw EProjectRepository(errors::repositoryConnectPreferencesCorrupted);
    if (root->getName() != "ckv6_user")
        throw EProjectRepository(errors::repositoryUserContentCorrupted, L". Missing root node %s", L"ckv6_user");
    if (!root->hasAttribute("project_instance_uid"))
        throw EProjectRepository(errors::repositoryUserContentCorrupted, L". Missing project instance attribute");
    if (instanceAttributeOf(root) != projectInstanceUid)
        throw EProjectRepository(errors::repositoryUserContentCorrupted, L". User data belongs to a different project");
    if (!root->hasAttribute("version") ||
        static_cast<ztk::string>(root->getAttribute("version", ztk::variant(ztk::string()))) != "2")
        throw EProjectRepository(errors::repositoryUserContentCorrupted, L". Unexpected user data version");
    return root;
}

std::wstring requiredInstanceUid(const ZXml::NodePtr& component)
{
    const std::wstring instanceUid = attributeOf(component, "instance_uid");
    if (instanceUid.empty())
        throw EProjectRepository(errors::repositoryMissingInstanceUid);
    return instanceUid;
}

// Builds the name and value pair that FindElectronicComponents takes as a filter; the caller owns
// the array. For the uid "A1" it holds "OBJECT_INSTANCE_ID", "A1".
SAFEARRAY* instanceFilter(const std::wstring& instanceUid)
{
    kcl::detail::NewVariantArray filter(2);
    VARIANT* element = filter.elements();
    for (const wchar_t* text : {L"OBJECT_INSTANCE_ID", instanceUid.c_str()}) {
        V_VT(element) = VT_BSTR;
        V_BSTR(element) = SysAllocString(text);
        // A null BSTR counts as an empty string in COM, so a failed allocation would pass
        // unnoticed as an empty filter text.
        if (!V_BSTR(element))
            _com_issue_error(E_OUTOFMEMORY);
        ++element;
    }
    return filter.release();
}

// One load: the new project, the chip database once it is needed, and the placeholders made so far.
class ProjectLoad {
public:
    // The cast down to ProjectImp holds only for an object that ProjectImp::create made in this
    // process, as loadProject passes. The temporary interface pointer is released at once;
    // m_project keeps the object behind m_implementation alive.
    explicit ProjectLoad(const IKV_ProjectPtr& project)
        : m_project(project),
          m_implementation(*static_cast<ProjectImp*>(static_cast<IKV_Project2*>(IKV_Project2Ptr(project).GetInterfacePtr())))
    {
    }

    void readProjectElement(const ZXml::NodePtr& root)
    {
        applyProperties(propertiesOf(m_project), collectProperties(root->findChild("project", false)));
    }

    void readProjectComponent(const ZXml::NodePtr& element)
    {
        const std::wstring uid = attributeOf(element, "uid");
        if (uid.empty())
            throw EProjectRepository(errors::repositoryMissingDatabaseObjectUid);
        const std::wstring instanceUid = requiredInstanceUid(element);
        IKV_ElectronicComponentPtr component;
        // The PC component is taken from the project instead of being created from the database.
        // Its instance uid is not set here, although the element must still carry one.
        if (uid != kPcComponentDatabaseUid) {
            component = createComponent(uid);
            // The uid from the file must be on the component before the user document is read,
            // because readUserComponent finds the component by it.
            setProperty(propertiesOf(component), L"OBJECT_INSTANCE_ID", instanceUid);
        } else {
            component = m_implementation.pcComponent();
            if (!component)
                _com_issue_error(E_POINTER);
        }
        readComponent(element, component);
    }

    // Only instance_uid identifies the component here. The element's uid is not read and no
    // component is created, so an entry for a component that the project document did not bring
    // fails the load.
    void readUserComponent(const ZXml::NodePtr& element)
    {
        const std::wstring instanceUid = requiredInstanceUid(element);
        readComponent(element, uniqueComponent(instanceUid));
    }

private:
    using PendingConnectors = std::map<std::wstring, PropertyMap>;

    IKV_ElectronicComponentPtr createComponent(const std::wstring& uid)
    {
        // The database is fetched on first need, so a project that holds just the PC component
        // loads without one.
        if (!m_databaseTaken) {
            m_database = KavrelUtil::GetDatabaseManager();
            m_databaseTaken = true;
        }
        if (!m_database)
            _com_issue_error(E_POINTER);
        IKV_DatabaseObjectPtr object;
        check(m_database->GetObject(_bstr_t(uid.c_str()), &object), m_database, IID_IKV_Database);
        // A lookup can succeed and still give no object; that too counts as missing.
        if (!object)
            throw EProjectRepository(errors::repositoryContentCorrupted, L"Missing database object with uid=%s",
                                     uid.c_str());
        IKV_ElectronicComponentPtr component;
        check(m_project->CreateElectronicComponent(object, &component), m_project, IID_IKV_Project);
        return component;
    }

    IKV_ElectronicComponentPtr uniqueComponent(const std::wstring& instanceUid)
    {
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> filter(instanceFilter(instanceUid));
        SAFEARRAY* found = nullptr;
        check(m_project->FindElectronicComponents(filter.get(), &found), m_project, IID_IKV_Project);
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(found);
        kcl::detail::VariantArrayReader reader(found);
        IKV_ElectronicComponentPtr component;
        // Exactly one match is accepted: with none, or with two components sharing a uid,
        // `component` stays null and the load fails. The result of QueryInterface needs no test of
        // its own, since a failure also leaves the pointer null.
        if (reader.count() == 1 && V_VT(&reader.at(0)) == VT_DISPATCH && V_DISPATCH(&reader.at(0)))
            V_DISPATCH(&reader.at(0))->QueryInterface(IID_IKV_ElectronicComponent, reinterpret_cast<void**>(&component));
        if (!component)
            throw EProjectRepository(errors::repositoryComponentNotFound, L". Instance uid = %s", instanceUid.c_str());
        return component;
    }

    void readComponent(const ZXml::NodePtr& element, IKV_ElectronicComponent* component)
    {
        applyProperties(propertiesOf(component), collectProperties(element));
        // Placeholders wait until all feature elements of this component are read. If a later
        // feature throws, none has been made for the component. A missing uid that occurs twice
        // within it gets one placeholder with the properties of the second element.
        PendingConnectors pending;
        for (const ZXml::NodePtr& feature : childElements(element, "feature"))
            readFeature(feature, component, pending);
        for (const auto& [uid, properties] : pending)
            m_placeholders[uid] = m_implementation.addMissingConnector(uid, properties);
    }

    void readFeature(const ZXml::NodePtr& element, IKV_ElectronicComponent* component, PendingConnectors& pending)
    {
        const std::wstring uid = attributeOf(element, "uid");
        if (uid.empty())
            throw EProjectRepository(errors::repositoryMissingDatabaseObjectUid);
        const PropertyMap properties = collectProperties(element);
        IKV_ElectronicComponentFeaturePtr feature;
        const HRESULT hr = component->GetFeature(_bstr_t(uid.c_str()), &feature);
        if (SUCCEEDED(hr)) {
            applyProperties(propertiesOf(feature), properties);
            return;
        }
        // `hr` is a failure at this point, so check throws for every code but the tolerated one.
        if (hr != kFeatureNotFound)
            check(hr, component, IID_IKV_ElectronicComponent);
        // A placeholder that this load made for the same connector takes the settings, so that
        // a connector named in both documents gets one placeholder.
        if (const auto placeholder = m_placeholders.find(uid); placeholder != m_placeholders.end()) {
            // The failed GetFeature may have left its error info on the thread; it is cleared so
            // that a later failure does not pick it up.
            SetErrorInfo(0, nullptr);
            applyProperties(placeholder->second, properties);
            return;
        }
        bool pcConnector = false;
        // A single property without "optional" makes the missing feature an error. For example,
        // "[optional,pcconnector]a" with "[optional]b" leads to a placeholder, "[optional]b" alone
        // is dropped, and "[pcconnector]a" alone ends the load. The error info is cleared only
        // after the loop, because check still needs it inside.
        for (const auto& [name, value] : properties) {
            if (!hasFlag(name, L"optional"))
                check(hr, component, IID_IKV_ElectronicComponent);
            pcConnector = pcConnector || hasFlag(name, L"pcconnector");
        }
        SetErrorInfo(0, nullptr);
        if (pcConnector)
            pending[uid] = properties;
    }

    IKV_ProjectPtr m_project;
    ProjectImp& m_implementation;
    IKV_DatabasePtr m_database;
    bool m_databaseTaken = false;
    // Keyed by connector uid alone, not by component, and kept across both documents.
    std::map<std::wstring, IKV_PropertiesPtr> m_placeholders;
};

void readProjectDocument(ProjectLoad& load, const ZXml::NodePtr& root)
{
    load.readProjectElement(root);
    for (const ZXml::NodePtr& component : childElements(root, "electronic_component"))
        load.readProjectComponent(component);
}

void readUserDocument(ProjectLoad& load, const ZXml::NodePtr& root)
{
    // checkedUserRoot does not look for this element, so it is tested here, before
    // readProjectElement uses it.
    if (!hasChildElement(root, "project"))
        throw EProjectRepository(errors::repositoryContentCorrupted, L" Missing <%S> node", "project");
    load.readProjectElement(root);
    for (const ZXml::NodePtr& component : childElements(root, "electronic_component"))
        load.readUserComponent(component);
}

// A project that a failed load leaves behind must not outlive the load's reference: a loaded
// "KeepAlive" would keep it in the list for the life of the process.
void releaseFailedProject(IKV_ProjectPtr& project) noexcept
{
    // The function is noexcept, so an exception that left it would end the process; propertiesOf
    // and hasProperty can both throw.
    try {
        const IKV_PropertiesPtr properties = propertiesOf(project);
        if (hasProperty(properties, L"KeepAlive"))
            properties->RemoveProperty(_bstr_t(L"KeepAlive"));
    } catch (...) {
        // the release below still runs
    }
    project = nullptr;
}

} // namespace

IKV_ProjectPtr loadProject(SAFEARRAY* projectContent, SAFEARRAY* userContent)
{
    if (!projectContent)
        throw EProjectRepository(errors::repositoryNullParameter);
    // Parsing and the root check come before the project is created, so a document that fails them
    // leaves nothing to undo.
    const ZXml::DocumentPtr projectDocument =
        parse(projectContent, EProjectRepository(errors::repositoryContentCorrupted, L" NUL character in the text"));
    const ZXml::NodePtr projectRoot = checkedProjectRoot(projectDocument);

    IKV_ProjectPtr project = ProjectImp::create();
    ProjectList::add(project);
    try {
        // `load` lives inside the try block, so unwinding drops its references to the project and
        // the placeholders before the handler releases the load's own reference.
        ProjectLoad load(project);
        readProjectDocument(load, projectRoot);
        // The user document is parsed only once the project document has been applied; an error in
        // it therefore discards the whole new project, not just the user settings.
        if (userContent) {
            const ZXml::DocumentPtr userDocument = parse(
                userContent, EProjectRepository(errors::repositoryUserContentCorrupted, L". NUL character in the text"));
            readUserDocument(load, checkedUserRoot(userDocument, instanceAttributeOf(projectRoot)));
        }
    } catch (...) {
        releaseFailedProject(project);
        throw;
    }
    return project;
}

} // namespace CKavrel::projectfile
