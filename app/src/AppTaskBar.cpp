/*
 * Keeps a task panel in step with the shell project and turns clicks on it into actions. Events
 * enter at onEvent; one from another thread is parked, posted to the panel's window and enters
 * again through isMessageHandled on the panel's thread. Handling an event refreshes the connection
 * items and, depending on its type, the recent documents and the component groups. Clicks leave
 * through onItemNotify. Items are looked up by id, so the id ranges must stay apart, and the lists
 * that removeItemsFrom clears must be numbered without gaps.
 */
#include "AppTaskBar.h"

#include <afxwin.h>

#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "CommandIds.h"
#include "ComponentMark.h"
#include "ErrorTexts.h"
#include "ShellServices.h"
#include "Zfw/Interfaces.h"
#include "kcl/VariantArray.h"
#include "ztk/exception.h"

using ErrorTexts::check;

namespace {

// A shell event fired on another thread (a document's load adds to the recent documents on its
// worker), handed to the panel's thread: the panel's groups and items belong to its window's
// thread, which may be painting them. The message's LPARAM is an event this process handed and
// the panel has not taken yet; any other value is ignored.
class HandedEvents {
public:
    static UINT message()
    {
        static const UINT id = RegisterWindowMessageA("KavrelWorkspaceHandedEvent");
        return id;
    }
    bool post(HWND window, const ztk::auto_ptr<FrameCommon::Event>& event)
    {
        // PostMessage returns before the message is read, so it carries a heap copy of the pointer
        // that outlives this call.
        auto* handed = new ztk::auto_ptr<FrameCommon::Event>(event);
        // The lock is held across the post: the panel's thread may receive the message at once,
        // and take() then waits until the entry is settled.
        std::lock_guard<std::mutex> lock(m_lock);
        m_waiting.insert(handed);
        if (PostMessageA(window, message(), 0, reinterpret_cast<LPARAM>(handed)))
            return true;
        m_waiting.erase(handed);
        delete handed;
        return false;
    }
    // Null for a value that is no waiting event.
    ztk::auto_ptr<FrameCommon::Event> take(LPARAM value)
    {
        auto* handed = reinterpret_cast<ztk::auto_ptr<FrameCommon::Event>*>(value);
        std::lock_guard<std::mutex> lock(m_lock);
        // The address is looked up before it is read through, so a value outside the set gives
        // null, which onEvent ignores, and a second message with the same value finds the entry
        // gone.
        if (!m_waiting.erase(handed))
            return {};
        const ztk::auto_ptr<FrameCommon::Event> event = *handed;
        delete handed;
        return event;
    }

private:
    std::mutex m_lock;
    std::set<ztk::auto_ptr<FrameCommon::Event>*> m_waiting;
};

// Never destroyed: a worker may fire while the program ends.
HandedEvents& handedEvents()
{
    static HandedEvents* events = new HandedEvents;
    return *events;
}


// Exclusive end. Project commands start here, and removeItemsFrom walks upwards from their first
// id, so component ids must stay below it.
constexpr UINT kComponentIdLimit = TaskPanelIds::FirstProjectCommand;
constexpr int kItemIconSize = 16;
constexpr UINT kRecentDocumentIcon = 144;
const char* const kPcComponentUid = "{C66D18F6-1775-4a40-A0F3-21D76C565222}";

struct ShellCommand {
    UINT item;
    UINT icon;
    const char* caption;
    const char* tooltip;
};

// Each item needs a case in registeredCommand as well, or its click is reported as not handled.
constexpr ShellCommand kShellCommands[] = {
    {TaskPanelIds::ConnectionSettings, 141, "Connection Settings", "create new or attach to existing connection"},
    {TaskPanelIds::Connect, 138, "Connect", "Connect"},
    {TaskPanelIds::Disconnect, 137, "Disconnect", "Disconnect"},
    {TaskPanelIds::SaveSettings, 135, "Save Settings", "save current connection settings to file"},
    {TaskPanelIds::LoadSettings, 136, "Load Settings", "load connection from settings file"},
};

// The shell's ids are run-time values set during static initialisation, so they are read here on
// each click and cannot sit in the constexpr table. 0 means that the item has no command.
UINT registeredCommand(UINT item)
{
    switch (item) {
    case TaskPanelIds::ConnectionSettings: return ShellIds::MID_KV_CONNECTION_SETTINGS;
    case TaskPanelIds::Connect: return ShellIds::MID_KV_PROJECT_CONNECT;
    case TaskPanelIds::Disconnect: return ShellIds::MID_KV_PROJECT_DISCONNECT;
    case TaskPanelIds::SaveSettings: return ShellIds::MID_KV_PROJECT_SAVE_SETTINGS;
    case TaskPanelIds::LoadSettings: return ShellIds::MID_KV_PROJECT_LOAD_SETTINGS;
    default: return 0;
    }
}

void addShellCommand(CXTPTaskPanelGroup& group, UINT item)
{
    for (const ShellCommand& command : kShellCommands) {
        if (command.item != item)
            continue;
        auto* link = new CommandItem(group, TaskPanelIcons::load(command.icon, kItemIconSize), item);
        link->SetCaption(command.caption);
        link->SetTooltip(command.tooltip);
    }
}

void showCaughtError()
{
    AfxMessageBox(ErrorTexts::currentText("Unknown Error.").c_str(), MB_ICONWARNING);
}

bool isConnected(const IKV_ProjectPtr& project)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    check(project->IsConnected(&connected), project, IID_IKV_Project);
    return connected == VARIANT_TRUE;
}

// A missing target is an error, whereas a target of another kind or one without an object gives
// null, which the callers skip.
IKV_ElectronicComponentPtr eventComponent(const FrameCommon::Event& event)
{
    const ztk::auto_ptr<FrameCommon::EventTarget> target = event.getTarget();
    if (!target)
        throw std::runtime_error("The event has no target.");
    const auto* holder = dynamic_cast<const FrameCommon::EventTargetGIT*>(target.get());
    if (!holder)
        return {};
    const FrameCommon::UnknownPtr object = holder->getObject();
    return object ? IKV_ElectronicComponentPtr(object) : IKV_ElectronicComponentPtr();
}

std::vector<IKV_ElectronicComponentPtr> allComponents(const IKV_ProjectPtr& project)
{
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> filter(kcl::detail::NewVariantArray(0).release());
    SAFEARRAY* raw = nullptr;
    check(project->FindElectronicComponents(filter.get(), &raw), project, IID_IKV_Project);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> found(raw);
    std::vector<IKV_ElectronicComponentPtr> components;
    const kcl::detail::VariantArrayReader reader(found.get());
    for (long i = 0; i < reader.count(); ++i) {
        const _variant_t element(reader.at(i));
        components.emplace_back(element);
    }
    return components;
}

// Decides by the UID property. A component without one is no PC component, while a missing
// properties interface is raised as an error.
bool isPcComponent(const IKV_ElectronicComponentPtr& component)
{
    const IKV_PropertiesPtr properties(component);
    if (!properties)
        _com_issue_error(E_POINTER);
    VARIANT_BOOL has = VARIANT_FALSE;
    const _bstr_t uid("UID");
    check(properties->HasProperty(uid, &has), properties, IID_IKV_Properties);
    if (has != VARIANT_TRUE)
        return false;
    BSTR value = nullptr;
    check(properties->GetProperty(uid, &value), properties, IID_IKV_Properties);
    // The false hands the BSTR over without a copy, so text frees it.
    const _bstr_t text(value, false);
    // An empty _bstr_t may convert to a null pointer, which std::string must not be given. The
    // comparison is exact, including the case of the hex digits.
    return std::string(text.length() ? static_cast<const char*>(text) : "") == kPcComponentUid;
}

} // namespace

AppTaskBar::AppTaskBar() : panel(std::make_unique<KavrelCtrls::TaskPanel>(this)), runningId(TaskPanelIds::FirstComponent)
{
}

AppTaskBar::~AppTaskBar()
{
    try {
        // The panel was given this bar as its notify target, so it goes while the bar's other
        // members are still alive.
        panel.reset();
    } catch (...) {
    }
}

BOOL AppTaskBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (panel->GetSafeHwnd() && panel->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return BaseControlBar::OnCmdMsg(id, code, extra, handlerInfo);
}

// -1 makes the window creation fail. Exceptions are shown and turned into that value, so that none
// leaves through the window procedure.
int AppTaskBar::onCreate(LPCREATESTRUCT createStruct)
{
    try {
        if (BaseControlBar::onCreate(createStruct) == -1)
            return -1;
        if (!panel->Create(kPanelStyle, getInsideRect(), getControlBar(), kPanelId))
            throw std::runtime_error("The workspace panel could not be created.");
        createFixedGroups();
        return 0;
    } catch (...) {
        showCaughtError();
        return -1;
    }
}

void AppTaskBar::createFixedGroups()
{
    panel->SetLockRedraw(TRUE);
    if (HICON icon = TaskPanelIcons::load(TaskPanelIds::ApplicationIcon, 32))
        panel->GetImageManager()->SetIcon(icon, TaskPanelIds::ApplicationIcon, CSize(32, 32), xtpImageNormal);
    new ConnectionGroup(*panel);
    CXTPTaskPanelItems& groups = *panel->GetGroups();
    const CXTPTaskPanelGroup* connection = panel->FindGroup(TaskPanelIds::ConnectionGroup);
    // Recent Documents goes right below Connection: with Connection at index 0 it gets 1.
    // Component groups are later inserted at that same place and push it down, so it stays last.
    new FileGroup(*panel, connection ? groups.GetIndex(connection) + 1 : groups.GetCount());
    panel->SetLockRedraw(FALSE);
    panel->Reposition(FALSE);
    panel->Redraw();
}

bool AppTaskBar::onSize(UINT type, int cx, int cy)
{
    BaseControlBar::onSize(type, cx, cy);
    if (panel->GetSafeHwnd()) {
        const CRect inside = getInsideRect();
        panel->MoveWindow(inside);
        panel->Invalidate();
    }
    return true;
}

bool AppTaskBar::isMessageHandled(UINT message, WPARAM, LPARAM lParam, LRESULT*)
{
    if (message == HandedEvents::message()) {
        onEvent(handedEvents().take(lParam));
        return true;
    }
    return message == WM_CONTEXTMENU;
}

// Tells three kinds of item apart by type and returns true once the click is dealt with, which
// includes a failure already shown to the user.
bool AppTaskBar::onItemNotify(UINT code, CXTPTaskPanelItem* item)
{
    if (code != XTP_TPN_CLICK || !item)
        return false;
    try {
        if (auto* command = dynamic_cast<CommandItem*>(item)) {
            const UINT id = command->GetID();
            if (id < TaskPanelIds::ConnectionSettings || id > TaskPanelIds::LoadSettings)
                return false;
            const UINT registered = registeredCommand(id);
            if (registered == 0)
                return false;
            // SendMessage returns only after the command has run, and the command may change the
            // panel meanwhile, so item and command are not touched afterwards.
            if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
                main->SendMessage(WM_COMMAND, registered, 0);
            return true;
        }
        if (auto* descriptor = dynamic_cast<CommandDescriptorItem*>(item)) {
            const ztk::auto_ptr<FrameCommon::IProject> project = ShellServices::shellProject();
            if (!project)
                return false;
            project->executeCommand(descriptor->getDescriptor());
            return true;
        }
        if (auto* file = dynamic_cast<FileItem*>(item)) {
            const ztk::auto_ptr<Zcm::Interface> found =
                ShellServices::componentManager()->createInterface(Zfw::IDocManager::ID);
            auto* documents = dynamic_cast<Zfw::IDocManager*>(found.get());
            if (!documents)
                throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
            documents->openDocument(file->getPath().c_str(), false);
            return true;
        }
    } catch (...) {
        showCaughtError();
        return true;
    }
    return false;
}

void AppTaskBar::onEvent(const ztk::auto_ptr<FrameCommon::Event>& event)
{
    if (!event)
        return;
    const HWND window = panel ? panel->GetSafeHwnd() : nullptr;
    // Without a window there is no owning thread, and the event is handled where it was fired.
    if (window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        handedEvents().post(window, event);
        return;
    }
    try {
        handleEvent(*event);
    } catch (...) {
        showCaughtError();
    }
}

// The connection items are refreshed on every event, whatever its type; the two later steps choose
// by type.
void AppTaskBar::handleEvent(const FrameCommon::Event& event)
{
    updateConnectionGroup();
    updateRecentDocuments(event.getType());
    updateComponentGroups(event);
}

// Brings the group to one of two shapes. Without a core project only Connection Settings and Load
// Settings remain of the items handled here. With one, a group that starts empty and is connected
// ends as Disconnect, Connection Settings, Save Settings, Load Settings, the project's commands
// and last the connection info. Shell items already present are kept, not added twice.
void AppTaskBar::updateConnectionGroup()
{
    CXTPTaskPanelGroup* group = panel->FindGroup(TaskPanelIds::ConnectionGroup);
    if (!group)
        return;
    const ztk::auto_ptr<FrameCommon::IProject> project = ShellServices::shellProject();
    const IKV_ProjectPtr core = project ? project->getCoreProject() : IKV_ProjectPtr();
    // Emptied first, so that a state query that throws leaves no outdated value for
    // shownConnection().
    shownConnected.reset();
    if (core) {
        shownConnected = isConnected(core);
        group->SetCaption(*shownConnected ? "Connection (connected)" : "Connection (disconnected)");
    }
    auto find = [&](UINT id) { return panel->FindItem(id); };
    auto removeIfPresent = [&](UINT id) {
        if (CXTPTaskPanelGroupItem* item = find(id))
            item->Remove();
    };
    if (!find(TaskPanelIds::ConnectionSettings))
        addShellCommand(*group, TaskPanelIds::ConnectionSettings);
    if (!core) {
        removeItemsFrom(TaskPanelIds::FirstProjectCommand);
        for (UINT id : {TaskPanelIds::Connect, TaskPanelIds::Disconnect, TaskPanelIds::ConnectionInfo,
                        TaskPanelIds::SaveSettings})
            removeIfPresent(id);
        if (!find(TaskPanelIds::LoadSettings))
            addShellCommand(*group, TaskPanelIds::LoadSettings);
        return;
    }
    if (!find(TaskPanelIds::ConnectionInfo))
        new ConnectionInfoItem(*group);
    if (!find(TaskPanelIds::SaveSettings))
        addShellCommand(*group, TaskPanelIds::SaveSettings);
    if (!find(TaskPanelIds::LoadSettings))
        addShellCommand(*group, TaskPanelIds::LoadSettings);
    const bool connected = isConnected(core);
    const UINT kept = connected ? TaskPanelIds::Disconnect : TaskPanelIds::Connect;
    removeIfPresent(connected ? TaskPanelIds::Connect : TaskPanelIds::Disconnect);
    if (!find(kept))
        addShellCommand(*group, kept);
    group->GetItems()->Move(find(kept), 0);
    removeItemsFrom(TaskPanelIds::FirstProjectCommand);
    addProjectCommands(*group);
    CXTPTaskPanelItems& items = *group->GetItems();
    auto* info = dynamic_cast<ConnectionInfoItem*>(find(TaskPanelIds::ConnectionInfo));
    // New commands were appended behind the info item. With 7 items in the group it moves to index
    // 6.
    if (items.GetIndex(info) != items.GetCount() - 1)
        items.Move(info, items.GetCount() - 1);
    info->updateText(core);
}

void AppTaskBar::addProjectCommands(CXTPTaskPanelGroup& group)
{
    const ztk::auto_ptr<FrameCommon::IProject> project = ShellServices::shellProject();
    if (!project)
        return;
    FrameCommon::CommandDescriptors commands;
    project->getCommands(new FrameCommon::CommandTargetProject, commands);
    UINT id = TaskPanelIds::FirstProjectCommand;
    // The id advances only for a descriptor that is present: of three with the second null, the
    // two items get 20000 and 20001. A gap would stop removeItemsFrom early.
    for (const auto& descriptor : commands)
        if (descriptor)
            new CommandDescriptorItem(group, descriptor, id++);
}

// Removes items by counting up until an id is not found. With 30000 to 30002 in the panel, the
// search for 30003 ends it; items behind a gap would stay.
void AppTaskBar::removeItemsFrom(UINT firstId)
{
    for (UINT id = firstId; CXTPTaskPanelGroupItem* item = panel->FindItem(id); ++id)
        item->Remove();
}

void AppTaskBar::updateRecentDocuments(unsigned long type)
{
    if (type != FrameCommon::Event::ProjectLoaded && type != FrameCommon::Event::ProjectReleased &&
        type != FrameCommon::Event::RecentDocumentsChanged)
        return;
    CXTPTaskPanelGroup* group = panel->FindGroup(TaskPanelIds::FileGroup);
    if (!group)
        return;
    // The old items go before the project is asked for, so without a project the list ends up
    // empty.
    removeItemsFrom(TaskPanelIds::FirstRecentDocument);
    const ztk::auto_ptr<FrameCommon::IProject> project = ShellServices::shellProject();
    if (!project)
        return;
    std::vector<ztk::string> documents;
    project->getRecentDocuments(documents);
    UINT id = TaskPanelIds::FirstRecentDocument;
    for (const ztk::string& path : documents)
        new FileItem(*group, path, TaskPanelIcons::load(kRecentDocumentIcon, kItemIconSize), id++);
}

void AppTaskBar::updateComponentGroups(const FrameCommon::Event& event)
{
    if (!ShellServices::shellProject())
        return;
    switch (event.getType()) {
    case FrameCommon::Event::ProjectLoaded:
        // Cleared first, so that a project loaded again does not show its components twice.
        removeAllComponentGroups();
        addAllComponentGroups();
        break;
    case FrameCommon::Event::ProjectReleased:
        removeAllComponentGroups();
        break;
    case FrameCommon::Event::ProjectDisconnected:
    case FrameCommon::Event::ProjectConnected:
        refreshComponentCommands();
        break;
    case FrameCommon::Event::ComponentAdded:
        if (const IKV_ElectronicComponentPtr component = eventComponent(event))
            addComponentGroup(component);
        break;
    case FrameCommon::Event::ComponentRemoved:
        if (const IKV_ElectronicComponentPtr component = eventComponent(event))
            removeComponentGroup(component);
        break;
    default:
        break;
    }
}

void AppTaskBar::addAllComponentGroups()
{
    const IKV_ProjectPtr core = ShellServices::coreProject();
    if (!core)
        return;
    for (const IKV_ElectronicComponentPtr& component : allComponents(core))
        if (!isPcComponent(component))
            addComponentGroup(component);
}

void AppTaskBar::addComponentGroup(const IKV_ElectronicComponentPtr& component)
{
    if (!ShellServices::shellProject())
        return;
    CXTPTaskPanelItems& groups = *panel->GetGroups();
    const CXTPTaskPanelGroup* connection = panel->FindGroup(TaskPanelIds::ConnectionGroup);
    // Directly below Connection: with Connection at 0 a new group takes 1 and the earlier ones
    // move down, which puts the newest on top.
    const int position = connection ? groups.GetIndex(connection) + 1 : 0;
    // Paired with unmark() in both removal methods.
    ComponentMark::mark(component);
    const ztk::auto_ptr<FrameCommon::CommandTargetGIT> target(new FrameCommon::CommandTargetGIT(component));
    auto* group = new ECGroup(*panel, position, nextComponentId(), target);
    // The vector holds plain pointers to groups the panel shows, so an entry must leave it
    // whenever its group is removed from the panel.
    componentGroups.push_back(group);
    addComponentCommands(*group, target);
}

void AppTaskBar::addComponentCommands(ECGroup& group, const ztk::auto_ptr<FrameCommon::CommandTargetGIT>& target)
{
    FrameCommon::CommandDescriptors commands;
    ShellServices::shellProject()->getCommands(target, commands);
    // Each item is created before the next id is sought, because nextComponentId recognises a
    // taken id only by finding it in the panel.
    for (const auto& descriptor : commands)
        if (descriptor)
            new CommandDescriptorItem(group, descriptor, nextComponentId());
}

void AppTaskBar::removeComponentGroup(const IKV_ElectronicComponentPtr& component)
{
    for (auto group = componentGroups.begin(); group != componentGroups.end(); ++group) {
        if (!isSameComponent((*group)->getTarget()->getComponent(), component))
            continue;
        ComponentMark::unmark(component);
        // Copied out because erase() invalidates the iterator, and the panel still needs the
        // pointer.
        ECGroup* found = *group;
        componentGroups.erase(group);
        panel->GetGroups()->Remove(found);
        return;
    }
}

void AppTaskBar::removeAllComponentGroups()
{
    // A failing unmark must not keep the other groups in the panel: the first error is held, the
    // groups are removed, and only then is it thrown on.
    std::exception_ptr first;
    for (ECGroup* group : componentGroups) {
        // The mark goes with the group, so that the server keeps no ids of processes that no
        // longer show the component.
        try {
            if (const IKV_ElectronicComponentPtr component = group->getTarget()->getComponent())
                ComponentMark::unmark(component);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
        if (CXTPTaskPanelGroup* shown = panel->FindGroup(group->GetID()))
            panel->GetGroups()->Remove(shown);
    }
    componentGroups.clear();
    runningId = TaskPanelIds::FirstComponent;
    if (first)
        std::rethrow_exception(first);
}

void AppTaskBar::refreshComponentCommands()
{
    for (ECGroup* group : componentGroups) {
        const IKV_ElectronicComponentPtr component = group->getTarget()->getComponent();
        group->GetItems()->Clear(TRUE);
        // The group keeps its id, place and target; only its items are new, and they take the next
        // free ids.
        addComponentCommands(*group, new FrameCommon::CommandTargetGIT(component));
    }
}

// Hands out ids in rising order and wraps at the end: with runningId at 19999 and that id free,
// the call returns 19999, and the next one starts again at 10000, passing over ids a group or an
// item still holds. The loop makes 10000 tries, one for each id of the range, so it ends with an
// error instead of running forever when all are taken.
UINT AppTaskBar::nextComponentId()
{
    for (UINT tried = TaskPanelIds::FirstComponent; tried < kComponentIdLimit; ++tried) {
        if (runningId >= kComponentIdLimit)
            runningId = TaskPanelIds::FirstComponent;
        const UINT id = runningId++;
        if (!panel->FindGroup(id) && !panel->FindItem(id))
            return id;
    }
    throw std::runtime_error("The workspace panel has no free id for another command.");
}
