/*
 * Builds the groups and items of the workspace task panel and the text that describes the
 * connections. Each constructor gives its object an id and inserts it into the panel or group
 * before it assigns an icon, because the icon goes through the image manager of the panel the
 * object belongs to. Groups and items made for a command target or descriptor carry its raw
 * pointer as item data and hold a counted reference beside it. The connection text is gathered in
 * one pass over the components and written in a second.
 */
#include "TaskPanelItems.h"

#include <algorithm>

#include "KavrelUtil/Components.h"
#include "KavrelUtil/Connectors.h"
#include "KavrelUtil/Properties.h"
#include "ShellServices.h"
#include "ztk/path.h"

namespace {

constexpr UINT kConnectionIcon = 139;
constexpr UINT kComponentIcon = 142;
constexpr UINT kFileGroupIcon = 143;
constexpr int kGroupIconSize = 32;

std::string nameOf(const IKV_PropertiesPtr& object)
{
    return static_cast<const char*>(KavrelUtil::GetProperty(object, "Name", ""));
}

// {"A", "B"} gives "A, B"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? ", " : "") + parts[i];
    return text;
}

std::string busIdOf(const IKV_ConnectorPtr& connector)
{
    return static_cast<const char*>(KavrelUtil::GetConnectorBusId(connector));
}

void setGroupIcon(CXTPTaskPanelGroup& group, CXTPTaskPanel& panel, UINT resource, UINT id)
{
    TaskPanelIcons::assign(group, panel, TaskPanelIcons::load(resource, kGroupIconSize), id);
}

} // namespace

bool isSameComponent(const IKV_ElectronicComponentPtr& a, const IKV_ElectronicComponentPtr& b)
{
    // Equal pointers settle the common case and also make two null components the same; one null
    // alone is different from any component.
    if (a.GetInterfacePtr() == b.GetInterfacePtr())
        return true;
    if (!a || !b)
        return false;
    // COM guarantees one address per object only for IUnknown. Other interface pointers to the
    // same object may differ, so both sides are queried for it before comparing.
    return FrameCommon::UnknownPtr(a).GetInterfacePtr() == FrameCommon::UnknownPtr(b).GetInterfacePtr();
}

namespace TaskPanelIcons {

HICON load(UINT resource, int size)
{
    ShellResources resources;
    // LR_SHARED leaves the icon with the system: callers must not destroy the handle, and loading
    // it again is cheap.
    return static_cast<HICON>(::LoadImageA(ShellServices::resourceInstance(), MAKEINTRESOURCEA(resource), IMAGE_ICON,
                                           size, size, LR_SHARED));
}

void assign(CXTPTaskPanelItem& item, CXTPTaskPanel& panel, HICON icon, UINT id)
{
    // The image is filed under the item's id, and the item refers to it by that id, so ids have to
    // differ within a panel wherever the icons differ. Without an icon the item keeps its index
    // unchanged.
    if (icon && panel.GetImageManager()->SetIcon(icon, id, CSize(0, 0), xtpImageNormal))
        item.SetIconIndex(static_cast<int>(id));
}

} // namespace TaskPanelIcons

ConnectionGroup::ConnectionGroup(CXTPTaskPanel& panel)
{
    SetID(TaskPanelIds::ConnectionGroup);
    panel.GetGroups()->InsertAt(0, this);
    setGroupIcon(*this, panel, kConnectionIcon, TaskPanelIds::ConnectionGroup);
    SetCaption("Connection");
    SetTooltip("Make a connection to the board");
    SetSpecialGroup(TRUE);
}

ECGroup::ECGroup(CXTPTaskPanel& panel, int position, UINT id,
                 const ztk::auto_ptr<FrameCommon::CommandTargetGIT>& target)
    : target(target)
{
    SetID(id);
    // The item data is an uncounted pointer; the target member keeps the object alive for as long
    // as the group exists.
    SetItemData(reinterpret_cast<DWORD_PTR>(target.get()));
    panel.GetGroups()->InsertAt(position, this);
    setGroupIcon(*this, panel, kComponentIcon, id);
    const IKV_PropertiesPtr properties(target->getComponent());
    if (!properties)
        _com_issue_error(E_POINTER);
    // The placeholder stands only for a component without the property; a name that is present but
    // empty gives an empty caption.
    const std::string caption = KavrelUtil::HasProperty(properties, "Name")
                                    ? std::string(static_cast<const char*>(KavrelUtil::GetProperty(properties, "Name")))
                                    : std::string("[Unnamed Component]");
    SetCaption(caption.c_str());
    SetTooltip(("Available actions for " + caption).c_str());
}

FileGroup::FileGroup(CXTPTaskPanel& panel, int position)
{
    SetID(TaskPanelIds::FileGroup);
    panel.GetGroups()->InsertAt(position, this);
    setGroupIcon(*this, panel, kFileGroupIcon, TaskPanelIds::FileGroup);
    SetCaption("Recent Documents");
    SetTooltip("Most recently viewed documents");
}

// Sets no caption or tooltip; that is left to the code that creates the item.
CommandItem::CommandItem(CXTPTaskPanelGroup& group, HICON icon, UINT id)
{
    SetType(xtpTaskItemTypeLink);
    SetID(id);
    group.GetItems()->Add(this);
    TaskPanelIcons::assign(*this, *GetTaskPanel(), icon, id);
}

ConnectionInfoItem::ConnectionInfoItem(CXTPTaskPanelGroup& group)
{
    SetType(xtpTaskItemTypeText);
    SetID(TaskPanelIds::ConnectionInfo);
    group.GetItems()->Add(this);
}

void ConnectionInfoItem::updateText(const IKV_ProjectPtr& project)
{
    SetCaption(connectionText(project).c_str());
}

// Writes one line per bus, not per connector. With PC connector USB and Board connector J1 on bus
// 1, and Board J2 and Chip P1 on bus 2, the lines are "PC USB to Board J1" and "Board J2 to Chip
// P1".
std::string ConnectionInfoItem::connectionText(const IKV_ProjectPtr& project)
{
    std::string text = "Connections:\n - ";
    try {
        std::vector<IKV_ElectronicComponentPtr> components;
        KavrelUtil::GetAllElectronicComponents(project, components);
        std::vector<ECConnectors> records;
        std::map<std::string, ConnectedConnectors> buses;
        bool pcFound = false;
        for (const IKV_ElectronicComponentPtr& component : components) {
            ECConnectors record{component, {}};
            KavrelUtil::GetComponentConnectors(component, record.connectors);
            // The first PC component moves to the front, so that its buses are described from the
            // PC's side; a further one keeps its place in the order.
            if (!pcFound && KavrelUtil::IsPcComponent(component)) {
                pcFound = true;
                records.insert(records.begin(), record);
            } else {
                records.push_back(record);
            }
            // Connectors with an empty bus id take no part. All others are grouped by id before
            // any line is written, as a line needs every connector of its bus.
            for (const IKV_ConnectorPtr& connector : record.connectors)
                if (const std::string bus = busIdOf(connector); !bus.empty())
                    buses[bus].connectors.push_back(connector);
        }
        std::vector<std::string> written;
        for (const ECConnectors& record : records) {
            for (const IKV_ConnectorPtr& connector : record.connectors) {
                const std::string bus = busIdOf(connector);
                // A bus turns up again at each component on it; the first record that has it
                // writes the line, and the later ones skip it.
                if (bus.empty() || std::find(written.begin(), written.end(), bus) != written.end())
                    continue;
                if (!written.empty())
                    text += "\n - ";
                written.push_back(bus);
                // The bus id was read anew in this pass. Should it have changed since the first
                // one, the index operator creates an empty entry and the line names no other side.
                text += connectionLine(record, buses[bus]);
            }
        }
    } catch (...) {
        // The text stays as far as it was built.
    }
    return text;
}

// Splits the bus into the record's own connector and the rest. The two lists run in parallel, so a
// component with two connectors appears twice: "PC USB to Board, Board J1, J3". If the record's
// component has several connectors on the bus, the last one is named.
std::string ConnectionInfoItem::connectionLine(const ECConnectors& record, const ConnectedConnectors& bus)
{
    std::string own;
    std::vector<std::string> otherComponents;
    std::vector<std::string> otherConnectors;
    for (const IKV_ConnectorPtr& connector : bus.connectors) {
        const IKV_ElectronicComponentPtr owner = KavrelUtil::GetConnectorElectronicComponent(connector);
        // The owner comes from a separate call and may be another interface pointer to the same
        // component, so plain pointer equality would not do.
        if (isSameComponent(owner, record.component)) {
            own = nameOf(connector);
        } else {
            otherComponents.push_back(nameOf(owner));
            otherConnectors.push_back(nameOf(connector));
        }
    }
    return nameOf(record.component) + " " + own + " to " + joined(otherComponents) + " " + joined(otherConnectors);
}

CommandDescriptorItem::CommandDescriptorItem(CXTPTaskPanelGroup& group,
                                             const ztk::auto_ptr<FrameCommon::CommandDescriptor>& descriptor, UINT id)
    : descriptor(descriptor)
{
    SetType(xtpTaskItemTypeLink);
    SetID(id);
    // As with the component group, the descriptor member keeps the object behind this raw pointer
    // alive.
    SetItemData(reinterpret_cast<DWORD_PTR>(descriptor.get()));
    group.GetItems()->Add(this);
    const std::string text = descriptor->getText();
    SetCaption(text.c_str());
    SetTooltip(text.c_str());
    TaskPanelIcons::assign(*this, *GetTaskPanel(), descriptor->getIcon(), id);
}

FileItem::FileItem(CXTPTaskPanelGroup& group, const ztk::string& path, HICON icon, UINT id) : path(path)
{
    SetType(xtpTaskItemTypeLink);
    SetID(id);
    group.GetItems()->Add(this);
    // For C:\Docs\a.txt the caption is a.txt; the tooltip has the full path, which tells files of
    // the same name apart.
    SetCaption(ztk::path(path).find_filename());
    SetTooltip(path.c_str());
    TaskPanelIcons::assign(*this, *GetTaskPanel(), icon, id);
}
