// A test component module of the shell's tests, built twice: "a" (MDISHELL_TEST_MODULE_A,
// loaded first) and "b". Each serves its menus, toolbars and status bar items through
// interface 101 and writes what reaches it to the test program's log (ILog):
//   a: popups "&File" 0, "&Tools" 10000, "&Help" 12000 (no entries); the status bar's three
//      self-drawn panes; toolbar "Standard" (not default) with the combo.
//   b: popups "&Tools" 500, "&Window" 11000, "&Edit" 1; toolbars "Standard" (default, with the
//      slider) and "Second" (priority 0).
#include <afxwin.h>

#include <afxcmn.h>

#include <string>

#include "ShellTestInterfaces.h"
#include "TestModule.h"
#include "Zcm/Component.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Mfc/Interfaces.h"
#include "Zfw/Msg.h"

using Zfw::Mfc::MenuItem;
using Zfw::Mfc::MenuItemList;
using Zfw::Mfc::StatusBarItem;
using Zfw::Mfc::ToolBar;
using namespace MdiShellTest;

namespace {

#ifdef MDISHELL_TEST_MODULE_A
// The name starts each log line, so the tests can tell which of the two builds was reached. It has
// to stay one letter long, because ModuleTest.cpp looks for " ids " at position 1.
const char kName[] = "a";
#else
const char kName[] = "b";
#endif

// Bound while the module loads, after the shell's module.
const unsigned int statusItemFirst = Zfw::Msg::requestWindowMessageRange("MID_STATUS_BAR_ITEM_FIRST", 100);
// These constants are initialised as the module is loaded, before CreateComponentInstance runs and
// logs them.
const unsigned int editCopy = Zfw::Msg::requestWindowMessage("ID_EDIT_COPY");
const unsigned int windowClose = Zfw::Msg::requestWindowMessage("MID_WINDOW_CLOSE");

// Empty until CreateComponentInstance stores the manager; log() and moduleManager() depend on it.
ztk::auto_ptr<Zcm::CompMgrImp> g_manager;

// Asks the manager for the log at each call and keeps no pointer to it. A line is dropped silently
// when there is no manager yet or when nobody serves ILog, so the module also loads in a program
// without a log.
void log(const std::string& line)
{
    const ztk::auto_ptr<Zcm::Interface> found = g_manager ? g_manager->createInterface(ILog::ID) : nullptr;
    if (auto* sink = dynamic_cast<ILog*>(found.get()))
        sink->append(line);
}

// Puts the module's name in front: "left 2" becomes "a left 2" in module "a".
std::string moduleLine(const std::string& what)
{
    return std::string(kName) + " " + what;
}

// Passes on only the code; the text that comes with a notification is not used. The answer is
// whatever onNotify returns.
class NotifyRecipient : public Zcm::INotifyRecipient {
public:
    bool notify(unsigned long code, const char*) override { return onNotify(code); }
};

// Makes an entry that opens a submenu. Its entries are not given here: they are asked for later
// through getMenuItemList, with the caption as the key.
ztk::auto_ptr<MenuItem> popup(const char* caption, unsigned long order)
{
    return new MenuItem::ButtonPopUp(ztk::string(caption), order);
}

ztk::auto_ptr<MenuItem> command(unsigned int id, const char* caption, unsigned long order)
{
    return new MenuItem::Button(id, ztk::string(caption), order);
}

// Module "b" has no menu separators, so the attribute keeps its build free of a warning about an
// unused function.
[[maybe_unused]] ztk::auto_ptr<MenuItem> separator(unsigned long order)
{
    return new MenuItem::Separator(order);
}

// A pane that draws itself in its own colour; paints and clicks go to the log.
class DrawnItem : public StatusBarItem {
public:
    // Numbers start at 1. The colour index in drawItem subtracts 1 and relies on that, as number 0
    // would give a negative index.
    explicit DrawnItem(int number) : StatusBarItem(static_cast<unsigned long>(number), true, nullptr), number(number) {}

    void drawItem(LPDRAWITEMSTRUCT drawItem) override
    {
        // Item 1 is red, 2 green and 3 blue, so a test can tell the panes apart by their pixels.
        // The pane is filled first by an opaque text output without text, which paints the
        // rectangle in the background colour.
        const COLORREF colours[] = {RGB(0xC0, 0x30, 0x30), RGB(0x30, 0xA0, 0x30), RGB(0x30, 0x50, 0xC0)};
        ::SetBkColor(drawItem->hDC, colours[(number - 1) % 3]);
        ::ExtTextOutA(drawItem->hDC, 0, 0, ETO_OPAQUE, &drawItem->rcItem, nullptr, 0, nullptr);
        char text[32];
        wsprintfA(text, "item %d", number);
        ::SetTextColor(drawItem->hDC, RGB(0xFF, 0xFF, 0xFF));
        ::DrawTextA(drawItem->hDC, text, -1, &drawItem->rcItem, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        // Logs the item's own number beside the pane index that came with the draw request, so a
        // test can check which item was drawn in which pane.
        log(moduleLine("draw " + std::to_string(number) + " pane " + std::to_string(drawItem->itemID)));
    }
    void onLeftButtonDown() override { log(moduleLine("left " + std::to_string(number))); }
    void onRightButtonDown() override { log(moduleLine("right " + std::to_string(number))); }
    void onLeftButtonDblClick() override { log(moduleLine("left double " + std::to_string(number))); }
    // Each item has a width of its own, 70, 80 and 90 for the three, so a mix-up between the panes
    // shows in the layout.
    unsigned long getWidth(CDC*) override { return 60 + 10 * static_cast<unsigned long>(number); }

private:
    int number;
};

// One class with two bodies: each build of the module compiles its own menus and toolbars, while
// the command handling at the end is common to both. The contents of "a" and "b" overlap on
// purpose, so that the shell has to merge them.
class MenuHandler : public Zfw::Mfc::IMenuHandler {
public:
#ifdef MDISHELL_TEST_MODULE_A
    // The count has to match the switch below, which answers the indexes 0 to 2 and gives an empty
    // pointer beyond them.
    unsigned long getMenuButtonNumber() override { return 3; }
    ztk::auto_ptr<MenuItem> getMenuButton(unsigned long index) override
    {
        switch (index) {
        case 0:
            return popup("&File", 0);
        case 1:
            return popup("&Tools", 10000);
        case 2:
            return popup("&Help", 12000);
        default:
            return nullptr;
        }
    }
    // Popups and submenus are both looked up by caption alone, at whatever depth they stand. A
    // caption without a branch leaves the list as it is, which is how "&Help" and "&Empty" come to
    // have no entries.
    void getMenuItemList(MenuItemList& list, const ztk::string& caption) override
    {
        if (caption == "&File") {
            list.push_back(separator(5));  // nothing before it: not shown
            list.push_back(command(CmdOpen, "&Open...\tCtrl+O\nOpens a file\nOpen a file", 10));
        } else if (caption == "&Tools") {
            list.push_back(separator(50));
            list.push_back(command(CmdOptions, "&Options", 100));
            // Two separators in a row, between entries that are shown, test how the shell treats
            // neighbouring separators.
            list.push_back(separator(200));
            list.push_back(separator(201));
            list.push_back(command(CmdReset, "Re&set", 300));
            // Module "b" adds the same command with another text and order 355, so the text shown
            // tells which module's entry was used.
            list.push_back(command(CmdShared, "S&hared\nShared, as a", 350));
            list.push_back(popup("&Advanced", 360));
            // Since lists are found by caption, this popup would get the very list it stands in,
            // and expanding it would never end.
            list.push_back(popup("&Tools", 370));  // itself: left out
            list.push_back(popup("&Empty", 380));  // no entries: left out
            list.push_back(separator(400));        // last: not shown
        } else if (caption == "&Advanced") {
            list.push_back(command(CmdDeep, "&Deep", 1));
        } else if (caption == "&Edit") {
            // Module "a" has no "&Edit" popup of its own. It adds entries to the one that "b"
            // provides, which works because the caption is the only link between them.
            list.push_back(command(CmdUndo, "&Undo", 0));
            list.push_back(popup("&Insert", 10));
        } else if (caption == "&Insert") {
            list.push_back(popup("&More", 0));
            list.push_back(command(CmdRow, "&Row", 5));
        } else if (caption == "&More") {
            list.push_back(command(CmdMore, "M&ore", 0));
        }
    }
    void getStatusBarItemList(StatusBarItem::ItemSet& items) override
    {
        // The items are numbered from 1 to kDrawnItems, as the colours and widths of DrawnItem
        // expect.
        for (int number = 1; number <= kDrawnItems; ++number)
            items.insert(new DrawnItem(number));
    }
    void getToolBarList(Zfw::Mfc::ToolBarList& toolBars) override
    {
        // Both modules describe a toolbar named "Standard" with priority 1, here not as default
        // and in "b" as default, so its items come from two sources.
        ztk::auto_ptr<ToolBar> standard(new ToolBar(ztk::string("Standard"), false, 1));
        standard->addItem(new ToolBar::Button(1, CmdOpen));
        standard->addItem(new ToolBar::Button(2, CmdSecondTool));
        standard->addItem(new ToolBar::Combo(4, CmdCombo, kComboControl, CRect(0, 0, 120, 160), ztk::string("Zoom"),
                                             true, CBS_DROPDOWN | WS_VSCROLL));
        toolBars.push_back(standard);
        ztk::auto_ptr<ToolBar> other(new ToolBar(ztk::string("Other"), false, 5));
        // This combo has its own command and control id, so it stays separate from the zoom combo
        // that the two toolbars share.
        other->addItem(new ToolBar::Combo(1, CmdOtherCombo, kOtherComboControl, CRect(0, 0, 80, 120), CBS_DROPDOWNLIST));
        // The same command as Standard's combo: one model, attached with this text last.
        other->addItem(new ToolBar::Combo(2, CmdCombo, kComboControl, CRect(0, 0, 90, 100), ztk::string("Zoom"), true,
                                          CBS_DROPDOWN));
        toolBars.push_back(other);
    }
#else
    unsigned long getMenuButtonNumber() override { return 3; }
    ztk::auto_ptr<MenuItem> getMenuButton(unsigned long index) override
    {
        switch (index) {
        case 0:
            return popup("&Tools", 500);
        case 1:
            return popup("&Window", 11000);
        case 2:
            return popup("&Edit", 1);
        default:
            return nullptr;
        }
    }
    void getMenuItemList(MenuItemList& list, const ztk::string& caption) override
    {
        // The orders 150 and 355 fall between those of module "a": sorted by order, "S&econd tool"
        // comes after "&Options" at 100 and before the separator at 200. The merged menu therefore
        // shows whether the shell sorts across modules or just appends.
        if (caption == "&Tools") {
            list.push_back(command(CmdSecondTool, "S&econd tool", 150));
            list.push_back(command(CmdShared, "S&hared\nShared, as b", 355));
        } else if (caption == "&Window") {
            // Only this module fills "&Window"; module "a" leaves the list untouched for that
            // caption.
            list.push_back(command(CmdArrange, "&Arrange", 10));
        } else if (caption == "&Edit") {
            list.push_back(popup("&Insert", 20));  // the list does not start with popups: kept
        } else if (caption == "&Insert") {
            list.push_back(popup("&More", 1));  // "&More" leads the list: dropped
        }
    }
    void getStatusBarItemList(StatusBarItem::ItemSet&) override {}
    void getToolBarList(Zfw::Mfc::ToolBarList& toolBars) override
    {
        ztk::auto_ptr<ToolBar> standard(new ToolBar(ztk::string("Standard"), true, 1));
        standard->addItem(new ToolBar::Button(2, CmdSecondTool));  // equal to a's: dropped
        standard->addItem(new ToolBar::Separator(3));
        // Item 6 lies past the orders that "a" uses in its "Standard", whose last one is the combo
        // at 4.
        standard->addItem(new ToolBar::Slider(6, CmdSlider, kSliderControl, CRect(0, 0, 100, 22), TBS_HORZ | TBS_AUTOTICKS));
        toolBars.push_back(standard);
        // Priority 0 is lower than that of the two "Standard" toolbars, although this one is added
        // last.
        ztk::auto_ptr<ToolBar> second(new ToolBar(ztk::string("Second"), false, 0));
        second->addItem(new ToolBar::Button(1, CmdArrange));
        toolBars.push_back(second);
    }
#endif
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<ToolBar::Bitmap> getBitmap(unsigned long) override { return nullptr; }
    // Handles only plain commands: code 0 is MFC's CN_COMMAND. A call with handlerInfo asks who
    // would handle the command and must not run it, so it is declined, as are update requests,
    // which come with another code.
    bool onCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        if (code != 0 || handlerInfo)
            return false;
        // Probes are tested first because their ids lie above CmdMore and the range check below
        // would turn them away.
        if (id >= ProbeOpenSheets && id <= ProbeLast)
            return runProbe(id);
        // The range ends at CmdMore, so the ids of the combos and the slider, from 0x7280 on, are
        // not claimed here.
        if (id < CmdOpen || id > CmdMore)
            return false;
        // CmdOpen, 0x7201, is logged by module "a" as "a command 29185". Both builds accept the
        // same range, so the name in the line tells which one was asked.
        log(moduleLine("command " + std::to_string(id)));
        return true;
    }
};

// Makes a new object per request, which is fine because the handlers keep no state of their own.
// No IComponentInfo is served, so TestComponents::indexOf cannot find the test modules by name.
class Factory : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        switch (id) {
        case Zfw::Mfc::IMenuHandler::ID:
            return new MenuHandler;
        case Zcm::INotifyRecipient::ID:
            return new NotifyRecipient;
        default:
            return nullptr;
        }
    }
};

} // namespace

namespace MdiShellTest {

// This function and the two after it give the module's other sources access to the name, the log
// and the manager, which are private to this file.
const char* moduleName()
{
    return kName;
}

void logLine(const std::string& what)
{
    log(moduleLine(what));
}

ztk::auto_ptr<Zcm::CompMgrImp> moduleManager()
{
    return g_manager;
}

} // namespace MdiShellTest

// The entry point through which the component manager gets the module's factory. The manager has
// to be stored before the log call, as log() would otherwise drop the line. That line, for example
// "a ids 40000 57634 40120", lets ModuleTest.cpp check that the module got the same ids as the
// shell.
ztk::auto_ptr<Zcm::ClassFactory> CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager)
{
    g_manager = componentManager;
    log(moduleLine("ids " + std::to_string(statusItemFirst) + " " + std::to_string(editCopy) + " " +
                   std::to_string(windowClose)));
    return new Factory;
}
