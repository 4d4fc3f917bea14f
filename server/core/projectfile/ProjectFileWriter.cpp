/*
 * Collects a project into two XML documents in memory, one for ordinary properties and one for
 * those flagged "user", and turns both into byte arrays at the end. The constructor prepares the
 * roots with an empty project element, which writeProject fills. writeComponent adds one component
 * and its features at a time, and serialise comes last. Properties pass through writeProperties,
 * which picks those that belong to the document asked for; its count decides whether a feature or
 * a user element is attached at all.
 */
#include "ProjectFileWriter.h"

#include "ObjectProperties.h"
#include "ProjectFileText.h"
#include "ServerErrors.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <algorithm>
#include <memory>

namespace CKavrel::projectfile {
namespace {

ZXml::NodePtr elementWithUid(const char* name, const std::wstring& uid)
{
    ZXml::NodePtr element = ZXml::makeElement(name);
    element->setAttribute("uid", ztk::variant(toAnsi(uid)));
    return element;
}

SAFEARRAY* bytesOf(const ZXml::DocumentPtr& document)
{
    const ztk::string text = document->toString();
    SAFEARRAY* array = kcl::toSafeArray(reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    return array;
}

std::vector<IKV_ElectronicComponentFeaturePtr> featuresOf(IKV_ElectronicComponent* component)
{
    SAFEARRAY* array = nullptr;
    check(component->GetFeatures(&array), component, IID_IKV_ElectronicComponent);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(array);
    std::vector<IKV_ElectronicComponentFeaturePtr> features;
    if (!array)
        return features;
    kcl::detail::VariantArrayReader reader(array);
    for (long index = 0; index < reader.count(); ++index) {
        const VARIANT& element = reader.at(index);
        IKV_ElectronicComponentFeaturePtr feature;
        // IDispatch derives from IUnknown and both pointers share the VARIANT's union, so
        // V_UNKNOWN serves either type.
        if ((V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN) && V_UNKNOWN(&element))
            V_UNKNOWN(&element)->QueryInterface(IID_IKV_ElectronicComponentFeature,
                                                reinterpret_cast<void**>(&feature));
        // An element that is not a feature fails the save instead of silently missing from the
        // file.
        if (!feature)
            _com_issue_error(E_NOINTERFACE);
        features.push_back(feature);
    }
    return features;
}

bool isMissingConnector(IKV_Properties* feature)
{
    // The existence test comes first, so the value is not requested from a feature without this
    // property.
    return hasProperty(feature, L"FeatureType") && property(feature, L"FeatureType") == L"MissingConnector";
}

} // namespace

ProjectFileWriter::ProjectFileWriter() : m_project(ZXml::Document::makeEmpty()), m_user(ZXml::Document::makeEmpty())
{
    for (const auto& [document, version] : {std::pair{m_project, "4"}, std::pair{m_user, "2"}}) {
        ZXml::NodePtr root = ZXml::makeElement(document == m_project ? "ckv6" : "ckv6_user");
        root->setAttribute("version", ztk::variant(ztk::string(version)));
        document->addChild(root, true);
        root->addChild(ZXml::makeElement("project"), true);
    }
}

ZXml::NodePtr ProjectFileWriter::rootOf(const ZXml::DocumentPtr& document)
{
    return document->root();
}

void ProjectFileWriter::writeProject(IKV_Properties* project, const std::wstring& instanceUid)
{
    writeProperties(project, rootOf(m_project)->findChild("project", false), Document::project);
    writeProperties(project, rootOf(m_user)->findChild("project", false), Document::user);
    // Both roots get the same uid, because checkedUserRoot in the reader refuses a user document
    // whose uid differs.
    for (const ZXml::DocumentPtr& document : {m_project, m_user})
        rootOf(document)->setAttribute("project_instance_uid", ztk::variant(toAnsi(instanceUid)));
}

int ProjectFileWriter::writeProperties(IKV_Properties* properties, const ZXml::NodePtr& element, Document document)
{
    std::vector<std::pair<std::wstring, std::wstring>> written;
    for (const std::wstring& name : propertyNames(properties)) {
        if (hasPropertyFlag(properties, name, L"nonpersist") || hasPropertyFlag(properties, name, L"readonly"))
            continue;
        // Splits the persistent properties: one flagged "user" passes only for the user document,
        // any other only for the project document.
        if (hasPropertyFlag(properties, name, L"user") != (document == Document::user))
            continue;
        const std::wstring value = property(properties, name);
        // The flags are stored within the name, where the reader's hasFlag looks for "optional"
        // and "pcconnector".
        written.emplace_back(flaggedName(name, propertyFlags(properties, name)), value);
    }
    // The order in the file does not depend on the order of GetPropertyNames. Flagged names are
    // compared whole, by code unit: "B" comes before "[optional]a", which comes before "b".
    std::sort(written.begin(), written.end(),
              [](const auto& first, const auto& second) { return ascending(first.first, second.first); });
    for (const auto& [name, value] : written) {
        ZXml::NodePtr child = ZXml::makeElement("property");
        child->setAttribute("name", ztk::variant(toAnsi(name)));
        child->addChild(ZXml::makeText(toAnsi(value)), true);
        element->addChild(child, true);
    }
    return static_cast<int>(written.size());
}

void ProjectFileWriter::writeComponent(IKV_ElectronicComponent* component)
{
    const IKV_PropertiesPtr properties = propertiesOf(component);
    // Tested before anything is attached, since the reader cannot load a component without an
    // instance uid.
    if (!hasProperty(properties, L"OBJECT_INSTANCE_ID"))
        throw EProject(errors::projectMissingProperty, L"%s", L"OBJECT_INSTANCE_ID");
    const std::wstring uid = property(properties, L"DBObjectUID");
    const ztk::string instanceUid = toAnsi(property(properties, L"OBJECT_INSTANCE_ID"));

    const ZXml::NodePtr projectElement = elementWithUid("electronic_component", uid);
    // Attached even if no property follows, so that the component itself is saved; the user
    // element waits until it has content.
    rootOf(m_project)->addChild(projectElement, true);
    const ZXml::NodePtr userElement = elementWithUid("electronic_component", uid);
    for (const ZXml::NodePtr& element : {projectElement, userElement})
        element->setAttribute("instance_uid", ztk::variant(instanceUid));

    writeProperties(properties, projectElement, Document::project);
    bool hasUserProperty = writeProperties(properties, userElement, Document::user) > 0;
    // writeFeature stands left of || on purpose: on the right it would be skipped once
    // hasUserProperty is true, and the remaining features would be lost from both documents.
    for (const IKV_ElectronicComponentFeaturePtr& feature : featuresOf(component))
        hasUserProperty = writeFeature(feature, projectElement, userElement) || hasUserProperty;
    if (hasUserProperty)
        rootOf(m_user)->addChild(userElement, true);
}

bool ProjectFileWriter::writeFeature(IKV_ElectronicComponentFeature* feature, const ZXml::NodePtr& projectComponent,
                                     const ZXml::NodePtr& userComponent)
{
    const IKV_PropertiesPtr properties = propertiesOf(feature);
    // Such a feature goes into neither document and does not count as user content.
    if (isMissingConnector(properties))
        return false;
    BSTR uid = nullptr;
    check(feature->get_Uid(&uid), feature, IID_IKV_ElectronicComponentFeature);
    const std::wstring featureUid = textOf(_bstr_t(uid, false));

    const ZXml::NodePtr projectElement = elementWithUid("feature", featureUid);
    if (writeProperties(properties, projectElement, Document::project) > 0)
        projectComponent->addChild(projectElement, true);
    const ZXml::NodePtr userElement = elementWithUid("feature", featureUid);
    if (writeProperties(properties, userElement, Document::user) == 0)
        return false;
    userComponent->addChild(userElement, true);
    return true;
}

void ProjectFileWriter::serialise(SAFEARRAY** projectContent, SAFEARRAY** userContent) const
{
    // The first array stays owned until the second exists. If bytesOf(m_user) throws, the first is
    // freed and neither output is set.
    std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> project(bytesOf(m_project));
    *userContent = bytesOf(m_user);
    *projectContent = project.release();
}

} // namespace CKavrel::projectfile
