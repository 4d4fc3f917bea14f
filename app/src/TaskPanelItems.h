// The groups and items of the workspace task panel.
#pragma once

#include <afxwin.h>

#include <map>
#include <string>
#include <vector>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "FrameCommon/TaskPanel.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace TaskPanelIds {

constexpr UINT ConnectionGroup = 1;
constexpr UINT ConnectionSettings = 2;
constexpr UINT Connect = 3;
constexpr UINT Disconnect = 4;
constexpr UINT SaveSettings = 5;
constexpr UINT LoadSettings = 6;
constexpr UINT ConnectionInfo = 7;
constexpr UINT FileGroup = 8;
constexpr UINT ApplicationIcon = 128;
constexpr UINT FirstComponent = 10000;
constexpr UINT FirstProjectCommand = 20000;
constexpr UINT FirstRecentDocument = 30000;

} // namespace TaskPanelIds

// The same component: equal pointers or the same COM identity.
bool isSameComponent(const IKV_ElectronicComponentPtr& a, const IKV_ElectronicComponentPtr& b);

namespace TaskPanelIcons {

// The icon resource of the program, shared (never freed); null when it is missing.
HICON load(UINT resource, int size);
// Registers the icon under the id at its own size and gives the item that icon; nothing for null.
void assign(CXTPTaskPanelItem& item, CXTPTaskPanel& panel, HICON icon, UINT id);

} // namespace TaskPanelIcons

// "Connection": the shell's connection commands, the project's commands and the connection text.
class ConnectionGroup : public CXTPTaskPanelGroup {
public:
    explicit ConnectionGroup(CXTPTaskPanel& panel);
};

// One electronic component of the core project and the commands offered for it.
class ECGroup : public CXTPTaskPanelGroup {
public:
    ECGroup(CXTPTaskPanel& panel, int position, UINT id, const ztk::auto_ptr<FrameCommon::CommandTargetGIT>& target);
    const ztk::auto_ptr<FrameCommon::CommandTargetGIT>& getTarget() const { return target; }

private:
    ztk::auto_ptr<FrameCommon::CommandTargetGIT> target;
};

// "Recent Documents".
class FileGroup : public CXTPTaskPanelGroup {
public:
    FileGroup(CXTPTaskPanel& panel, int position);
};

// A link to one of the shell's commands (ids 2 to 6).
class CommandItem : public CXTPTaskPanelGroupItem {
public:
    CommandItem(CXTPTaskPanelGroup& group, HICON icon, UINT id);
};

// The text listing how the components of the project are connected (id 7).
class ConnectionInfoItem : public CXTPTaskPanelGroupItem {
public:
    explicit ConnectionInfoItem(CXTPTaskPanelGroup& group);

    // Rebuilds the caption from the project; a failure keeps the text built so far.
    void updateText(const IKV_ProjectPtr& project);
    // The text itself, for the item and its tests.
    static std::string connectionText(const IKV_ProjectPtr& project);

    struct ECConnectors {
        IKV_ElectronicComponentPtr component;
        std::vector<IKV_ConnectorPtr> connectors;
    };
    struct ConnectedConnectors {
        std::vector<IKV_ConnectorPtr> connectors;
    };

private:
    static std::string connectionLine(const ECConnectors& record, const ConnectedConnectors& bus);
};

// A link to a command a component module offers.
class CommandDescriptorItem : public CXTPTaskPanelGroupItem {
public:
    CommandDescriptorItem(CXTPTaskPanelGroup& group, const ztk::auto_ptr<FrameCommon::CommandDescriptor>& descriptor,
                          UINT id);
    const ztk::auto_ptr<FrameCommon::CommandDescriptor>& getDescriptor() const { return descriptor; }

private:
    ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor;
};

// A link to a recently opened document.
class FileItem : public CXTPTaskPanelGroupItem {
public:
    FileItem(CXTPTaskPanelGroup& group, const ztk::string& path, HICON icon, UINT id);
    const ztk::string& getPath() const { return path; }

private:
    ztk::string path;
};
