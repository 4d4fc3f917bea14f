// The console module's interfaces as the framework sees them: the factory's table, the component
// information, the notification, the menu handler's popup, image and toolbar, and File Save and
// Save As taken while a console is the active worksheet (a fake MDI shell of the test's). Also
// Console.zcm itself, loaded by the component manager.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ComponentTesting.h"

#include "ClassFactory.h"
#include "ConsoleIds.h"
#include "ConsoleWindows.h"
#include "TestObjects.h"

#include "Mdx/IMdiShell.h"
#include "Zfw/Mfc/Ids.h"
#include "Zfw/Msg.h"
#include "kcl/ScopedCoInitialize.h"
#include "kcl/VariantArray.h"
#include "ztk/exception.h"

#include <string>
#include <vector>

using Console::ImpClassFactory;

using kvtest::RecordingCmdUI;
using kvtest::interfaceOf;

namespace {

class TestWorksheet : public Zfw::Mfc::Worksheet {};

// The MDI shell as far as the save check reads it: its active worksheet.
class FakeMdiShell : public Mdx::IMdiShell {
public:
    // The worksheet is taken once, at construction; a shell already handed out does not follow a
    // later change of ShellFactory::active.
    explicit FakeMdiShell(Zfw::Mfc::Worksheet* active) : active(active) {}
    Zfw::Mfc::Worksheet* getActiveWorksheet() override { return active; }
    void activateWorksheet(Zfw::Mfc::Worksheet*) override {}
    void rebuildTitle() override {}
    void addTitlePart(unsigned long, const ztk::string&) override {}
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    void showWorksheet(Zfw::Mfc::Worksheet*) override {}
    void hideWorksheet(Zfw::Mfc::Worksheet*) override {}

    Zfw::Mfc::Worksheet* active;
};

// The shell's component: its active worksheet is `console`, `other` or none.
class ShellFactory : public Zcm::ClassFactory {
public:
    // Both worksheets have the same type, so nothing but the address tells them apart; the
    // fixture's console check compares exactly that.
    const ztk::auto_ptr<TestWorksheet> console{new TestWorksheet};
    const ztk::auto_ptr<TestWorksheet> other{new TestWorksheet};
    // Read when a shell is requested. A test sets it before sending a command, and the change
    // reaches the module only if it asks the manager for the shell again.
    Zfw::Mfc::Worksheet* active = nullptr;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        if (id != Mdx::IMdiShell::ID)
            return {};
        // A new shell for each request, carrying the active worksheet of that moment.
        return ztk::auto_ptr<Zcm::Interface>(new FakeMdiShell(active));
    }
};

// An electronic component of this process answering FindFeatures with `features` objects (or
// failing), recording the filter it was given.
class FakeComponent : public consoletest::LocalObject<IKV_ElectronicComponent, &IID_IKV_ElectronicComponent> {
public:
    // Number of elements in the array FindFeatures returns; 0 gives a successful search with an
    // empty array.
    long features = 0;
    bool failing = false;
    // Texts of the latest FindFeatures call only, since each call clears the list first.
    std::vector<std::wstring> filter;

    STDMETHODIMP AddFeature(BSTR, IKV_ElectronicComponentFeature*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveFeature(IKV_ElectronicComponentFeature*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeature(BSTR, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeature(SAFEARRAY*, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    // Copies the filter before deciding on the result, so a failing search leaves its filter
    // behind too. On failure the output pointer is not written.
    STDMETHODIMP FindFeatures(SAFEARRAY* given, SAFEARRAY** found) override
    {
        const kcl::detail::VariantArrayReader texts(given);
        filter.clear();
        // Elements are read as BSTR without a look at their variant type, so the given array must
        // hold non-null strings throughout.
        for (long i = 0; i < texts.count(); ++i)
            filter.emplace_back(V_BSTR(&texts.at(i)));
        if (failing)
            return E_FAIL;
        kcl::detail::NewVariantArray result(features);
        for (long i = 0; i < features; ++i) {
            V_VT(&result.elements()[i]) = VT_DISPATCH;
            V_DISPATCH(&result.elements()[i]) = this;
            // A VT_DISPATCH element owns one reference, which is released when the array is
            // destroyed. All elements point to this same object, so features = 2 needs two AddRef
            // calls; without them the count would end below its starting value.
            AddRef();
        }
        *found = result.release();
        return S_OK;
    }
    STDMETHODIMP GetFeatures(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InstanceId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_InstanceId(BSTR) override { return E_NOTIMPL; }
};

class ConsoleModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        manager = new Zcm::CompMgrImp;
        shell = new ShellFactory;
        // The manager gets the same factory object the fixture keeps, which is how a later write
        // to shell->active shows up in the shells the module receives.
        manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shell.get()));
        // The module goes on using the manager passed here until another createComponentInstance
        // call replaces it; the test of missing managers relies on that.
        factory = Console::createComponentInstance(manager);
        // The lambda captures the fixture, so the hook must not outlive it; TearDown takes it out.
        Console::consoleWindows().isConsole = [this](Zfw::Mfc::Worksheet& worksheet) {
            return &worksheet == shell->console.get();
        };
    }
    // Assigning a fresh ConsoleWindows drops the check from SetUp and whatever a test put in, such
    // as an open hook that refers to the test's local variables.
    void TearDown() override { Console::consoleWindows() = Console::ConsoleWindows(); }

    ztk::auto_ptr<Zcm::CompMgrImp> manager;
    ztk::auto_ptr<ShellFactory> shell;
    ztk::auto_ptr<Zcm::ClassFactory> factory;
};

} // namespace

TEST_F(ConsoleModuleTest, FactoryServesItsFourInterfacesAnewOnEveryRequest)
{
    for (unsigned long id : {3ul, 6ul, 101ul, 0x4301A721ul}) {
        // The first object is still held while the second is made. Were it freed in between, the
        // second could land at the same address and the comparison would fail for no reason.
        const ztk::auto_ptr<Zcm::Interface> first = factory->createInterface(id);
        const ztk::auto_ptr<Zcm::Interface> second = factory->createInterface(id);
        ASSERT_TRUE(first) << id;
        EXPECT_NE(first.get(), second.get()) << id;
    }
    // The loop shows that something comes back for each id; these lines tie each id to its
    // interface type.
    EXPECT_TRUE(interfaceOf<Zcm::IComponentInfo>(*factory, 3));
    EXPECT_TRUE(interfaceOf<Zcm::INotifyRecipient>(*factory, 6));
    EXPECT_TRUE(interfaceOf<Zfw::Mfc::IMenuHandler>(*factory, 101));
    EXPECT_TRUE(interfaceOf<FrameCommon::IComponentCommandHandler>(*factory, 0x4301A721));
    // The document component and the event handler among the ids it does not serve.
    for (unsigned long id : {0ul, 5ul, 53ul, 0xAC05BA77ul, 0xA00015ul})
        EXPECT_FALSE(factory->createInterface(id)) << id;
}

TEST_F(ConsoleModuleTest, ComponentInformationAndNotification)
{
    const auto info = interfaceOf<Zcm::IComponentInfo>(*factory, 3);
    EXPECT_STREQ(info->getName(), "KavrelConsole");
    EXPECT_STREQ(info->getDescription(), "KavrelConsole");
    EXPECT_EQ(info->getVersion(), Zcm::Version(7, 4, 0, 0));
    EXPECT_EQ(info->getId(), 0xE6590F67ul);
    EXPECT_EQ(info->getModuleValue(), 0ul);
    EXPECT_TRUE(info->initialize());
    EXPECT_TRUE(info->shutdown());
    EXPECT_TRUE(info->queryClose());

    const auto recipient = interfaceOf<Zcm::INotifyRecipient>(*factory, 6);
    EXPECT_TRUE(recipient->notify(0x00210045, nullptr));
    // Neither an unrelated code nor 0x00210046, one above the accepted 0x00210045, is taken: the
    // match is on an exact value, not on a range.
    EXPECT_FALSE(recipient->notify(0x4DFE5678, nullptr));
    EXPECT_FALSE(recipient->notify(0x00210046, "x"));
}

// Uses two factories on purpose: the menu handler comes mainly from the second, and the toolbar is
// then requested from both to show that they share one object.
TEST_F(ConsoleModuleTest, MenuButtonBitmapAndToolbarAreBuiltOnce)
{
    // A second instance replaces the manager and builds nothing again.
    const ztk::auto_ptr<Zcm::ClassFactory> again = Console::createComponentInstance(manager);
    const auto menus = interfaceOf<Zfw::Mfc::IMenuHandler>(*again, 101);
    ASSERT_EQ(menus->getMenuButtonNumber(), 1ul);
    const auto popup = menus->getMenuButton(0);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->getType(), Zfw::Mfc::MenuItem::popup);
    EXPECT_EQ(popup->getPriority(), 10000ul);
    // The cast to a reference throws if the item is of another type, so a wrong class fails the
    // test here instead of giving a null pointer.
    EXPECT_EQ(dynamic_cast<Zfw::Mfc::MenuItem::ButtonText&>(*popup).getTitle(), "&Console");
    // With a count of 1 the valid index is 0; the index equal to the count gives an empty pointer,
    // not an error. The bitmaps below follow the same rule.
    EXPECT_FALSE(menus->getMenuButton(1));

    ASSERT_EQ(menus->getBitmapsNumber(), 1ul);
    const auto bitmap = menus->getBitmap(0);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getMessID(), Console::MID_CONSOLE_CLEARLOG);
    EXPECT_EQ(bitmap->getButtonGroup(), "Console");
    EXPECT_EQ(bitmap->getTooltip(), "Clear Log");
    BITMAP image{};
    ASSERT_TRUE(bitmap->getIcon());
    // GetObjectA returns 0 unless it can fill the structure, so this also proves that the handle
    // from getIcon is a live bitmap.
    ASSERT_TRUE(GetObjectA(bitmap->getIcon(), sizeof image, &image));
    EXPECT_EQ(image.bmWidth, 16);
    EXPECT_EQ(image.bmHeight, 16);
    EXPECT_FALSE(menus->getBitmap(1));

    Zfw::Mfc::MenuItemList entries;
    menus->getMenuItemList(entries, "&Console");
    // The popup exists, but the handler contributes no entries for its title.
    EXPECT_TRUE(entries.empty());

    Zfw::Mfc::ToolBarList bars;
    menus->getToolBarList(bars);
    // getToolBarList appends to the list it is given, so the second call brings it to two entries,
    // which must be one and the same object.
    interfaceOf<Zfw::Mfc::IMenuHandler>(*factory, 101)->getToolBarList(bars);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].get(), bars[1].get());
    EXPECT_EQ(bars[0]->getName(), "Console");
    EXPECT_EQ(bars[0]->getPriority(), 11ul);
    EXPECT_TRUE(bars[0]->isDefault());
    // Exactly one item, which also makes it valid to dereference the begin iterator below.
    ASSERT_EQ(bars[0]->getItemsEnd() - bars[0]->getItemsBegin(), 1);
    const auto& button = *bars[0]->getItemsBegin();
    EXPECT_EQ(button->getType(), Zfw::Mfc::ToolBar::Item::button);
    EXPECT_EQ(button->getPriority(), 7060ul);
    EXPECT_EQ(button->getMessageID(), Console::MID_CONSOLE_CLEARLOG);
}

TEST_F(ConsoleModuleTest, CommandIdsAreBoundByName)
{
    struct Case {
        const char* name;
        unsigned int id;
    };
    // Each constant is paired with the name it must be registered under; asking for that name
    // again has to give the same number.
    const Case singles[] = {{"MID_CONSOLE_CLEARLOG", Console::MID_CONSOLE_CLEARLOG},
                            {"MID_CONSOLE_RECEIVEPRINT", Console::MID_CONSOLE_RECEIVEPRINT},
                            {"MID_CONSOLE_LOGSETTING", Console::MID_CONSOLE_LOGSETTING},
                            {"MID_EXECUTE_COMMAND_FINISHED", Console::MID_EXECUTE_COMMAND_FINISHED},
                            {"MID_EXECUTE_COMMAND_OUTPUT", Console::MID_EXECUTE_COMMAND_OUTPUT}};
    for (const Case& single : singles) {
        EXPECT_NE(single.id, 0u) << single.name;
        EXPECT_EQ(Zfw::Msg::requestWindowMessage(single.name), single.id) << single.name;
    }
    // Each range holds 100 ids named "name+k".
    const Case ranges[] = {{"MID_MENU_PROJECT_START", Console::MID_MENU_PROJECT_START},
                           {"MID_MENU_COMPONENT_START", Console::MID_MENU_COMPONENT_START},
                           {"MID_MENU_COMMAND_START", Console::MID_MENU_COMMAND_START}};
    for (const Case& range : ranges) {
        EXPECT_EQ(Zfw::Msg::requestExistingWindowMessage(range.name), range.id) << range.name;
        // Checks the far end of the range: "MID_MENU_PROJECT_START+99" must be the start id plus
        // 99. Together with the start this covers the first and last of the 100 ids.
        EXPECT_EQ(Zfw::Msg::requestExistingWindowMessage((std::string(range.name) + "+99").c_str()), range.id + 99)
            << range.name;
    }
}

TEST_F(ConsoleModuleTest, SaveCommandsAreTakenDisabledWhileAConsoleIsActive)
{
    const auto menus = interfaceOf<Zfw::Mfc::IMenuHandler>(*factory, 101);
    for (unsigned int id : {Zfw::Mfc::Ids::MID_FILE_SAVE, Zfw::Mfc::Ids::MID_FILE_SAVE_AS}) {
        // Pins the two ids to the values MFC uses for ID_FILE_SAVE and ID_FILE_SAVE_AS, 57603 and
        // 57604, so that standard File menu commands reach this handler.
        EXPECT_EQ(id == Zfw::Mfc::Ids::MID_FILE_SAVE ? 57603u : 57604u, id);
        shell->active = shell->console.get();
        RecordingCmdUI state;
        // CN_UPDATE_COMMAND_UI is an unsigned all-ones value in MFC while the message code is an
        // int, hence the cast. A true result means the command is handled and routing stops here.
        EXPECT_TRUE(menus->onCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr));
        EXPECT_EQ(state.calls, 1);
        EXPECT_FALSE(state.enabled);
        // Chosen, it is taken and nothing happens.
        EXPECT_TRUE(menus->onCmdMsg(id, CN_COMMAND, nullptr, nullptr));

        // Another worksheet, or none: the module leaves the command alone.
        for (Zfw::Mfc::Worksheet* active : {static_cast<Zfw::Mfc::Worksheet*>(shell->other.get()),
                                            static_cast<Zfw::Mfc::Worksheet*>(nullptr)}) {
            shell->active = active;
            // A fresh recorder per pass, so the zero below speaks for this call alone: a command
            // that is not taken must leave its UI object untouched for whoever handles it next.
            RecordingCmdUI other;
            EXPECT_FALSE(menus->onCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &other, nullptr));
            EXPECT_EQ(other.calls, 0);
            EXPECT_FALSE(menus->onCmdMsg(id, CN_COMMAND, nullptr, nullptr));
        }
    }
    // Other commands go to the module's empty command target.
    shell->active = shell->console.get();
    EXPECT_FALSE(menus->onCmdMsg(Console::MID_CONSOLE_CLEARLOG, CN_COMMAND, nullptr, nullptr));
    // Until the console frame installs its check, no worksheet is a console.
    Console::consoleWindows().isConsole = nullptr;
    // The active worksheet is still the console, so the false result comes from the empty hook
    // alone. The handler has to test the hook before calling it.
    EXPECT_FALSE(menus->onCmdMsg(Zfw::Mfc::Ids::MID_FILE_SAVE, CN_COMMAND, nullptr, nullptr));
}

TEST_F(ConsoleModuleTest, SaveRoutingWithoutManagerOrShellThrows)
{
    // Obtained while the manager was still in place; the exceptions below show that the handler
    // looks the manager up when a command arrives and keeps no copy from its creation.
    const auto menus = interfaceOf<Zfw::Mfc::IMenuHandler>(*factory, 101);
    // Turns the outcome into text: the message of a ztk::memory_exception, or "nothing thrown",
    // which contains neither operator name and so fails the search. Other exception types pass
    // through and fail the test.
    const auto messageOf = [&](unsigned int id) {
        try {
            menus->onCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        } catch (const ztk::memory_exception& failure) {
            return std::string(failure.get_message());
        }
        return std::string("nothing thrown");
    };
    // A manager without the MDI shell.
    Console::createComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp>(new Zcm::CompMgrImp));
    // The manager is there but finds no shell, so the empty shell pointer is dereferenced with
    // operator*. The operator named in the message tells this case from the next.
    EXPECT_NE(messageOf(Zfw::Mfc::Ids::MID_FILE_SAVE).find("auto_ptr::operator*"), std::string::npos);
    // Now the manager pointer itself is empty and fails at operator->. The module stays without a
    // manager until the next SetUp supplies one.
    Console::createComponentInstance({});
    EXPECT_NE(messageOf(Zfw::Mfc::Ids::MID_FILE_SAVE_AS).find("auto_ptr::operator->"), std::string::npos);
    // Commands other than the two are routed without asking anyone.
    EXPECT_FALSE(menus->onCmdMsg(Console::MID_CONSOLE_CLEARLOG, CN_COMMAND, nullptr, nullptr));
}

TEST_F(ConsoleModuleTest, CommandHandlerIgnoresOtherDescriptorsAndTargets)
{
    const auto handler = interfaceOf<FrameCommon::IComponentCommandHandler>(*factory, 0x4301A721);
    using Descriptor = ImpClassFactory::ImpIComponentCommandHandler::TerminalCommandDescriptor;
    bool opened = false;
    Console::consoleWindows().open = [&](const kcl::GIT_Ptr<IKV_ElectronicComponent>&) { opened = true; };
    // The name is compared exactly.
    EXPECT_FALSE(handler->executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor>(
        new Descriptor("viewconsole", "Console", nullptr, nullptr))));
    // An empty descriptor pointer is refused with false and does not throw.
    EXPECT_FALSE(handler->executeCommand({}));
    EXPECT_FALSE(opened);

    // A target that is no component gives no command, and the list it was given is emptied.
    FrameCommon::CommandDescriptors commands{
        ztk::auto_ptr<FrameCommon::CommandDescriptor>(new Descriptor("ViewConsole", "Console", nullptr, nullptr))};
    // The list starts with one entry, so finding it empty proves that listCommands cleared it and
    // did not merely add nothing.
    handler->listCommands(ztk::auto_ptr<FrameCommon::CommandTarget>(new FrameCommon::CommandTargetProject), commands);
    EXPECT_TRUE(commands.empty());
    // Here the target has the right type but holds no component; the list is already empty, so
    // this shows that nothing is added.
    handler->listCommands(ztk::auto_ptr<FrameCommon::CommandTarget>(new FrameCommon::CommandTargetGIT(nullptr)), commands);
    EXPECT_TRUE(commands.empty());
}

TEST_F(ConsoleModuleTest, ConsoleIsOfferedForAComponentWithConsoleCommandsAndOpensIt)
{
    // Declared first and so destroyed last: COM stays initialised while the targets, commands and
    // component below are released.
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    const auto handler = interfaceOf<FrameCommon::IComponentCommandHandler>(*factory, 0x4301A721);
    FakeComponent component;
    // Builds a new target for each listing, so no target keeps a reference to the component
    // between calls.
    const auto targetOf = [&] {
        return ztk::auto_ptr<FrameCommon::CommandTarget>(new FrameCommon::CommandTargetGIT(&component));
    };
    FrameCommon::CommandDescriptors commands;
    // Two connected console commands: one "Console".
    component.features = 2;
    handler->listCommands(targetOf(), commands);
    // The filter is a flat list of name and value pairs, in this order: FeatureType=Command,
    // Connected=true, ConsoleCommand=true.
    EXPECT_EQ(component.filter, (std::vector<std::wstring>{L"FeatureType", L"Command", L"Connected", L"true",
                                                           L"ConsoleCommand", L"true"}));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]->getId(), "ViewConsole");
    EXPECT_EQ(commands[0]->getText(), "Console");
    EXPECT_EQ(commands[0]->getKind(), 1);
    ICONINFO icon{};
    // GetIconInfo creates copies of the colour and mask bitmaps that the caller must delete, as
    // done below. The icon itself still belongs to the command and is not destroyed here.
    ASSERT_TRUE(GetIconInfo(commands[0]->getIcon(), &icon));
    BITMAP picture{};
    GetObjectA(icon.hbmColor, sizeof picture, &picture);
    EXPECT_EQ(picture.bmWidth, 16);
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);

    // Choosing it opens the component's console.
    IKV_ElectronicComponent* opened = nullptr;
    Console::consoleWindows().open = [&](const kcl::GIT_Ptr<IKV_ElectronicComponent>& target) {
        // get() hands out a reference of its own, which is released at once. The raw pointer is
        // kept just for the comparison, and the component on the stack outlives it.
        opened = target.get();
        if (opened)
            opened->Release();
    };
    EXPECT_TRUE(handler->executeCommand(commands[0]));
    EXPECT_EQ(opened, static_cast<IKV_ElectronicComponent*>(&component));

    // No console command, or a search that fails: no "Console".
    for (const bool failing : {false, true}) {
        component.features = 0;
        component.failing = failing;
        handler->listCommands(targetOf(), commands);
        EXPECT_TRUE(commands.empty()) << failing;
    }
    commands.clear();
    // One is the count the object starts with. Ending there shows that the references taken for
    // arrays, targets, commands and the open hook have all been given back.
    EXPECT_EQ(component.references, 1ul);
}

// Runs without the fixture: the module comes from a file beside the test program and goes into a
// manager of its own.
TEST(ConsoleModuleFileTest, ComponentManagerLoadsTheModule)
{
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder(program);
    // Cuts the path at its last backslash, so C:\bin\tests.exe becomes C:\bin. Passing a null
    // module handle above gives the running program's full path, so there is a backslash to find.
    folder.resize(folder.find_last_of('\\'));
    const ztk::auto_ptr<Zcm::CompMgrImp> manager(new Zcm::CompMgrImp);
    // Exactly one component must be found; this is also what makes index 0 valid in the calls
    // below.
    ASSERT_EQ(manager->findComponents(folder.c_str(), "Console.zcm"), 1ul);
    const auto info = interfaceOf<Zcm::IComponentInfo>(*manager->getClassFactory(0), 3);
    ASSERT_TRUE(info);
    // The module's own strings.
    EXPECT_STREQ(info->getName(), "KavrelConsole");
    EXPECT_EQ(info->getId(), 0xE6590F67ul);
    const auto menus = interfaceOf<Zfw::Mfc::IMenuHandler>(*manager->getClassFactory(0), 101);
    ASSERT_TRUE(menus);
    EXPECT_EQ(menus->getMenuButtonNumber(), 1ul);
}
