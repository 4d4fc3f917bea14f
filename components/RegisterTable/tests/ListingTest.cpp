// The listing over the fixture database with components of the test's, the real settings object
// ("CKavrelHelper7.Settings") and a recording MDI shell: the groups of a chip with blocks or with
// plain registers, sorting, the column layout kept in "RegisterSettings", the dump title, the
// pending mark, the module's interfaces, opening and reusing worksheets, Save blocked, and the
// view's boxes in a window of the test's under Xvfb (screenshot).
#include <afxwin.h>

#include "ClassFactory.h"
#include "ColumnLayout.h"
#include "DatabaseRegisterFrame.h"
#include "DatabaseRegisterSheetTempl.h"
#include "ListingCalls.h"
#include "ListingFixture.h"
#include "ModuleState.h"
#include "RegisterTableResources.h"
#include "RegistersCtrl.h"
#include "RegistersCtrlView.h"

#include "FrameCommon/Commands.h"
#include "Screenshot.h"
#include "Zfw/Mfc/Ids.h"
#include "model/Register.h"

#include <gtest/gtest.h>

#include <memory>

using namespace RegisterTable;
using tabletest::FakeComponent;

namespace {

// The two ids are written into the map after it arrives, so they win over entries of the same name
// in "more". "more" is taken by value, which leaves the caller's map untouched. The instance id
// tells components of one chip apart, and the worksheet test relies on that.
IKV_ElectronicComponentPtr component(const wchar_t* chip, const wchar_t* instance,
                                     tabletest::PropertyMap more = {})
{
    more[L"DBObjectUID"] = chip;
    more[L"OBJECT_INSTANCE_ID"] = instance;
    return FakeComponent::create(more);
}

// Keeps the collection's own order, so comparing the result checks the order of the groups as well
// as their names. An unnamed group appears as an empty string, which differs from having no group.
std::vector<std::string> groupNames(const RegistersCtrl& control)
{
    KavrelCtrls::RegisterEntryCollection::Names names;
    control.getCollection().getGroupNames(names);
    return {names.begin(), names.end()};
}

// Walks the registers in the order the collection returns them and does no sorting, so a
// comparison checks the listing's sort order.
std::vector<std::string> registerNames(const RegistersCtrl& control)
{
    KavrelCtrls::RegistersCtrl::Registers registers;
    control.getCollection().getRegisters(registers);
    std::vector<std::string> names;
    for (const auto& reg : registers)
        names.push_back(reg->getAllValueString("Name"));
    return names;
}

// Pairs each name with its width in header order, so a moved column and a changed width both make
// a comparison fail.
std::vector<std::pair<std::string, int>> columnsOf(const KavrelCtrls::RegistersCtrl::Headers& headers)
{
    std::vector<std::pair<std::string, int>> columns;
    for (const auto& header : headers)
        columns.emplace_back(header->name, header->width);
    return columns;
}

// Another module's descriptor under the same name.
class OtherDescriptor : public FrameCommon::CommandDescriptor {
public:
    // The id and text equal those of the module's own command, so executeCommand can refuse this
    // object only by something else, such as its class.
    ztk::string getId() const override { return "ViewDatabaseRegisters"; }
    int getKind() const override { return KindView; }
    ztk::string getText() const override { return "Registers"; }
    HICON getIcon() const override { return nullptr; }
};

class ListingTest : public testing::Test {
protected:
    // Built with the fixture object before each test body and destroyed after it, so the listings
    // and views that are locals of a test are gone before the module set-up is.
    tabletest::ModuleSetUp module;
};

} // namespace

TEST_F(ListingTest, AChipWithBlocksGetsOneGroupPerBlockWithRegisters)
{
    const RegistersCtrl control(component(L"chip-blocks", L"1"));
    // The expected order is not alphabetical, so sorting the groups by name would fail here, and
    // so would any further group.
    EXPECT_EQ((std::vector<std::string>{"Timing", "Scaler"}), groupNames(control));
    // The component has no "RegisterSettings" property, so these are the default columns and
    // widths.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Name", 250}, {"Address", 100}, {"BitSize", 80}, {"Value", 100}}),
              columnsOf(control.getHeaders()));
    EXPECT_EQ("Category", control.getCollection().getGroupKey());
    // Without a "DefaultSorting" property the listing sorts by address.
    EXPECT_EQ("Address", control.getCollection().getSortKey());
    EXPECT_TRUE(control.isReadOnly());
}

TEST_F(ListingTest, AChipWithoutBlocksGetsOneUnnamedGroupWithoutDeprecatedRegisters)
{
    const RegistersCtrl byAddress(component(L"chip-plain", L"1"));
    // One group with an empty name is expected, not an empty list of groups.
    EXPECT_EQ((std::vector<std::string>{""}), groupNames(byAddress));
    // ZETA ahead of ALPHA shows that the address decides the order, since by name ALPHA would come
    // first.
    EXPECT_EQ((std::vector<std::string>{"ZETA", "ALPHA", "KEPT"}), registerNames(byAddress)); // "True" is kept

    // Same chip, but the component's "DefaultSorting" property now replaces the address as the
    // sort key.
    const RegistersCtrl byName(component(L"chip-plain", L"2", {{L"DefaultSorting", L"Name"}}));
    EXPECT_EQ((std::vector<std::string>{"ALPHA", "KEPT", "ZETA"}), registerNames(byName));
}

TEST_F(ListingTest, TheColumnLayoutSurvivesTheListingWithTheComponentsOtherSettings)
{
    const IKV_SettingsPtr other = createSettings();
    ASSERT_TRUE(other);
    // A value outside the column layout. It must still be there after the listing writes its
    // columns into the same settings string.
    other->SetValue(_bstr_t("RegisterDocument/Other"), _bstr_t("kept"));
    BSTR stored = nullptr;
    ASSERT_HRESULT_SUCCEEDED(other->SaveToString(&stored));
    const IKV_ElectronicComponentPtr chip = component(L"chip-blocks", L"1", {{L"RegisterSettings", stored}});
    // Freed only after the component has been built, because the property map in the line above is
    // filled from this string.
    SysFreeString(stored);
    {
        // Nothing here asks for a save: the headers are changed through a reference, and the
        // layout is stored when the listing is destroyed at the end of this scope. Without the
        // inner scope the property read below would still hold the old settings.
        RegistersCtrl control(chip);
        auto& headers = control.getHeaders();
        headers[0]->width = 321;
        std::swap(headers[1], headers[3]); // Name, Value, BitSize, Address
    }
    // A fresh settings object, loaded from the component's property, so the value checked comes
    // from what the listing stored and not from "other".
    const IKV_SettingsPtr saved = createSettings();
    ASSERT_HRESULT_SUCCEEDED(saved->LoadFromString(_bstr_t(FakeComponent::of(chip).properties[L"RegisterSettings"].c_str())));
    BSTR value = nullptr;
    ASSERT_HRESULT_SUCCEEDED(saved->GetValue(_bstr_t("RegisterDocument/Other"), &value));
    EXPECT_EQ(std::wstring(L"kept"), value);
    SysFreeString(value);

    // A second listing on the same component takes its columns from the stored string: Name keeps
    // 321 instead of the default 250, and Value and Address stay swapped.
    const RegistersCtrl again(chip);
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Name", 321}, {"Value", 100}, {"BitSize", 80}, {"Address", 100}}),
              columnsOf(again.getHeaders()));

    // A layout written without the order comes back in the settings' name order.
    const IKV_SettingsPtr plain = createSettings();
    // Value is set before Name, yet Name is expected first, so the order of writing plays no part.
    plain->SetValue(_bstr_t("DatabaseRegistersViewSetting/Headers/Value"), _bstr_t("90"));
    plain->SetValue(_bstr_t("DatabaseRegistersViewSetting/Headers/Name"), _bstr_t("200"));
    // The callback yields 1, then 2, and is mutable because it counts in its own copy of n. The
    // test compares only names and widths, not these numbers.
    const ColumnHeaders read = readColumns(plain, [n = 0]() mutable { return ++n; });
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Name", 200}, {"Value", 90}}), columnsOf(read));
}

TEST_F(ListingTest, TheDumpTitleIsNameDashRevision)
{
    // The parts join as "Road", "-", "B2" and " Registers".
    EXPECT_EQ("Road-B2 Registers",
              RegistersCtrl(component(L"chip-plain", L"1", {{L"Name", L"Road"}, {L"Revision", L"B2"}})).dumpTitle());
    // With neither name nor revision the dash goes too, but the space before "Registers" stays.
    EXPECT_EQ(" Registers", RegistersCtrl(component(L"chip-plain", L"1")).dumpTitle());
}

TEST_F(ListingTest, ThePendingMarkFollowsTheApplicationSettingInEveryListing)
{
    // Set before the listings are built, because they take the setting up on construction; no
    // event has been sent when the first one is checked.
    module.shell->settings["MarkPendingRegisters"] = "true";
    RegistersCtrl first(component(L"chip-plain", L"1"));
    RegistersCtrl second(component(L"chip-blocks", L"2"));
    EXPECT_TRUE(first.isShowValuePending());
    // The capital letter matters: only the exact text "true" turns the mark on, so "True" switches
    // it off.
    module.shell->settings["MarkPendingRegisters"] = "True";
    const ztk::auto_ptr<Zcm::Interface> handler = module.factory->createInterface(FrameCommon::IEventHandler::ID);
    // The event names no listing, yet both must change, so the handler has to reach each open
    // listing by itself. Changing the setting alone is not what is tested; the event is what makes
    // the listings read it again.
    dynamic_cast<FrameCommon::IEventHandler&>(*handler).onEvent(new FrameCommon::Event(FrameCommon::Event::AppSettingsChanged));
    EXPECT_FALSE(first.isShowValuePending());
    EXPECT_FALSE(second.isShowValuePending());
}

TEST_F(ListingTest, TheModuleServesItsInterfacesPopupBitmapsAndOneToolbar)
{
    for (unsigned long id : {3ul, 101ul, 0x4301A721ul, 0xAC05BA77ul})
        EXPECT_TRUE(module.factory->createInterface(id)) << id;
    // An id the module does not serve must give an empty pointer.
    for (unsigned long id : {5ul, 6ul, 0xA11A80E3ul})
        EXPECT_FALSE(module.factory->createInterface(id)) << id;
    const auto info = module.factory->createInterface(3);
    // The cast to a reference throws if the object lacks the interface, so a wrong object ends the
    // test here instead of being used.
    auto& component = dynamic_cast<Zcm::IComponentInfo&>(*info);
    EXPECT_STREQ("KavrelDatabaseRegisterSheet", component.getName());
    EXPECT_STREQ("Kavrel Database Register Document", component.getDescription());
    EXPECT_EQ(0x90019001ul, component.getId());

    const auto found = module.factory->createInterface(101);
    auto& menus = dynamic_cast<Zfw::Mfc::IMenuHandler&>(*found);
    ASSERT_EQ(1ul, menus.getMenuButtonNumber());
    // With one button, index 0 is the last valid one; index 1 must give null.
    EXPECT_FALSE(menus.getMenuButton(1));
    EXPECT_EQ(8ul, menus.getBitmapsNumber());
    // Eight bitmaps have the indices 0 to 7, so 7 is the last one and 8 gives null.
    EXPECT_TRUE(menus.getBitmap(7));
    EXPECT_FALSE(menus.getBitmap(8));
    Zfw::Mfc::ToolBarList first;
    Zfw::Mfc::ToolBarList second;
    menus.getToolBarList(first);
    menus.getToolBarList(second);
    // The sizes are asserted, not just expected, because the lists are indexed below.
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    // Both lists must hold the same toolbar object, so asking again does not create a second bar.
    EXPECT_EQ(first[0].get(), second[0].get());
}

TEST_F(ListingTest, RegistersIsOfferedForAChipWithRegistersAndOpensOneWorksheetPerInstance)
{
    const auto found = module.factory->createInterface(FrameCommon::IComponentCommandHandler::ID);
    auto& handler = dynamic_cast<FrameCommon::IComponentCommandHandler&>(*found);
    // Starts from an empty list at each call, so the result holds only what the handler adds for
    // this one component.
    auto commandsFor = [&](const IKV_ElectronicComponentPtr& target) {
        FrameCommon::CommandDescriptors commands;
        handler.listCommands(new FrameCommon::CommandTargetGIT(target), commands);
        return commands;
    };
    EXPECT_TRUE(commandsFor(component(L"chip-none", L"1")).empty());
    // Without a "DBObjectUID" there is no chip to look up, and the answer is an empty list, as it
    // is for an id the database does not have.
    EXPECT_TRUE(commandsFor(FakeComponent::create({{L"Name", L"no uid"}})).empty());
    EXPECT_TRUE(commandsFor(component(L"no-such-chip", L"1")).empty());
    // The list already holds a command with the same id. For a project target it must come back
    // empty, so the handler also takes entries out and does not merely add none.
    FrameCommon::CommandDescriptors none{new OtherDescriptor};
    handler.listCommands(new FrameCommon::CommandTargetProject, none);
    EXPECT_TRUE(none.empty());

    const IKV_ElectronicComponentPtr road = component(L"chip-blocks", L"7", {{L"Name", L"Road"}});
    const FrameCommon::CommandDescriptors commands = commandsFor(road);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ("ViewDatabaseRegisters", commands[0]->getId());
    EXPECT_EQ("Registers", commands[0]->getText());
    EXPECT_TRUE(commands[0]->getIcon());

    tabletest::ShellRecord& shell = module.shell->record;
    EXPECT_TRUE(handler.executeCommand(commands[0]));
    // The second run finds the worksheet of instance 7 and activates it, so "opened" stays at one
    // entry and "activated" gets its first.
    EXPECT_TRUE(handler.executeCommand(commands[0]));
    ASSERT_EQ(1u, shell.opened.size());
    ASSERT_EQ(1u, shell.activated.size());
    EXPECT_EQ(shell.opened[0].get(), shell.activated[0]);

    // A listing whose core has gone does not stop the next one.
    FakeComponent::of(road).failing = true;
    const FrameCommon::CommandDescriptors other = commandsFor(component(L"chip-plain", L"8"));
    ASSERT_EQ(1u, other.size());
    EXPECT_TRUE(handler.executeCommand(other[0]));
    // Instance 8 has no worksheet yet, so the count goes from 1 to 2, although the component
    // behind the first worksheet now fails.
    EXPECT_EQ(2u, shell.opened.size());
    EXPECT_FALSE(handler.executeCommand(new OtherDescriptor));

    // Save and Save As do nothing while a listing is active.
    const auto menuFound = module.factory->createInterface(101);
    auto& menus = dynamic_cast<Zfw::Mfc::IMenuHandler&>(*menuFound);
    CCmdUI save;
    // The update message passes this object along, and its id has to match the command being asked
    // about.
    save.m_nID = Zfw::Mfc::Ids::MID_FILE_SAVE;
    // The handler looks at the shell's active worksheet, so the listing opened last is made active
    // before the messages are sent.
    shell.active = shell.opened[1].get();
    EXPECT_TRUE(menus.onCmdMsg(Zfw::Mfc::Ids::MID_FILE_SAVE, CN_UPDATE_COMMAND_UI, &save, nullptr));
    EXPECT_TRUE(menus.onCmdMsg(Zfw::Mfc::Ids::MID_FILE_SAVE_AS, CN_COMMAND, nullptr, nullptr));
    // Another command is passed on even while a listing is active; only the two save commands are
    // held back.
    EXPECT_FALSE(menus.onCmdMsg(0xE100, CN_COMMAND, nullptr, nullptr));
    // With no listing active, Save is not claimed and remains free for others to handle.
    shell.active = nullptr;
    EXPECT_FALSE(menus.onCmdMsg(Zfw::Mfc::Ids::MID_FILE_SAVE, CN_COMMAND, nullptr, nullptr));
}

TEST_F(ListingTest, TheFramesMenusAreTheRegisterCommandsOfExactPopupNames)
{
    ztk::auto_ptr<Zfw::Document> document = documentTemplate().createDocument("");
    // The frame is given a reference to the document, so the document is declared first and
    // destroyed last.
    DatabaseRegisterFrame frame(dynamic_cast<Zfw::Mfc::Document&>(*document), component(L"chip-plain", L"1"));
    // The popup name must match exactly, including case and ampersand: "&View" gives 10 items and
    // "View" gives none.
    const struct {
        const char* popup;
        size_t count;
    } cases[] = {{"Registers", 8}, {"&View", 10}, {"&Edit", 6}, {"registers", 0}, {"View", 0}};
    for (const auto& c : cases) {
        // A new list for each case, so the counts do not add up from one popup to the next.
        Zfw::Mfc::MenuItemList items;
        frame.getMenuItemList(items, c.popup);
        EXPECT_EQ(c.count, items.size()) << c.popup;
    }
}

TEST_F(ListingTest, TheViewsBoxesShowTheirPromptsAndTheGridStartsBelowThem)
{
    HWND parent = CreateWindowExA(0, "STATIC", "listing view test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                  900, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    auto blocks = std::make_unique<RegistersCtrlView>(component(L"chip-blocks", L"1"));
    ASSERT_TRUE(blocks->createView(CWnd::FromHandle(parent)));
    blocks->MoveWindow(0, 0, 900, 400);
    // The condition is never met, so messages are pumped until the limit of 300 runs out, which
    // lets the view handle its sizing and painting first.
    tabletest::pumpUntil([] { return false; }, 300);

    // The buffer starts zeroed, so a box that does not exist reads as empty text. Longer texts are
    // cut at 63 characters.
    auto textOf = [&](UINT id) {
        char text[64] = {};
        GetDlgItemTextA(blocks->m_hWnd, id, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ("Search", textOf(IDC_REGISTERS_SEARCH));
    EXPECT_EQ("Filter", textOf(IDC_REGISTERS_FILTER));
    EXPECT_EQ("Search", textOf(IDC_CATEGORIES_SEARCH));
    EXPECT_EQ("Filter", textOf(IDC_CATEGORIES_FILTER));
    // Filling in the prompts must leave nothing to ignore, or the user's first typed change would
    // be swallowed.
    EXPECT_EQ(0, blocks->searchBoxes().ignoreCount());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(blocks->m_hWnd, IDC_CATEGORIES_SEARCH)));

    // Focus in the registers search box clears its prompt; out of it, empty, the prompt returns.
    SetFocus(GetDlgItem(blocks->m_hWnd, IDC_REGISTERS_SEARCH));
    EXPECT_EQ("", textOf(IDC_REGISTERS_SEARCH));
    // One focus change tests two things: the search box loses focus while empty, and the filter
    // box gains it while showing its prompt.
    SetFocus(GetDlgItem(blocks->m_hWnd, IDC_REGISTERS_FILTER));
    EXPECT_EQ("Search", textOf(IDC_REGISTERS_SEARCH));
    EXPECT_EQ("", textOf(IDC_REGISTERS_FILTER));
    // Clearing "Search", putting it back and clearing "Filter" are three changes made by the view
    // itself. At zero, each has been used up by its own change notification.
    EXPECT_EQ(0, blocks->searchBoxes().ignoreCount());

    // Layout: no box narrower than 85 pixels, the grid 10 pixels below the row.
    RECT box{};
    GetWindowRect(GetDlgItem(blocks->m_hWnd, IDC_CATEGORIES_FILTER), &box);
    EXPECT_GE(box.right - box.left, 85);
    RECT grid{};
    GetWindowRect(blocks->getControl()->getTreeCtrl().getWnd()->m_hWnd, &grid);
    // GetWindowRect gives screen coordinates. The rectangle is converted to the view's client area
    // as two points, its top left and bottom right corners.
    MapWindowPoints(nullptr, blocks->m_hWnd, reinterpret_cast<POINT*>(&grid), 2);
    EXPECT_EQ(5, grid.left);
    // Holds only if the row of boxes starts at the top edge of the view: with boxes 20 pixels high
    // the grid would start at 30.
    EXPECT_EQ(box.bottom - box.top + 10, grid.top);
    // Taken before the second view is created in the same parent, so the picture shows only the
    // chip with blocks.
    kvtest::takeScreenshot(parent, "registertable/listing_view");

    // A chip with one group: the category boxes and the check box are disabled.
    auto plain = std::make_unique<RegistersCtrlView>(component(L"chip-plain", L"2"));
    ASSERT_TRUE(plain->createView(CWnd::FromHandle(parent)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(plain->m_hWnd, IDC_CATEGORIES_SEARCH)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(plain->m_hWnd, IDC_CATEGORIES_FILTER)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(plain->m_hWnd, IDC_EXPANDED_ONLY)));
    // The register boxes stay usable, since searching registers does not depend on having several
    // groups.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(plain->m_hWnd, IDC_REGISTERS_SEARCH)));

    // Destroys the windows of both views along with the parent; the view objects themselves are
    // deleted afterwards, at the end of the test.
    DestroyWindow(parent);
}

namespace {

// Key-downs of C, V or X that reached a box's own window procedure.
WNDPROC g_boxProcedure = nullptr;
// Set back to zero at the start of each press, so it counts one key press and not the whole test.
int g_clipboardKeysSeen = 0;

// Counts and then forwards every message, so the box goes on behaving as usual. There is one saved
// procedure for all boxes, so only one box at a time may be hooked.
LRESULT CALLBACK countingBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // For letter keys the virtual key code equals the capital letter, so this comparison does not
    // depend on Shift.
    if (message == WM_KEYDOWN && (wParam == 'C' || wParam == 'V' || wParam == 'X'))
        ++g_clipboardKeysSeen;
    return CallWindowProcA(g_boxProcedure, window, message, wParam, lParam);
}

} // namespace

// Ctrl+C, V and X posted as key-downs with Ctrl held, through the windows' own translation: in
// the register boxes the view takes the key and makes it the clipboard message; in the other
// boxes the key goes on to the box.
TEST_F(ListingTest, CtrlCVXInTheRegisterBoxesBecomeTheClipboardMessages)
{
    HWND parent = CreateWindowExA(0, "STATIC", "listing keys test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                  900, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    auto view = std::make_unique<RegistersCtrlView>(component(L"chip-blocks", L"1"));
    ASSERT_TRUE(view->createView(CWnd::FromHandle(parent)));
    view->MoveWindow(0, 0, 900, 400);
    const auto box = [&](UINT id) { return GetDlgItem(view->m_hWnd, id); };
    const auto textOf = [&](UINT id) {
        char text[64] = {};
        GetWindowTextA(box(id), text, sizeof text);
        return std::string(text);
    };
    // Gives an empty string if the clipboard cannot be opened or holds no text. The handle belongs
    // to the clipboard, so it is not freed, and the text is copied out before the clipboard is
    // closed.
    const auto clipboard = [] {
        std::string text;
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(CF_TEXT)) {
                text = static_cast<const char*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        return text;
    };
    // The key reaches the box's procedure: how many did (0 when the view took it).
    const auto press = [&](UINT id, char key) {
        // Focus moves before the hook is set, so clearing the prompt is over before counting
        // starts.
        SetFocus(box(id));
        g_boxProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(box(id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countingBoxProcedure)));
        g_clipboardKeysSeen = 0;
        BYTE keys[256];
        GetKeyboardState(keys);
        // The high bit marks a key as held. A posted key-down carries no Ctrl state of its own, so
        // the thread's keyboard state has to show it while the message is translated.
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        // Posted, not sent: a sent message would go straight to the box's procedure and bypass the
        // translation under test.
        PostMessageA(box(id), WM_KEYDOWN, key, 1);
        // Three rounds with short pauses, so that messages posted while handling the earlier ones
        // are handled too.
        for (int round = 0; round < 3; ++round) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                if (!CWnd::WalkPreTranslateTree(nullptr, &msg))
                    DispatchMessageA(&msg);
            Sleep(20);
        }
        // Releases Ctrl again, so that later steps do not run with it held.
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        // The hook has to come off each time. Otherwise the next press on this box would save
        // countingBoxProcedure as the original, and it would call itself without end.
        SetWindowLongPtrA(box(id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_boxProcedure));
        return g_clipboardKeysSeen;
    };

    // Focus comes first, so the prompt has already been cleared when the text is put in.
    SetFocus(box(IDC_REGISTERS_FILTER));
    SetWindowTextA(box(IDC_REGISTERS_FILTER), "H_TOTAL");
    // Selects the whole text, since copying takes only the selection. The focus call inside press
    // does not disturb it, as the box already has the focus.
    SendMessageA(box(IDC_REGISTERS_FILTER), EM_SETSEL, 0, -1);
    EXPECT_EQ(press(IDC_REGISTERS_FILTER, 'C'), 0);
    EXPECT_EQ(clipboard(), "H_TOTAL");

    SetFocus(box(IDC_REGISTERS_SEARCH));
    // Pastes what the previous step copied, so the order of these steps matters. Gaining focus has
    // removed the prompt, which is why the box holds exactly "H_TOTAL" afterwards.
    EXPECT_EQ(press(IDC_REGISTERS_SEARCH, 'V'), 0);
    EXPECT_EQ(textOf(IDC_REGISTERS_SEARCH), "H_TOTAL");
    // Selects the characters from 0 up to 2, "H_", so cutting leaves "TOTAL" in the box and "H_"
    // on the clipboard.
    SendMessageA(box(IDC_REGISTERS_SEARCH), EM_SETSEL, 0, 2);
    EXPECT_EQ(press(IDC_REGISTERS_SEARCH, 'X'), 0);
    EXPECT_EQ(textOf(IDC_REGISTERS_SEARCH), "TOTAL");
    EXPECT_EQ(clipboard(), "H_");

    // In the categories filter box the key goes to the box itself.
    SetFocus(box(IDC_CATEGORIES_FILTER));
    SetWindowTextA(box(IDC_CATEGORIES_FILTER), "Timing");
    // One key-down arrives at the box, so the view let it through. What the box then does with it
    // is not checked.
    EXPECT_EQ(press(IDC_CATEGORIES_FILTER, 'C'), 1);
    DestroyWindow(parent);
}
