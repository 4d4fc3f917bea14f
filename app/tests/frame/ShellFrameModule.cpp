// The main frame of the program's window tests, standing in for the MDI shell component: a kit
// frame serving the main window (53) and the bar manager (565), with a "&View" popup of its own
// as the MDI shell has. It builds a plain menu from the components' lists, routes every command
// to each component's menu handler before the application, docks bars through
// ControlBar::initialize and tells the components once its docking is set up (0x00210045).
// Closing it asks every component, then shuts them down, both in reverse load order.
//
// What the tests look for goes, one line each, to the file that KV_APPKAVREL_TEST_LOG names:
// "menu <popup>|<caption>|<id>", "toolbar <name>|<id>", "notify <code>", "event <type>",
// "addBar <id> <name> dock <side> share <share> height <height>", "queryClose <name> <answer>",
// "shutdown <name> <answer>", "destroyed", "openDocument <path> <addToProject>" (it serves a
// recording document manager, 1397). A copy named "badinit..." refuses to initialise. It serves
// the MDI shell's worksheet interface (0xA00015) too: each worksheet opens in a top-level frame
// window of its own (WorksheetShell.cpp).
// WM_COPYDATA texts sent to the frame: "panel" logs the workspace task panel ("panel begin",
// "group <id>|<caption>|<tooltip>", "item <id>|<caption>|<tooltip>|<x>,<y>" with the item's
// centre in the panel's client area and line breaks as "\n", "panel end"); "menus" builds the
// menus again (their "menu" lines, then "menus rebuilt").
#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FrameCommon/Event.h"
#include "Zcm/Component.h"
#include "Zcm/Exception.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Document.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Project.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/IAppWnd.h"
#include "Zfw/Mfc/Interfaces.h"
#include "stingray.h"
#include "taskpanel.h"

#include "WorksheetShell.h"

namespace {

const char* const kFrameTitle = "Kavrel test shell";
// createMainFrame sends this code once the frame can take bars, and Recipient answers true to no
// other code.
constexpr unsigned long kNotifyDocked = 0x00210045;

// CreateComponentInstance sets this before it hands out the factory. interfaceOf, createMainFrame
// and OnClose all go through it, so none of them may run earlier.
ztk::auto_ptr<Zcm::CompMgrImp> g_manager;

// Finds the module by the address of this very function, so a copy of the library gets its own
// file name and not that of the program that loaded it. The name ends at the first dot: a path
// ending in "\badinit2.dll" gives "badinit2".
std::string moduleName()
{
    HMODULE self = nullptr;
    // With the unchanged reference count there is no FreeLibrary to pair with this call.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&moduleName), &self);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(self, path, MAX_PATH);
    std::string name(path);
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // kept.
    name = name.substr(name.find_last_of('\\') + 1);
    return name.substr(0, name.find('.'));
}

const std::string& ownName()
{
    // Worked out once and kept for the life of the module, so Info::getName can hand out its
    // c_str().
    static const std::string name = moduleName();
    return name;
}

// Opens, appends and closes for each line, so a line is in the file as soon as the call returns
// and a test can read the log while the program runs. Without the variable, or with an empty one,
// nothing is written.
void log(const std::string& line)
{
    const char* path = std::getenv("KV_APPKAVREL_TEST_LOG");
    if (!path || !*path)
        return;
    if (std::FILE* stream = std::fopen(path, "a")) {
        std::fprintf(stream, "%s\n", line.c_str());
        std::fclose(stream);
    }
}

// Always eight upper-case digits at least, without a prefix: 0x00210045 gives "00210045".
std::string hex(unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", value);
    return text;
}

// Asks the component's factory for the interface by its ID. A component that does not offer it
// gives a null pointer, which the callers test for and skip.
template <class Interface>
ztk::auto_ptr<Interface> interfaceOf(unsigned long index)
{
    const ztk::auto_ptr<Zcm::Interface> found = g_manager->getClassFactory(index)->createInterface(Interface::ID);
    return dynamic_cast<Interface*>(found.get());
}

// The handlers in load order, asked from the factories afresh on each call. ShellFrame::OnCmdMsg
// calls this for every command, so a component must not count on getting the same handler object
// twice.
std::vector<ztk::auto_ptr<Zfw::Mfc::IMenuHandler>> menuHandlers()
{
    std::vector<ztk::auto_ptr<Zfw::Mfc::IMenuHandler>> handlers;
    for (unsigned long i = 0; i < g_manager->getComponentsNumber(); ++i)
        if (const auto handler = interfaceOf<Zfw::Mfc::IMenuHandler>(i))
            handlers.push_back(handler);
    return handlers;
}

// The popups of all components by order, each caption once, with the entries of all
// components under it by order.
HMENU buildMenu()
{
    using Zfw::Mfc::MenuItem;
    const auto handlers = menuHandlers();
    std::vector<std::pair<unsigned long, std::string>> popups;
    for (const auto& handler : handlers) {
        for (unsigned long i = 0; i < handler->getMenuButtonNumber(); ++i) {
            const ztk::auto_ptr<MenuItem> item = handler->getMenuButton(i);
            // The cast gives null for an empty pointer and for any item that is not a popup, and
            // both are passed over.
            auto* popup = dynamic_cast<MenuItem::ButtonPopUp*>(item.get());
            // The first component to offer a caption also sets its place: if a later one offers
            // "&View" with another priority, that priority is ignored.
            const bool known = popup && std::any_of(popups.begin(), popups.end(),
                                                    [&](const auto& p) { return p.second == popup->getTitle(); });
            if (popup && !known)
                popups.emplace_back(popup->getPriority(), popup->getTitle());
        }
    }
    // A stable sort, so popups of equal priority stay in load order.
    std::stable_sort(popups.begin(), popups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    HMENU menu = CreateMenu();
    for (const auto& [order, title] : popups) {
        // One list goes through all handlers in turn, each putting in its entries for this
        // caption. The sort below then mixes the entries of different components by priority.
        Zfw::Mfc::MenuItemList items;
        for (const auto& handler : handlers)
            handler->getMenuItemList(items, title);
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a->getPriority() < b->getPriority(); });
        HMENU popup = CreatePopupMenu();
        for (const auto& item : items) {
            // Buttons are told by their class and separators by their type. An entry that is
            // neither gets no place in the menu and no log line.
            if (auto* button = dynamic_cast<MenuItem::Button*>(item.get())) {
                AppendMenuA(popup, MF_STRING, button->getMessID(), button->getTitle().c_str());
                log("menu " + title + "|" + button->getTitle() + "|" + std::to_string(button->getMessID()));
            } else if (item->getType() == MenuItem::separator) {
                AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            }
        }
        // From here the popup belongs to the menu, so destroying the menu, as OnRebuildMenus does,
        // destroys its popups too.
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title.c_str());
    }
    // Tool bars are only written to the log, one line for each item; no tool bar window is made
    // from them.
    for (const auto& handler : handlers) {
        Zfw::Mfc::ToolBarList toolBars;
        handler->getToolBarList(toolBars);
        for (const auto& toolBar : toolBars)
            for (auto item = toolBar->getItemsBegin(); item != toolBar->getItemsEnd(); ++item)
                log("toolbar " + toolBar->getName() + "|" + std::to_string((*item)->getMessageID()));
    }
    return menu;
}

// Turns a bar's default side into the id of MFC's dock bar. Values other than 1, 2 and 4 end up at
// the bottom.
UINT dockBarFor(UINT side)
{
    switch (side) {
    case 1: return AFX_IDW_DOCKBAR_LEFT;
    case 2: return AFX_IDW_DOCKBAR_TOP;
    case 4: return AFX_IDW_DOCKBAR_RIGHT;
    default: return AFX_IDW_DOCKBAR_BOTTOM;
    }
}

// Keeps a caption or tooltip of several lines on one log line. Only the line feed is replaced;
// other characters, a "|" among them, go through as they are.
std::string escaped(const CString& text)
{
    std::string out;
    for (const char c : std::string(static_cast<LPCSTR>(text)))
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Callback of EnumChildWindows, which walks nested children too. Returning FALSE ends the walk at
// the first window with control id 1234, and its handle goes out through the parameter.
BOOL CALLBACK findPanel(HWND window, LPARAM found)
{
    if (::GetDlgCtrlID(window) != 1234)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void logPanel(HWND frame)
{
    HWND window = nullptr;
    ::EnumChildWindows(frame, findPanel, reinterpret_cast<LPARAM>(&window));
    // Only a window that already has a lasting MFC object gives a pointer here. With no such
    // window, or one of another class, the log gets just the begin and end lines.
    auto* panel = dynamic_cast<CXTPTaskPanel*>(CWnd::FromHandlePermanent(window));
    log("panel begin");
    if (panel) {
        // The layout is brought up to date first, because the item centres below are taken from
        // it.
        panel->Reposition(FALSE);
        CXTPTaskPanelItems* groups = panel->GetGroups();
        for (int g = 0; g < groups->GetCount(); ++g) {
            auto* group = static_cast<CXTPTaskPanelGroup*>(groups->GetAt(g));
            log("group " + std::to_string(group->GetID()) + "|" + escaped(group->GetCaption()) + "|" +
                escaped(group->GetTooltip()));
            CXTPTaskPanelItems* items = group->GetItems();
            for (int i = 0; i < items->GetCount(); ++i) {
                CXTPTaskPanelItem* item = items->GetAt(i);
                const CRect place = panel->GetClientItemRect(item);
                log("item " + std::to_string(item->GetID()) + "|" + escaped(item->GetCaption()) + "|" +
                    escaped(item->GetTooltip()) + "|" + std::to_string(place.CenterPoint().x) + "," +
                    std::to_string(place.CenterPoint().y));
            }
        }
    }
    log("panel end");
}

constexpr UINT kRebuildMenus = WM_APP + 0x109;

// The frame window itself. Its menu comes from buildMenu, its bars from BarManager, and its
// commands go to the components first.
class ShellFrame : public SECFrameWnd {
public:
    // The added bars by their id. The reference held here keeps a bar while it is docked, and
    // OnClose lets all of them go before the window is destroyed.
    std::map<unsigned long, ztk::auto_ptr<Zfw::Mfc::ControlBar>> bars;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        // Load order decides: the first handler that returns true ends the search. MFC sends its
        // requests to update menu items the same way, so components also decide what is enabled.
        for (const auto& handler : menuHandlers())
            if (handler->onCmdMsg(id, code, extra, handlerInfo))
                return TRUE;
        return SECFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    }

protected:
    afx_msg LRESULT OnCopyData(WPARAM, LPARAM parameter)
    {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(parameter);
        // The length comes from the sender and no terminator is looked for. A sender that counts
        // the closing zero sends six bytes for "panel", and the comparison below fails.
        const std::string text(static_cast<const char*>(data->lpData), data->cbData);
        if (text == "panel")
            logPanel(m_hWnd);
        if (text == "menus")
            PostMessage(kRebuildMenus);  // not inside the sender's call: the menus may call out
        // Unknown texts get TRUE as well. For "menus" the answer comes before the work is done, so
        // a sender has to wait for the "menus rebuilt" line.
        return TRUE;
    }
    // The menus built again from the components' lists, as the MDI shell does when a worksheet
    // changes; the old menu goes.
    afx_msg LRESULT OnRebuildMenus(WPARAM, LPARAM)
    {
        // SetMenu does not destroy the menu it replaces, so the old one is kept here and destroyed
        // once the window has the new one.
        CMenu* old = GetMenu();
        SetMenu(CMenu::FromHandle(buildMenu()));
        if (old)
            old->DestroyMenu();
        log("menus rebuilt");
        return 0;
    }
    // Two passes, so that no component is shut down before all have agreed to close. A refusal in
    // either pass ends the handler and the window stays.
    afx_msg void OnClose()
    {
        const unsigned long count = g_manager->getComponentsNumber();
        // Counts down without going below zero in an unsigned type: a count of 3 visits 2, 1 and
        // 0, and a count of 0 visits nothing.
        for (unsigned long i = count; i-- > 0;) {
            const auto info = interfaceOf<Zcm::IComponentInfo>(i);
            if (!info)
                continue;
            const bool answer = info->queryClose();
            log(std::string("queryClose ") + info->getName() + " " + (answer ? "1" : "0"));
            if (!answer)
                return;
        }
        for (unsigned long i = count; i-- > 0;) {
            const auto info = interfaceOf<Zcm::IComponentInfo>(i);
            if (!info)
                continue;
            const bool answer = info->shutdown();
            log(std::string("shutdown ") + info->getName() + " " + (answer ? "1" : "0"));
            if (!answer)
                return;
        }
        bars.clear();
        DestroyWindow();
    }
    afx_msg void OnDestroy()
    {
        SECFrameWnd::OnDestroy();
        log("destroyed");
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ShellFrame, SECFrameWnd)
    ON_MESSAGE(WM_COPYDATA, OnCopyData)
    ON_MESSAGE(kRebuildMenus, OnRebuildMenus)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

ShellFrame* g_frame = nullptr;

class AppWnd : public Zfw::Mfc::IAppWnd {
public:
    // Makes the frame once; later calls return the same one without building menus or notifying
    // again. Null means that the window could not be created.
    CWnd* createMainFrame(ZMsg::Manager*) override
    {
        if (g_frame)
            return g_frame;
        auto* frame = new ShellFrame;
        if (!frame->Create(nullptr, kFrameTitle, WS_OVERLAPPEDWINDOW, CRect(20, 20, 740, 540))) {
            delete frame;
            return nullptr;
        }
        // Set before the menus are built and the components are notified, because Factory offers
        // the bar manager only while this is set.
        g_frame = frame;
        frame->SetMenu(CMenu::FromHandle(buildMenu()));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        // Comes last: a component may add its bars from inside this call, and addBar needs both
        // g_frame and the docking enabled above.
        g_manager->notify(kNotifyDocked, nullptr);
        return frame;
    }
    void refreshStatusBarItems() override {}
    void refreshToolBarLayout() override {}
    // Needs a frame, so createMainFrame must have succeeded before.
    void showMainFrame(int showCommand) override
    {
        g_frame->ShowWindow(showCommand);
        g_frame->RecalcLayout();
    }
};

// Holds nothing itself: the bars live in g_frame, so every BarManager the factory makes works on
// the same set.
class BarManager : public Zfw::Mfc::IBarManager {
public:
    bool addBar(const ztk::auto_ptr<Zfw::Mfc::ControlBar>& bar, float widthShare, long height) override
    {
        char share[16];
        std::snprintf(share, sizeof share, "%.2f", widthShare);
        log("addBar " + hex(bar->getID()) + " " + bar->getName() + " dock " + std::to_string(bar->getDefaultDock()) +
            " share " + share + " height " + std::to_string(height));
        // Looked up before the assignment, which would itself create the entry. A bar whose id is
        // already there replaces the stored one and is docked, and the answer is false.
        const bool known = g_frame->bars.count(bar->getID()) != 0;
        g_frame->bars[bar->getID()] = bar;
        // The order matters: initialize gets the frame as parent first, then the bar is allowed to
        // dock, and only then is it docked.
        bar->initialize(g_frame);
        bar->getBar()->enableDocking(CBRS_ALIGN_ANY);
        g_frame->DockControlBarEx(bar->getBar()->getControlBar(), dockBarFor(bar->getDefaultDock()), 0, 0, widthShare,
                                  height);
        g_frame->RecalcLayout();
        return !known;
    }
    // Drops the frame's reference to the bar; false when the id is not there.
    bool removeBar(unsigned long id) override { return g_frame->bars.erase(id) != 0; }
    ztk::auto_ptr<Zfw::Mfc::ControlBar> getBar(unsigned long id) override
    {
        const auto found = g_frame->bars.find(id);
        return found == g_frame->bars.end() ? ztk::auto_ptr<Zfw::Mfc::ControlBar>() : found->second;
    }
};

// The frame's own share of the menu, as the MDI shell's: the "&View" popup.
class FrameMenu : public Zfw::Mfc::IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override { return 1; }
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override
    {
        // The priority 2000 places "&View" among the popups of the components. This handler puts
        // no entries under it, so what it shows comes from the other components' lists.
        return index == 0 ? new Zfw::Mfc::MenuItem::ButtonPopUp(ztk::string("&View"), 2000) : nullptr;
    }
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    // False lets the command go on to the next handler.
    bool onCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) override { return false; }
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) override {}
    void getToolBarList(Zfw::Mfc::ToolBarList&) override {}
};

// Records the documents it is asked to open.
class DocManager : public Zfw::IDocManager {
public:
    bool createProject(const char*, const char*, const char*) override { return false; }
    bool openProject(const char*) override { return false; }
    void addNewToProject() override {}
    bool addFilesToProject(const char*) override { return false; }
    bool addFileToProject(const char*) override { return false; }
    bool closeProject() override { return false; }
    bool createDocument(const char*, bool) override { return false; }
    ztk::auto_ptr<Zfw::Document> newDocument() override { return {}; }
    // Answers true so that the caller takes the document as opened, though only the log line is
    // made. A null path is logged as "(null)".
    bool openDocument(const char* path, bool addToProject) override
    {
        log(std::string("openDocument ") + (path ? path : "(null)") + " " + (addToProject ? "1" : "0"));
        return true;
    }
    ztk::auto_ptr<Zfw::Document> getActiveDocument() override { return {}; }
    ztk::auto_ptr<Zfw::Project> getProject() override { return {}; }
    void saveAll(bool) override {}
};

class Info : public Zcm::IComponentInfo {
public:
    const char* getName() override { return ownName().c_str(); }
    const char* getDescription() override { return "test main frame"; }
    Zcm::Version getVersion() override { return Zcm::Version(1, 0, 0, 0); }
    unsigned long getId() override { return 0x7E570053; }
    unsigned long getModuleValue() override { return 0; }
    // Only a name that starts with "badinit" fails: "badinit2" gives position 0 and so false,
    // while any other name gives npos and so true.
    bool initialize() override { return ownName().rfind("badinit", 0) != 0; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }
};

class Recipient : public Zcm::INotifyRecipient {
public:
    bool notify(unsigned long code, const char*) override
    {
        log("notify " + hex(code));
        return code == kNotifyDocked;
    }
};

class EventLog : public FrameCommon::IEventHandler {
public:
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override { log("event " + std::to_string(event->getType())); }
};

// Makes a new object for each request. What has to outlast a request is kept in g_manager and
// g_frame.
class Factory : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        switch (id) {
        case Zcm::IComponentInfo::ID:
            return new Info;
        case Zcm::INotifyRecipient::ID:
            return new Recipient;
        case Zfw::Mfc::IAppWnd::ID:
            return new AppWnd;
        case Zfw::Mfc::IMenuHandler::ID:
            return new FrameMenu;
        case Zfw::Mfc::IBarManager::ID:
            // Before createMainFrame has made the frame there is nothing to dock to, so a
            // component that asks too early gets null.
            return g_frame ? new BarManager : nullptr;
        case FrameCommon::IEventHandler::ID:
            return new EventLog;
        case Zfw::IDocManager::ID:
            return new DocManager;
        case Mdx::IMdiShell::ID:
            return testframe::newWorksheetShell();
        default:
            return nullptr;
        }
    }
};

} // namespace

// The module's entry point. The manager is stored first, since the objects the factory makes look
// up the other components through it.
ztk::auto_ptr<Zcm::ClassFactory> CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    g_manager = componentManager;
    return new Factory;
}
