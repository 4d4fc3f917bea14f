// The records behind the connection settings dialog, built from the object model and the chip
// database before the dialog opens: project entries, each with the chips it can hold, each
// with its pairings of a chip connector with a PC connector, each with the properties the
// connection requires. Errors of the object model are raised as _com_error.
#pragma once

#include "CKavrel7Pointers.h"

#include <memory>
#include <string>
#include <vector>

namespace CKavrel {

struct CSD_ProjectData;

struct CSD_PropertyData {
    std::wstring objectUid;    // "DBObjectUID" of the owning project object, or the database uid
    std::wstring propertyName; // without its flag prefix
    std::wstring displayName;  // owner's "Name", ".", the property name
    std::wstring initialValue;
    std::wstring value;

    void setValue(const std::wstring& text) { value = text; }
};

using PropertyList = std::vector<std::shared_ptr<CSD_PropertyData>>;

struct CSD_ConnectionData {
    // Two connectors of the project.
    CSD_ConnectionData(const IKV_ConnectorPtr& pc, const IKV_ConnectorPtr& chip, CSD_ProjectData* entry);
    // A PC connector and a connector of a chip known only by its description.
    CSD_ConnectionData(const IKV_ConnectorPtr& pc, const IKV_DatabaseObjectPtr& chipDescription,
                       const IKV_DatabaseObjectPtr& connectorDescription, CSD_ProjectData* entry);

    // Some property's value differs from its initial value.
    bool isModified() const;
    // Not new, and both connectors carry the same non-empty "BusId".
    bool isActive() const;

    bool selected = false;
    bool isNew = false;
    IKV_ConnectorPtr chipConnector;
    IKV_DatabaseObjectPtr chipConnectorDescription;
    IKV_ConnectorPtr pcConnector;
    PropertyList properties;
    std::wstring name;
    CSD_ProjectData* projectData;

private:
    void collectProperties(const std::vector<IKV_PropertiesPtr>& objects);
    void collectProperties(const std::vector<IKV_DatabaseObjectPtr>& objects);
};

using ConnectionList = std::vector<std::shared_ptr<CSD_ConnectionData>>;

struct CSD_ChipData {
    // A chip that is a component of the project.
    CSD_ChipData(const IKV_ElectronicComponentPtr& pc, const std::vector<IKV_ConnectorPtr>& pcConnectors,
                 const IKV_ElectronicComponentPtr& component, CSD_ProjectData* entry);
    // A chip of the database, not in the project.
    CSD_ChipData(const IKV_ElectronicComponentPtr& pc, const std::vector<IKV_ConnectorPtr>& pcConnectors,
                 const IKV_DatabaseObjectPtr& description, CSD_ProjectData* entry,
                 const std::vector<IKV_DatabaseObjectPtr>& allConnectorDescriptions);

    bool selected = false;
    bool isNew = false;
    IKV_ElectronicComponentPtr pcComponent;
    IKV_ElectronicComponentPtr component;
    IKV_DatabaseObjectPtr description;
    std::wstring name;
    bool noRegisters = false;
    ConnectionList connections;
    CSD_ProjectData* projectData;

private:
    void markRegisters(const IKV_DatabaseObjectPtr& object);
};

using ChipList = std::vector<std::shared_ptr<CSD_ChipData>>;

struct CSD_ProjectData {
    // Without a project: the "New Connection" entry over a project made in the repository.
    CSD_ProjectData(bool current, IKV_Project* project, IUnknown* filter);
    CSD_ProjectData(const CSD_ProjectData&) = delete;
    CSD_ProjectData& operator=(const CSD_ProjectData&) = delete;

    bool selected = false;
    IKV_ProjectPtr project;
    bool current = false;
    bool isNew = false;
    bool locked = false;
    std::wstring name;
    ChipList chips;

private:
    void makeName();
    void buildChips(IUnknown* filter);
};

using ProjectList = std::vector<std::shared_ptr<CSD_ProjectData>>;

} // namespace CKavrel
