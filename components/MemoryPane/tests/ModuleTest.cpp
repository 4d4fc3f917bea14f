// The memory viewer module as the framework and the shell see it, in one process with fakes:
// the factory's table, identity, notification and popup; File Save and Save As taken while a
// memory worksheet is active; the task panel's commands per connected accessor and their display
// names; one worksheet per accessor (by its properties); the address box's numbers and the
// upload and download dialog's input check.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ComponentTesting.h"

#include "AccessorDisplayName.h"
#include "AddressText.h"
#include "ClassFactory.h"
#include "FileBufferDlg.h"
#include "MemoryPaneFrame.h"
#include "MemoryPaneIds.h"
#include "ModuleFakes.h"

#include "Zfw/Mfc/Ids.h"
#include "cmn/testing/TempFolder.h"
#include "kcl/ScopedCoInitialize.h"

#include <fstream>
#include <memory>
#include <tuple>

using MemoryPane::ImpClassFactory;
using memorytest::FakeComponent;
using memorytest::FakeMdiShell;
using memorytest::PropertyAccessor;

using kvtest::RecordingCmdUI;
using kvtest::interfaceOf;

namespace {

// MFC expects one application object per program; constructing it registers it as the current one
// before any test runs.
CWinApp theApp("MemoryPaneModuleTest");

// The shell's component: its MDI shell, or none.
class ShellFactory : public Zcm::ClassFactory {
public:
    // One shell for the whole life of the factory: every query is answered with this same object,
    // so what the module does to it is visible to the tests.
    const ztk::auto_ptr<FakeMdiShell> shell{new FakeMdiShell};
    // When false, the component manager finds no MDI shell, as in a host without one.
    bool serving = true;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        if (id != Mdx::IMdiShell::ID || !serving)
            return {};
        return ztk::auto_ptr<Zcm::Interface>(shell.get());
    }
};

// Holds one component manager with two factories, the fake shell's and the module's, shared by all
// tests of the suite. What a test changes on the shell is put back in TearDown, so tests do not
// depend on their order.
class MemoryPaneModule : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // COM has to run on this thread before a test registers an interface in the Global
        // Interface Table.
        com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED);
        manager = new Zcm::CompMgrImp;
        shellComponent = new ShellFactory;
        manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shellComponent.get()));
        factory = MemoryPane::createComponentInstance(manager);
    }
    static void TearDownTestSuite()
    {
        // Undone in reverse: the module's factory first, then the shell and the manager it was
        // created with, and COM last, once nothing can hold an interface any more.
        factory = nullptr;
        shellComponent = nullptr;
        manager = nullptr;
        delete com;
        com = nullptr;
    }
    void TearDown() override
    {
        // Runs after the test body's locals are gone. A test whose worksheets refer to its own
        // accessors therefore has to clear this list itself before it returns; this line only
        // catches what is left.
        shell().opened.clear();
        shell().activated.clear();
        shell().active = nullptr;
        shellComponent->serving = true;
    }
    static FakeMdiShell& shell() { return *shellComponent->shell; }

    // Owned by the test and declared before whatever registers it in the Global Interface
    // Table, so that it outlives those registrations.
    static std::unique_ptr<PropertyAccessor> accessor(long start, long end, const wchar_t* name, bool connected = true)
    {
        auto made = std::make_unique<PropertyAccessor>(start, end);
        // A null name leaves the property out, which differs from an empty one: the display name
        // falls back to "Memory" for the first and stays blank for the second.
        if (name)
            made->properties[L"Name"] = name;
        made->properties[L"Connected"] = connected ? L"true" : L"false";
        return made;
    }

    static kcl::ScopedCoInitialize* com;
    static ztk::auto_ptr<Zcm::CompMgrImp> manager;
    static ztk::auto_ptr<ShellFactory> shellComponent;
    static ztk::auto_ptr<Zcm::ClassFactory> factory;
};

kcl::ScopedCoInitialize* MemoryPaneModule::com = nullptr;
ztk::auto_ptr<Zcm::CompMgrImp> MemoryPaneModule::manager;
ztk::auto_ptr<ShellFactory> MemoryPaneModule::shellComponent;
ztk::auto_ptr<Zcm::ClassFactory> MemoryPaneModule::factory;

} // namespace

// Checks the four interfaces the factory serves and the fixed answers of three of them; the
// fourth, the command handler, has tests of its own below.
TEST_F(MemoryPaneModule, FactoryIdentityNotificationAndPopup)
{
    for (unsigned long id : {3ul, 6ul, 101ul, 0x4301A721ul}) {
        const ztk::auto_ptr<Zcm::Interface> first = factory->createInterface(id);
        ASSERT_TRUE(first) << id;
        // The first object is still held while the second is made, so two equal addresses could
        // only mean a shared object, never reused memory.
        EXPECT_NE(first.get(), factory->createInterface(id).get()) << id;
    }
    // An id that is not served gives an empty pointer, not an exception.
    for (unsigned long id : {0ul, 5ul, 53ul, 0xA00015ul, 0xD4E2833Bul})
        EXPECT_FALSE(factory->createInterface(id)) << id;

    const auto info = interfaceOf<Zcm::IComponentInfo>(*factory, 3);
    EXPECT_STREQ(info->getName(), "KavrelMemoryPane");
    EXPECT_STREQ(info->getDescription(), "Kavrel MemoryPane");
    EXPECT_EQ(info->getVersion(), Zcm::Version(7, 4, 0, 0));
    EXPECT_EQ(info->getId(), 0xEDCEB36Eul);
    EXPECT_TRUE(info->initialize() && info->shutdown() && info->queryClose());

    const auto recipient = interfaceOf<Zcm::INotifyRecipient>(*factory, 6);
    // Just this one code is accepted: its neighbour and zero are refused, whether or not data
    // comes with them.
    EXPECT_TRUE(recipient->notify(0x00210045, nullptr));
    EXPECT_FALSE(recipient->notify(0x00210046, nullptr));
    EXPECT_FALSE(recipient->notify(0, "x"));

    const auto menus = interfaceOf<Zfw::Mfc::IMenuHandler>(*factory, 101);
    ASSERT_EQ(menus->getMenuButtonNumber(), 1ul);
    const auto popup = menus->getMenuButton(0);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->getType(), Zfw::Mfc::MenuItem::popup);
    EXPECT_EQ(popup->getPriority(), 100ul);
    // The cast to a reference throws if the popup is of another type, which fails the test just as
    // a wrong title would.
    EXPECT_EQ(dynamic_cast<Zfw::Mfc::MenuItem::ButtonText&>(*popup).getTitle(), "&Memory");
    EXPECT_FALSE(menus->getMenuButton(1));
    EXPECT_EQ(menus->getBitmapsNumber(), 0ul);
    EXPECT_FALSE(menus->getBitmap(0));
    // The module adds no items to its popup: the active memory worksheet does.
    Zfw::Mfc::MenuItemList entries;
    menus->getMenuItemList(entries, "&Memory");
    EXPECT_TRUE(entries.empty());
}

// A second entry call keeps the one "&Memory" popup: the shell would show the menu twice.
TEST_F(MemoryPaneModule, ASecondEntryCallKeepsOnePopup)
{
    // Runs against the same manager as the suite's own factory. Both the new and the old factory
    // are asked below, since a duplicate could show through either.
    const ztk::auto_ptr<Zcm::ClassFactory> again = MemoryPane::createComponentInstance(manager);
    ASSERT_TRUE(again);
    for (Zcm::ClassFactory* served : {again.get(), factory.get()}) {
        const auto menus = interfaceOf<Zfw::Mfc::IMenuHandler>(*served, 101);
        EXPECT_EQ(menus->getMenuButtonNumber(), 1ul);
        EXPECT_FALSE(menus->getMenuButton(1));
    }
}

// The handler claims both save commands only while the shell's active worksheet is a memory
// worksheet. It asks the shell on each call, so changing the active field between calls is enough
// to switch its answer.
TEST_F(MemoryPaneModule, SaveCommandsAreTakenWhileAMemoryWorksheetIsActive)
{
    MemoryPane::MemoryPaneDocumentTempl templ;
    const ztk::auto_ptr<Zfw::Document> document = templ.createDocument("");
    auto& mfcDocument = dynamic_cast<Zfw::Mfc::Document&>(*document);
    const ztk::auto_ptr<Zfw::Mfc::Worksheet> memory(new MemoryPane::MemoryPaneFrame(mfcDocument));
    // A worksheet of a foreign type, to show that the type of the active worksheet decides and not
    // merely that there is one.
    class OtherWorksheet : public Zfw::Mfc::Worksheet {};
    const ztk::auto_ptr<Zfw::Mfc::Worksheet> other(new OtherWorksheet);
    const auto menus = interfaceOf<Zfw::Mfc::IMenuHandler>(*factory, 101);

    for (UINT id : {Zfw::Mfc::Ids::MID_FILE_SAVE, Zfw::Mfc::Ids::MID_FILE_SAVE_AS}) {
        shell().active = memory.get();
        RecordingCmdUI update;
        // Claiming the update and leaving it disabled greys the menu entry; claiming the command
        // as well keeps it from being passed on as unhandled.
        EXPECT_TRUE(menus->onCmdMsg(id, CN_UPDATE_COMMAND_UI, &update, nullptr)) << id;
        EXPECT_FALSE(update.enabled);
        EXPECT_TRUE(menus->onCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;

        // With another worksheet or none, the handler must return false and also leave the UI
        // object alone (no calls recorded), so that whoever does own the command sets its state.
        for (Zfw::Mfc::Worksheet* active : {other.get(), static_cast<Zfw::Mfc::Worksheet*>(nullptr)}) {
            shell().active = active;
            RecordingCmdUI untouched;
            EXPECT_FALSE(menus->onCmdMsg(id, CN_UPDATE_COMMAND_UI, &untouched, nullptr)) << id;
            EXPECT_EQ(untouched.calls, 0);
        }
    }
    // Even with a memory worksheet active, an id other than the two save commands is not claimed.
    shell().active = memory.get();
    RecordingCmdUI another;
    EXPECT_FALSE(menus->onCmdMsg(57600, CN_UPDATE_COMMAND_UI, &another, nullptr));
}

TEST_F(MemoryPaneModule, DisplayNames)
{
    struct Case {
        // Addresses are signed as in the interface but must print as unsigned, in upper-case hex
        // without padding: a start of 0x80000000 is negative here, and an end of -1 has to come
        // out as 0xFFFFFFFF.
        long start, end;
        const wchar_t* name;
        const char* expected;
    } cases[] = {
        {0, 0xFFFF, nullptr, "Memory (0x0-0xFFFF)"},
        {0x1000, 0x1008, L"RAM", "RAM (0x1000-0x1008)"},
        {static_cast<long>(0x80000000u), -1, L"Flash", "Flash (0x80000000-0xFFFFFFFF)"},
        {0, 0x100, L"", " (0x0-0x100)"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<PropertyAccessor> made = accessor(c.start, c.end, c.name);
        EXPECT_EQ(MemoryPane::getAccessorDisplayName(made.get()), c.expected);
    }
    PropertyAccessor failing(0, 1);
    // Both getters now return E_FAIL. They still store an address, so the exception proves that
    // the HRESULT is looked at.
    failing.failing = true;
    EXPECT_THROW(MemoryPane::getAccessorDisplayName(&failing), _com_error);
}

// Three accessors with the middle one offline must give two commands, in the component's order.
// The component and accessors are locals that the module reaches through the Global Interface
// Table, and they outlive the command list declared after them.
TEST_F(MemoryPaneModule, TaskPanelListsOneCommandPerConnectedAccessor)
{
    FakeComponent component;
    const auto ram = accessor(0, 0xFFFF, nullptr);
    const auto offline = accessor(0, 0x100, L"Offline", false);
    const auto flash = accessor(0x10000, 0x20000, L"Flash");
    component.accessors = {ram.get(), offline.get(), flash.get()};
    const auto handler = interfaceOf<FrameCommon::IComponentCommandHandler>(*factory, 0x4301A721);

    FrameCommon::CommandDescriptors commands;
    handler->listCommands(new FrameCommon::CommandTargetGIT(&component), commands);
    // The filter is a flat list of names each followed by its value: a feature type and a
    // connected state.
    EXPECT_EQ(component.filter, (std::vector<std::wstring>{L"FeatureType", L"MemoryAccessor", L"Connected", L"true"}));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0]->getText(), "Memory (0x0-0xFFFF)");
    // Id and text are the same string, so the address range is part of what tells two commands
    // apart.
    EXPECT_EQ(commands[0]->getId(), "Memory (0x0-0xFFFF)");
    EXPECT_EQ(commands[1]->getText(), "Flash (0x10000-0x20000)");
    for (const auto& command : commands) {
        EXPECT_EQ(command->getKind(), 1);
        ICONINFO icon{};
        // GetIconInfo hands out copies of the icon's bitmaps, which the caller has to delete.
        ASSERT_TRUE(command->getIcon() && GetIconInfo(command->getIcon(), &icon));
        BITMAP image{};
        // A monochrome icon has no colour bitmap; its mask has the same width and is measured
        // instead.
        GetObjectA(icon.hbmColor ? icon.hbmColor : icon.hbmMask, sizeof image, &image);
        EXPECT_EQ(image.bmWidth, 16);
        DeleteObject(icon.hbmColor);
        DeleteObject(icon.hbmMask);
    }

    // A failing search, a project target and a non-component list nothing.
    component.failing = true;
    // The list still holds the two commands from above, so finding it empty shows that it is
    // cleared and not just left without additions.
    handler->listCommands(new FrameCommon::CommandTargetGIT(&component), commands);
    EXPECT_TRUE(commands.empty());
    handler->listCommands(new FrameCommon::CommandTargetProject, commands);
    EXPECT_TRUE(commands.empty());
    // A live COM object that does not answer for the component interface: the handler must cope
    // with the failed query.
    handler->listCommands(new FrameCommon::CommandTargetGIT(static_cast<IKV_MemoryAccessor*>(ram.get())), commands);
    EXPECT_TRUE(commands.empty());
}

// Worksheets are matched by the accessor's properties, not by its pointer: twin is a separate
// object with equal properties, while other has the same range and name and one property more.
TEST_F(MemoryPaneModule, OneWorksheetPerAccessorIdentifiedByItsProperties)
{
    const auto ram = accessor(0, 0xFFFF, L"RAM");
    const auto twin = accessor(0, 0xFFFF, L"RAM");
    const auto other = accessor(0, 0xFFFF, L"RAM");
    other->properties[L"Read"] = L"RamRead2";
    const auto handler = interfaceOf<FrameCommon::IComponentCommandHandler>(*factory, 0x4301A721);

    const ztk::auto_ptr<FrameCommon::CommandDescriptor> command(
        new MemoryPane::MemoryPaneCommandDescriptor("RAM", "RAM", static_cast<IKV_MemoryAccessor*>(ram.get()), nullptr));
    EXPECT_TRUE(handler->executeCommand(command));
    ASSERT_EQ(shell().opened.size(), 1u);
    // The second run finds the worksheet and activates it: the shell still has one opened
    // worksheet and now one recorded activation.
    EXPECT_TRUE(handler->executeCommand(command));
    EXPECT_EQ(shell().opened.size(), 1u);
    EXPECT_EQ(shell().activated, (std::vector<Zfw::Mfc::Worksheet*>{shell().opened[0].get()}));

    // Equal properties share the worksheet, a different value gets its own.
    MemoryPane::MemoryPaneFrame* shared =
        MemoryPane::openMemoryView(kcl::GIT_Ptr<IKV_MemoryAccessor>(static_cast<IKV_MemoryAccessor*>(twin.get())));
    EXPECT_EQ(shared, shell().opened[0].get());
    MemoryPane::MemoryPaneFrame* own =
        MemoryPane::openMemoryView(kcl::GIT_Ptr<IKV_MemoryAccessor>(static_cast<IKV_MemoryAccessor*>(other.get())));
    ASSERT_TRUE(own);
    EXPECT_NE(own, shared);
    EXPECT_EQ(MemoryPane::openMemoryFrameCount(), 2u);

    // A closed worksheet leaves the set: the command opens a new one.
    shell().opened.clear();
    // Dropping the shell's pointer was enough to end both worksheets, so the module's count must
    // not keep them alive.
    EXPECT_EQ(MemoryPane::openMemoryFrameCount(), 0u);
    EXPECT_TRUE(handler->executeCommand(command));
    EXPECT_EQ(shell().opened.size(), 1u);
    // The accessors are locals of this test, so the worksheet has to go before they do.
    shell().opened.clear();

    // Without an MDI shell nothing opens; the command still counts as handled. Another module's
    // descriptor is not this module's.
    shellComponent->serving = false;
    EXPECT_TRUE(handler->executeCommand(command));
    EXPECT_EQ(MemoryPane::openMemoryFrameCount(), 0u);
    // Copies the id, kind and text of the module's own command. Only the type differs, so the
    // refusal below shows that commands are recognised by type and not by id.
    class OtherDescriptor : public FrameCommon::CommandDescriptor {
        ztk::string getId() const override { return "RAM"; }
        int getKind() const override { return 1; }
        ztk::string getText() const override { return "RAM"; }
        HICON getIcon() const override { return nullptr; }
    };
    EXPECT_FALSE(handler->executeCommand(new OtherDescriptor));
}

TEST_F(MemoryPaneModule, TheMemoryPopupsEntriesComeFromTheWorksheet)
{
    using Zfw::Mfc::MenuItem;
    const auto ram = accessor(0, 0xFFFF, L"RAM");
    MemoryPane::MemoryPaneFrame* frame =
        MemoryPane::openMemoryView(kcl::GIT_Ptr<IKV_MemoryAccessor>(static_cast<IKV_MemoryAccessor*>(ram.get())));
    ASSERT_TRUE(frame);
    Zfw::Mfc::MenuItemList entries;
    frame->getMenuItemList(entries, "&Memory");
    // Plain tuples of command id, title and priority, so one comparison covers content, order and
    // count.
    std::vector<std::tuple<unsigned, std::string, unsigned long>> shown;
    for (const auto& entry : entries) {
        const auto* button = dynamic_cast<const MenuItem::Button*>(entry.get());
        ASSERT_TRUE(button);
        shown.emplace_back(button->getMessID(), button->getTitle().c_str(), button->getPriority());
    }
    EXPECT_EQ(shown, (std::vector<std::tuple<unsigned, std::string, unsigned long>>{
                         {MemoryPane::MID_MEMORY_UPLOAD, "Copy buffer to chip (Upload)...", 101},
                         {MemoryPane::MID_MEMORY_DOWNLOAD, "Save chip memory to file (Download)...", 102}}));
    // The popup's name must match exactly: a trailing blank is enough to miss. Both calls fill the
    // same list, so an entry added by either would show.
    Zfw::Mfc::MenuItemList other;
    frame->getMenuItemList(other, "&Memory ");
    frame->getMenuItemList(other, "&Edit");
    EXPECT_TRUE(other.empty());
    // The worksheet goes before the accessor it registered.
    shell().opened.clear();
}

// Leading white space is skipped and the number ends at the first character that is not a digit. A
// letter or underscore there spoils it, a blank or point does not: "12.5" and "12 ab" give 12,
// "12ab" and "12_" nothing. Too large values wrap at 32 bits, so 4294967297, which is 2^32 + 1,
// gives 1. A sign, or a prefix without digits, is refused.
TEST(MemoryPaneAddressText, Numbers)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"4096", 4096u},        {"0x1000", 4096u},    {" \t\r\n0X1000", 4096u}, {"  4096", 4096u},
        {"12.5", 12u},          {"0", 0u},            {"0xffffffff", 0xFFFFFFFFu}, {"4294967297", 1u},
        {"0x100000001", 1u},    {"12 ab", 12u},       {"0x10 ", 16u},           {"0x", std::nullopt},
        {"12ab", std::nullopt}, {"0x1G", std::nullopt}, {"12_", std::nullopt},  {"", std::nullopt},
        {"x12", std::nullopt},  {"-1", std::nullopt}, {"0x_1", std::nullopt},   {"0x1_", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryPane::parseAddressText(c.text), c.value) << '"' << c.text << '"';
    // A null pointer counts as no number, like an empty text.
    EXPECT_EQ(MemoryPane::parseAddressText(nullptr), std::nullopt);
}

// An upload needs an existing file and a valid offset, and its size field may stay empty. A
// download needs an offset and a size above zero, while its path may be empty or not exist yet.
TEST(MemoryPaneTransferInput, Table)
{
    cmn::testing::TempFolder folder;
    const std::string image = folder.file("image.hex");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the checks look at it. It holds only a HEX end record.
    std::ofstream(image) << ":00000001FF\n";
    const char* missing = "c:\\no\\such\\image.hex";
    constexpr int up = MemoryPane::FileBufferDlg::kUpload;
    constexpr int down = MemoryPane::FileBufferDlg::kDownload;
    // Numbers are checked more strictly than in the address box: a size of "1.5" is refused here,
    // though parseAddressText reads "12.5" as 12.
    struct Case {
        int mode;
        const char* path;
        const char* offset;
        const char* size;
        bool valid;
    } cases[] = {
        {up, image.c_str(), "0", "", true},
        {up, image.c_str(), "0x1000", "", true},
        {up, missing, "0", "", false},
        {up, "", "0", "", false},
        {up, image.c_str(), "12G", "", false},
        {up, image.c_str(), "", "", false},
        {up, image.c_str(), "0x", "", false},
        {down, "", "0x8000", "0x100", true},
        {down, missing, "0", "16", true},
        {down, "", "0x8000", "0", false},
        {down, "", "0x8000", "", false},
        {down, "", "0x8000", "1.5", false},
        {down, "", "-5", "1", false},
        {down, "", "12G", "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryPane::transferInputValid(c.mode, c.path, c.offset, c.size), c.valid)
            << c.mode << " '" << c.path << "' '" << c.offset << "' '" << c.size << "'";
}
