// The main-frame program's side of the test modules: module "a" opens and probes worksheets,
// menus and texts of the real shell; module "b" docks three control bars while the frame is
// made and reports their visibility. Every broadcast that reaches a module is logged.
#include <afxwin.h>

#include <afxext.h>

#include <cstdio>
#include <map>
#include <string>

#include "Mdx/IMdiShell.h"
#include "ShellTestInterfaces.h"
#include "TestModule.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/IAppWnd.h"
#include "Zfw/Mfc/Interfaces.h"
#include "Zfw/Msg.h"
#include "Zfw/Stingray/CustomToolBar.h"

namespace MdiShellTest {

namespace {

// Probe commands and broadcasts become calls on the shell's interfaces and windows, and the
// answers go to the log as short lines of numbers and texts. The module's name decides the role:
// runProbe leads to runProbeA or runProbeB, and onNotify lets only module b add its bars. Both
// sides reach the shell through shellInterface, which asks the component manager. The sheets map
// is filled by openSheets and the bars map by addBars, so the probes that work on those sheets or
// bars must come after them. Commands runProbeA does not know go on to runPeripheryProbe.
constexpr unsigned long NOTIFY_CREATE_CONTROL_BARS = 0x00210045;
constexpr UINT kNoTextCommand = 0x7F55;
constexpr UINT kSheetCommand = 0x7260;

const unsigned int viewWorkbook = Zfw::Msg::requestWindowMessage("MID_VIEW_WORKBOOK");

bool isModuleA()
{
    return std::string(moduleName()) == "a";
}

// Asks the component manager for an object by the interface's ID and casts it to that interface.
// The result is null when there is no manager or the object does not offer the interface.
template <class I>
ztk::auto_ptr<I> shellInterface()
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = moduleManager();
    const ztk::auto_ptr<Zcm::Interface> found = manager ? manager->createInterface(I::ID) : nullptr;
    // found still holds the object while the returned pointer is made from it, so the object is
    // not released in between.
    return dynamic_cast<I*>(found.get());
}


// Eight upper-case digits with leading zeros: 0x210045 becomes "00210045".
std::string hex(unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", value);
    return text;
}

// Module a -----------------------------------------------------------------------------------

// A worksheet that paints its frame's client in its colour with its name.
class PaintedSheet : public Zfw::Mfc::Worksheet {
public:
    PaintedSheet(std::string name, COLORREF colour) : name(std::move(name)), colour(colour) {}

    void updateTitles() override { setTitle(name.c_str()); }
    // The shell relays these while the sheet is active.
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName) override
    {
        // The comparison is exact, so "&window" in lower case gets no entry from the sheet.
        if (std::string(popupName) == "&Window")
            list.push_back(new Zfw::Mfc::MenuItem::Button(kSheetCommand, name.c_str(), 50));
    }
    bool onEraseBkgnd(CDC* dc) override
    {
        CRect rect;
        ::GetClientRect(getFrame()->m_hWnd, &rect);
        // The fill comes first because it covers the whole client. The transparent mode set after
        // it keeps the text from drawing a background box of its own.
        dc->FillSolidRect(&rect, colour);
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        ::DrawTextA(dc->m_hDC, name.c_str(), -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        return true;
    }

    std::string name;
    COLORREF colour;
};

// Keyed by sheet number, 1 and 2. Indexing a number that is not there adds a null entry, which
// runProbeA tests for before it takes the frame of sheet 1.
std::map<int, ztk::auto_ptr<PaintedSheet>> sheets;

void openSheets()
{
    const ztk::auto_ptr<Mdx::IMdiShell> shell = shellInterface<Mdx::IMdiShell>();
    const COLORREF colours[] = {RGB(0xF0, 0xD0, 0xA0), RGB(0xA0, 0xD0, 0xF0)};
    for (int number = 1; number <= 2; ++number) {
        // Numbers start at 1 and the colour array at 0, so sheet 2 takes colours[1]. The map holds
        // the sheet before the shell gets its raw pointer.
        sheets[number] = new PaintedSheet("Sheet " + std::to_string(number), colours[number - 1]);
        logLine("open " + std::to_string(number) + " " + std::to_string(shell->openWorksheet(sheets[number].get(), 0)));
    }
    // Kinds 1 and 9 are tried with a throwaway sheet that does not enter the map. A line "open
    // kind 9 0 1" means that the shell refused the sheet and left it without a proxy.
    for (unsigned long kind : {1ul, 9ul}) {
        const ztk::auto_ptr<PaintedSheet> other(new PaintedSheet("Other", RGB(0, 0, 0)));
        const bool opened = shell->openWorksheet(other.get(), kind);
        logLine("open kind " + std::to_string(kind) + " " + std::to_string(opened) + " " +
                std::to_string(other->getProxy() == nullptr));
        if (opened)
            other->getFrame()->DestroyWindow();  // off the screenshots
    }
}

void logActiveSheet()
{
    const ztk::auto_ptr<Mdx::IMdiShell> shell = shellInterface<Mdx::IMdiShell>();
    // The cast fails for a worksheet of another class as well as for null, so "none" means that no
    // PaintedSheet is active.
    auto* active = dynamic_cast<PaintedSheet*>(shell->getActiveWorksheet());
    logLine("active " + (active ? active->name : std::string("none")));
}

// Finds the handler by the component's name, not by interface ID alone as shellInterface does,
// because other components can offer a menu handler too. It walks the class factories, asks each
// for its component info and takes the menu handler from the one called "MdiShell".
ztk::auto_ptr<Zfw::Mfc::IMenuHandler> shellMenuHandler()
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = moduleManager();
    for (unsigned long index = 0; index < manager->getComponentsNumber(); ++index) {
        const ztk::auto_ptr<Zcm::ClassFactory> factory = manager->getClassFactory(index);
        const ztk::auto_ptr<Zcm::Interface> info = factory->createInterface(Zcm::IComponentInfo::ID);
        auto* component = dynamic_cast<Zcm::IComponentInfo*>(info.get());
        // A factory that gives no component info is passed over.
        if (component && std::string(component->getName()) == "MdiShell")
            return dynamic_cast<Zfw::Mfc::IMenuHandler*>(factory->createInterface(Zfw::Mfc::IMenuHandler::ID).get());
    }
    return nullptr;
}

// "-order" for a separator, "id:order" for a command.
std::string describe(const Zfw::Mfc::MenuItemList& entries)
{
    std::string text;
    for (const auto& entry : entries) {
        if (!text.empty())
            text += " ";
        // An entry that is not a Button is written as a separator. The sheet's own entry, command
        // 0x7260 with order 50, would read "29280:50".
        if (auto* button = dynamic_cast<Zfw::Mfc::MenuItem::Button*>(entry.get()))
            text += std::to_string(button->getMessID()) + ":" + std::to_string(entry->getPriority());
        else
            text += "-" + std::to_string(entry->getPriority());
    }
    return text;
}

void logFileMenu()
{
    Zfw::Mfc::MenuItemList entries;
    shellMenuHandler()->getMenuItemList(entries, "&File");
    logLine("file " + describe(entries));
}

void logMenuHandler()
{
    const ztk::auto_ptr<Zfw::Mfc::IMenuHandler> handler = shellMenuHandler();
    Zfw::Mfc::MenuItemList lowerWindow, window, edit;
    // The same popup is asked for in both spellings, so the log shows whether the shell's lookup
    // heeds upper and lower case.
    handler->getMenuItemList(lowerWindow, "&window");
    handler->getMenuItemList(window, "&Window");
    handler->getMenuItemList(edit, "&Edit");
    Zfw::Mfc::ToolBarList toolBars;
    handler->getToolBarList(toolBars);
    std::string popups;
    for (unsigned long index = 0; index < handler->getMenuButtonNumber(); ++index) {
        const auto popup = handler->getMenuButton(index);
        // A popup button of another class has no title to read and is logged as "?", still with
        // its order.
        auto* text = dynamic_cast<Zfw::Mfc::MenuItem::ButtonText*>(popup.get());
        popups += " " + std::string(text ? text->getTitle().c_str() : "?") + ":" + std::to_string(popup->getPriority());
    }
    // The flag is 1 when index 6 gives no popup. The index is fixed, so it has to move if the
    // shell gains popups; the same holds for bitmap index 2 below.
    logLine("popups" + popups + " past " + std::to_string(handler->getMenuButton(6).get() == nullptr));
    std::string bitmaps;
    for (unsigned long index = 0; index < handler->getBitmapsNumber(); ++index) {
        const auto bitmap = handler->getBitmap(index);
        bitmaps += " " + std::to_string(bitmap->getMessID()) + ":" + bitmap->getButtonGroup().c_str() + ":" +
                   std::to_string(bitmap->getIcon() != nullptr);
    }
    logLine("bitmaps" + bitmaps + " past " + std::to_string(handler->getBitmap(2).get() == nullptr));
    logLine("window '" + describe(lowerWindow) + "' " + describe(window));
    logLine("edit " + describe(edit));
    std::string items;
    // front() needs a list that is not empty, so the handler must have supplied at least one
    // toolbar. Only the first is logged.
    for (auto item = toolBars.front()->getItemsBegin(); item != toolBars.front()->getItemsEnd(); ++item)
        items += " " + std::to_string((*item)->getPriority()) + ":" + std::to_string((*item)->getMessageID());
    logLine("toolbar " + std::string(toolBars.front()->getName().c_str()) + " " +
            std::to_string(toolBars.front()->isDefault()) + items);
    // Code 0 is CN_COMMAND, so this offers the Exit command straight to the handler, past the
    // frame's routing, and logs whether the handler took it.
    logLine("oncmdmsg " + std::to_string(handler->onCmdMsg(ID_APP_EXIT, 0, nullptr, nullptr)));
}

CString statusText(CFrameWnd& frame)
{
    // FromHandlePermanent returns the bar's own C++ object or null. FromHandle could make a
    // temporary plain CWnd, on which the cast to CStatusBar would fail.
    auto* bar = dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(::GetDlgItem(frame.m_hWnd, AFX_IDW_STATUS_BAR)));
    return bar ? bar->GetPaneText(0) : CString("<no status bar>");
}

void logStatusTexts()
{
    CFrameWnd* frame = mainFrame();
    HMENU menu = ::GetSystemMenu(frame->m_hWnd, FALSE);  // any menu: the item is what counts
    std::string texts;
    for (UINT command : {static_cast<UINT>(CmdOpen), static_cast<UINT>(CmdOptions), kNoTextCommand}) {
        // Windows sends this message as the highlight moves over a menu, so each command is shown
        // as if the user pointed at its item.
        frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(command, MF_STRING), reinterpret_cast<LPARAM>(menu));
        texts += "|" + std::string(statusText(*frame));
    }
    // A non-null lParam carries the text itself, so no string resource is looked up for this
    // message.
    frame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Busy"));
    texts += "|" + std::string(statusText(*frame));
    // The flags 0xFFFF with a null menu are the sign that the menu has closed. The last text is
    // thus what the bar returns to.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    texts += "|" + std::string(statusText(*frame));
    logLine("status " + texts);
}

void logFlyBy()
{
    CFrameWnd* frame = mainFrame();
    Zfw::Stingray::CustomToolBar* standard = nullptr;
    for (POSITION position = frame->m_listControlBars.GetHeadPosition(); position;) {
        auto* bar = dynamic_cast<Zfw::Stingray::CustomToolBar*>(static_cast<CControlBar*>(frame->m_listControlBars.GetNext(position)));
        CString text;
        if (bar)
            bar->GetWindowText(text);
        // The loop has no early exit, so the last bar of this name would be taken if there were
        // several.
        if (bar && text == "Standard")
            standard = bar;
    }
    if (!standard) {
        logLine("flyby no toolbar");
        return;
    }
    std::string texts;
    for (int index = 0; index < standard->GetBtnCount(); ++index) {
        SECStdBtn* button = standard->GetBtn(index);
        if (button->IsSeparator() || button->m_nID != 57635)  // Cut
            continue;
        // WM_MOUSEMOVE carries client coordinates, so the centre of the button's rectangle goes in
        // as it is. The real cursor does not move.
        const CPoint centre = button->GetRect().CenterPoint();
        standard->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
        texts += "|" + std::string(statusText(*frame));
    }
    // A point far outside the buttons ends the hover, and the text read next shows what the status
    // bar falls back to.
    standard->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30000, 30000));
    texts += "|" + std::string(statusText(*frame));
    logLine("flyby " + texts);
}

void logTooltips()
{
    CFrameWnd* frame = mainFrame();
    std::string texts;
    for (UINT command : {static_cast<UINT>(CmdOptions), kNoTextCommand, 0u}) {
        NMTTDISPINFOA info = {};
        info.hdr.hwndFrom = frame->m_hWnd;
        info.hdr.idFrom = command;
        info.hdr.code = TTN_NEEDTEXTA;
        // The marker stays in the log when the handler writes nothing into szText. An answer given
        // only through lpszText would look the same, as that field is not read.
        lstrcpyA(info.szText, "untouched");
        frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        texts += "|" + std::string(info.szText);
    }
    logLine("tooltips " + texts);
}

void reopenFirstSheet()
{
    const ztk::auto_ptr<Mdx::IMdiShell> shell = shellInterface<Mdx::IMdiShell>();
    // The window handle is copied before the call, because the sheet may have another frame
    // afterwards. "reopen 1 1 1" means that the call succeeded, the old window is gone and a
    // different live one took its place.
    HWND before = sheets[1]->getFrame()->m_hWnd;
    const bool reopened = shell->reopenWorksheet(sheets[1].get(), 0);
    HWND after = sheets[1]->getFrame()->m_hWnd;
    logLine("reopen " + std::to_string(reopened) + " " + std::to_string(!::IsWindow(before)) + " " +
            std::to_string(after != before && ::IsWindow(after)));
    // The second sheet is asked for under kind 1, and the last flag tells whether it still has its
    // proxy after the call.
    logLine("reopen kind 1 " + std::to_string(shell->reopenWorksheet(sheets[2].get(), 1)) + " " +
            std::to_string(sheets[2]->getProxy() != nullptr));
}

} // namespace

CFrameWnd* mainFrame()
{
    const ztk::auto_ptr<Zfw::Mfc::IAppWnd> appWnd = shellInterface<Zfw::Mfc::IAppWnd>();
    // Runs anew on each call of mainFrame, so the probes count on createMainFrame giving back the
    // frame that already exists. Null comes back when the shell offers no IAppWnd or its window is
    // not a CFrameWnd.
    return appWnd ? dynamic_cast<CFrameWnd*>(appWnd->createMainFrame(nullptr)) : nullptr;
}

ztk::auto_ptr<Mdx::IMdiShell> mdiShell()
{
    return shellInterface<Mdx::IMdiShell>();
}

namespace {

bool runProbeA(unsigned int command)
{
    switch (command) {
    case ProbeOpenSheets:
        openSheets();
        return true;
    case ProbeActiveSheet:
        logActiveSheet();
        return true;
    case ProbeFileMenu:
        logFileMenu();
        return true;
    case ProbeMenuHandler:
        logMenuHandler();
        return true;
    case ProbeStatusText:
        logStatusTexts();
        return true;
    case ProbeFlyBy:
        logFlyBy();
        return true;
    case ProbeFullScreenOn:
    case ProbeFullScreenOff:
        // Both commands share this branch, and the comparison turns the command into the flag.
        // Sheet 1 must have been opened before.
        sheets[1]->setFullScreen(command == ProbeFullScreenOn);
        logLine(command == ProbeFullScreenOn ? "fullscreen on" : "fullscreen off");
        return true;
    case ProbeWorkbookMode:
        // Sent, not posted, so the frame has handled the command before the probe returns.
        mainFrame()->SendMessage(WM_COMMAND, viewWorkbook);
        return true;
    case ProbeReopenSheet:
        reopenFirstSheet();
        return true;
    case ProbeTooltip:
        logTooltips();
        return true;
    default:
        // The sheet's frame is passed as null until openSheets has run. The answer for a command
        // nobody knows comes from the periphery's switch, which returns false.
        return runPeripheryProbe(command, sheets[1].get() ? sheets[1]->getFrame() : nullptr);
    }
}

// Module b -----------------------------------------------------------------------------------

// A docked pane in one colour; its visibility changes are logged.
class ColourBar : public Zfw::Mfc::BaseControlBar {
public:
    ColourBar(UINT id, COLORREF colour) : id(id), colour(colour) {}

    bool onEraseBkgnd(CDC* dc) override
    {
        CRect rect;
        ::GetClientRect(getControlBar()->m_hWnd, &rect);
        dc->FillSolidRect(&rect, colour);
        return true;
    }
    void onSetVisible(bool visible) override { logLine("bar " + std::to_string(id) + " visible " + std::to_string(visible)); }

private:
    UINT id;
    COLORREF colour;
};

constexpr DWORD kBarStyle = 0x40001404;
// Keyed by bar id and filled by addBars. Holding the records here lets later probes hide a bar or
// compare it with what the manager returns.
std::map<UINT, ztk::auto_ptr<Zfw::Mfc::ControlBar>> bars;

void addBars()
{
    const ztk::auto_ptr<Zfw::Mfc::IBarManager> manager = shellInterface<Zfw::Mfc::IBarManager>();
    // The bars are added in the order of this table: 7, 3, 5. Each row's id also gives the title,
    // so the last one is "Bar 5", with dock value 8 and height 70.
    const struct {
        UINT id;
        UINT dock;
        COLORREF colour;
        float share;
        long height;
    } wanted[] = {
        {7, 1, RGB(0xC0, 0x40, 0x40), 1.0f, 160},
        {3, 4, RGB(0x40, 0xA0, 0x40), 1.0f, 160},
        {5, 8, RGB(0x40, 0x60, 0xC0), 1.0f, 70},
    };
    for (const auto& bar : wanted) {
        ztk::auto_ptr<Zfw::Mfc::ControlBar> record(new Zfw::Mfc::SimpleCtrlBar(
            new ColourBar(bar.id, bar.colour), bar.id, ("Bar " + std::to_string(bar.id)).c_str(), kBarStyle, 0));
        // The default dock is set before the record goes to the manager, and the bar is made
        // visible only after it was added.
        record->setDefaultDock(bar.dock);
        logLine("addBar " + std::to_string(bar.id) + " " + std::to_string(manager->addBar(record, bar.share, bar.height)));
        record->setVisible(true);
        bars[bar.id] = record;
    }
    // A second bar under a taken id is refused.
    ztk::auto_ptr<Zfw::Mfc::ControlBar> duplicate(
        new Zfw::Mfc::SimpleCtrlBar(new ColourBar(3, RGB(0, 0, 0)), 3, "Duplicate", kBarStyle, 0));
    // The refused record is not put into the map, so bars[3] stays the bar that was added first.
    logLine("addBar duplicate " + std::to_string(manager->addBar(duplicate, 1.0f, 50)));
}

void logBars()
{
    const ztk::auto_ptr<Zfw::Mfc::IBarManager> manager = shellInterface<Zfw::Mfc::IBarManager>();
    std::string found;
    // Id 9 is not one of the added bars, so its entry is null. The extra test on the entry makes
    // it log 0 even when the manager also returns null; without it, two nulls would compare equal
    // and read as a match.
    for (UINT id : {3u, 5u, 7u, 9u})
        found += " " + std::to_string(id) + ":" + std::to_string(manager->getBar(id).get() == bars[id].get() && bars[id]);
    logLine("bars" + found + " remove 9 " + std::to_string(manager->removeBar(9)));
}

bool runProbeB(unsigned int command)
{
    switch (command) {
    case ProbeHideBar5:
        // Needs the bars from addBars, so the broadcast that creates them must have come first.
        bars[5]->setVisible(false);
        return true;
    case ProbeBars:
        logBars();
        return true;
    default:
        return false;
    }
}

} // namespace

bool runProbe(unsigned int command)
{
    return isModuleA() ? runProbeA(command) : runProbeB(command);
}

bool onNotify(unsigned long code)
{
    // Logged before the code is tested, so broadcasts the module ignores show up too. The one for
    // the control bars reads "notify 00210045" in both modules, but only module b acts on it and
    // returns true.
    logLine("notify " + hex(code));
    if (code == NOTIFY_CREATE_CONTROL_BARS && !isModuleA()) {
        addBars();
        return true;
    }
    return false;
}

} // namespace MdiShellTest
