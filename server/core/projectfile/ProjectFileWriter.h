// Writes a project's two documents: "ckv6" (version 4) with every persisted property that is
// not a per-user preference, and "ckv6_user" (version 2) with only the "user" properties.
#pragma once

#include "ServerPointers.h"

#include <ZXml/ZXml.h>

#include <comdef.h>

namespace CKavrel::projectfile {

class ProjectFileWriter {
public:
    // Both roots with their versions, each with its "project" element.
    ProjectFileWriter();

    // The project's properties and both roots' "project_instance_uid".
    void writeProject(IKV_Properties* project, const std::wstring& instanceUid);
    // The component, its properties and its features; raises EProject "Missing property "
    // "OBJECT_INSTANCE_ID" when it has none.
    void writeComponent(IKV_ElectronicComponent* component);

    // The two documents as byte arrays owned by the caller.
    void serialise(SAFEARRAY** projectContent, SAFEARRAY** userContent) const;

private:
    enum class Document { project, user };
    static ZXml::NodePtr rootOf(const ZXml::DocumentPtr& document);
    // The persisted properties of one object for one document; how many were written.
    static int writeProperties(IKV_Properties* properties, const ZXml::NodePtr& element, Document document);
    // The feature's elements; whether it received a user property.
    bool writeFeature(IKV_ElectronicComponentFeature* feature, const ZXml::NodePtr& projectComponent,
                      const ZXml::NodePtr& userComponent);

    ZXml::DocumentPtr m_project;
    ZXml::DocumentPtr m_user;
};

} // namespace CKavrel::projectfile
