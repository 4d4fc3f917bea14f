// The capture path without the view's window: the hex lines of a block, the order of a batch
// and the trim rule, the listener's answers, the project's dispatchers as the view numbers and
// subscribes them (a project of the test's own); and the module's interfaces.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ClassFactory.h"
#include "DumpEntry.h"
#include "DumpIds.h"
#include "DumpListener.h"
#include "DumpView.h"
#include "FakeProject.h"
#include "TestSupport.h"

#include "DialogAnswerer.h"
#include "FrameCommon/Project.h"
#include "Zfw/Msg.h"
#include "kcl/ScopedCoInitialize.h"

#include <string>

using Dump::DumpEntry;
using Dump::DumpView;
using namespace dumptest;

namespace {

// The expected texts rely on byteArray filling the block with 00, 01, 02 and so on. The time is
// 0.0 because no line shows it.
std::string linesOf(long direction, long count, const char* prefix, long lowerBound = 0)
{
    const SafeArrayHolder data = byteArray(count, lowerBound);
    const DumpEntry entry(direction, 0.0, data.get(), prefix);
    return Dump::formatDumpLines(entry);
}

// The mask keeps a value to two digits, so the four chars of field hold the digits, the space and
// the terminator. The space after the last byte belongs to the result, as a dump line has it too,
// just before its line end.
std::string sixteenFrom(int first)
{
    std::string fields;
    char field[4];
    for (int i = 0; i < 16; ++i) {
        snprintf(field, sizeof field, "%02X ", (first + i) & 0xFF);
        fields += field;
    }
    return fields;
}

TEST(DumpFormat, BlocksGiveSixteenBytesALineWithTheirOffsetPrefixAndMark)
{
    struct Case {
        long direction;
        long count;
        const char* prefix;
        std::string expected;
    };
    // Direction 2 gives '>', 1 gives '<', and other numbers such as 1000 and 7 give ':'. With 17
    // bytes the first line takes 00 to 0F, and the last byte, 10, starts a second line at offset
    // 0010. An empty block gives no text at all, not even an offset.
    const Case cases[] = {
        {2, 16, "03", "03>0000: " + sixteenFrom(0) + "\r\n"},
        {1, 17, "03", "03<0000: " + sixteenFrom(0) + "\r\n03<0010: 10 \r\n"},
        {2, 18, "03", "03>0000: " + sixteenFrom(0) + "\r\n03>0010: 10 11 \r\n"},
        {1000, 2, "100", "100:0000: 00 01 \r\n"},
        {7, 1, "00", "00:0000: 00 \r\n"},
        {2, 0, "03", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.direction, c.count, c.prefix), c.expected) << c.count << " bytes, " << c.prefix;
    // The bytes are read from the array's own lower bound; the offsets count from its start.
    EXPECT_EQ(linesOf(2, 2, "01", 0x1000), "01>0000: 00 01 \r\n");
    // Offsets past 0xFFFF take more digits.
    const std::string big = linesOf(2, 0x10001, "00");
    // Of 0x10001 bytes the last has index 0x10000, a multiple of 16, so it stands alone on its
    // line; its value has wrapped round to 00.
    EXPECT_NE(big.find("00>10000: 00 \r\n"), std::string::npos);
}

TEST(DumpFormat, ElementsConvertToBytesAndABadOneEndsTheText)
{
    // An array of variants instead of plain bytes: the number 0xAB gives AB, the string "12" is
    // read as decimal and gives 0C, and 300 does not fit a byte.
    SAFEARRAYBOUND bound{3, 0};
    const SafeArrayHolder data(SafeArrayCreate(VT_VARIANT, 1, &bound));
    VARIANT element;
    V_VT(&element) = VT_I4;
    V_I4(&element) = 0xAB;
    long index = 0;
    SafeArrayPutElement(data.get(), &index, &element);
    V_VT(&element) = VT_BSTR;
    V_BSTR(&element) = SysAllocString(L"12");
    index = 1;
    SafeArrayPutElement(data.get(), &index, &element);
    // SafeArrayPutElement stored a copy of the string, so the test still owns its own and frees it
    // before the variant is used for a number again.
    VariantClear(&element);
    V_VT(&element) = VT_I4;
    V_I4(&element) = 300;  // no byte
    index = 2;
    SafeArrayPutElement(data.get(), &index, &element);
    const DumpEntry entry(2, 0.0, data.get(), "05");
    // The text stops at the element that fails: the two bytes before it stay, but the line lacks
    // the \r\n that a finished line ends with.
    EXPECT_EQ(Dump::formatDumpLines(entry), "05>0000: AB 0C ");

    // The entry keeps a copy: the caller's array may go.
    SAFEARRAYBOUND one{1, 0};
    SAFEARRAY* words = SafeArrayCreate(VT_I4, 1, &one);
    // An array of longs is refused in the constructor, before any formatting. The array remains
    // the test's, which destroys it afterwards.
    EXPECT_THROW(DumpEntry(2, 0.0, words, "05"), _com_error);
    SafeArrayDestroy(words);
}

// One COM apartment spans all tests of the suite. It is held by pointer so that it is entered and
// left in the suite's set-up and tear-down, not during static initialisation and destruction.
class DumpCapture : public testing::Test {
protected:
    static void SetUpTestSuite() { com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite()
    {
        delete com;
        com = nullptr;
    }
    static kcl::ScopedCoInitialize* com;
};

kcl::ScopedCoInitialize* DumpCapture::com = nullptr;

TEST_F(DumpCapture, ABatchIsShownInTimeOrderAndTheTrimCountsTexts)
{
    DumpView view;
    view.applyOptions({}, {"Send (>)"});
    const SafeArrayHolder data = byteArray(1);
    // The later entry is added first, so the expected text comes out right only if sortPending
    // reorders the batch by time (5.1 before 5.2) before flush writes it.
    view.addEntry(data.get(), "00", 2, 5.2);
    view.addEntry(data.get(), "01", 2, 5.1);
    view.sortPending();
    view.flush();
    EXPECT_EQ(textOf(view), "01>0000: 00 \r\n00>0000: 00 \r\n");
    // The three results equal the first argument plus the second minus 4001: 3990 + 20 gives 9,
    // 3980 + 20 gives -1 and 4001 + 0 gives 0. A total of exactly 4000 is therefore still below
    // zero.
    EXPECT_EQ(DumpView::excessLines(3990, 20), 9);
    EXPECT_EQ(DumpView::excessLines(3980, 20), -1);
    EXPECT_EQ(DumpView::excessLines(4001, 0), 0);
}

TEST_F(DumpCapture, OnlyShownDirectionsGiveText)
{
    DumpView view;
    const SafeArrayHolder data = byteArray(1);
    view.applyOptions({}, {"Send (>)", "User (:)"});
    // The names stand for direction numbers: "Send (>)" is 2 and "User (:)" is 1000.
    EXPECT_EQ(view.shownDirections(), (std::vector<long>{2, 1000}));
    const DumpEntry sent(2, 0, data.get(), "00"), received(1, 0, data.get(), "00"), user(1000, 0, data.get(), "00"),
        other(3, 0, data.get(), "00");
    EXPECT_FALSE(view.formatEntry(sent).empty());
    EXPECT_TRUE(view.formatEntry(received).empty());
    EXPECT_FALSE(view.formatEntry(user).empty());
    // The choice goes by number, not by mark: direction 3 stays hidden with "User (:)" chosen,
    // although formatDumpLines gives a number without a mark of its own, such as 7, the same ':'.
    EXPECT_TRUE(view.formatEntry(other).empty());
    view.applyOptions({}, {});
    EXPECT_TRUE(view.formatEntry(sent).empty());
}

TEST_F(DumpCapture, ListenerQueuesUntilDetachedAndRefusesArraysOfOtherTypes)
{
    DumpView view;
    view.applyOptions({}, {"Receive (<)"});
    // The prefix is fixed when the listener is made, and the entries it queues carry it into their
    // lines.
    const ATL::CComPtr<Dump::DumpListener> listener = view.createListener("07");
    ASSERT_TRUE(listener);
    const SafeArrayHolder data = byteArray(2);
    EXPECT_EQ(listener->OnDump(1, 1.0, data.get()), S_OK);
    SAFEARRAYBOUND one{1, 0};
    SAFEARRAY* words = SafeArrayCreate(VT_I4, 1, &one);
    // The constructor's error for a wrong element type must not leave the COM method as an
    // exception; it arrives as E_FAIL and nothing is queued.
    EXPECT_EQ(listener->OnDump(1, 2.0, words), E_FAIL);
    SafeArrayDestroy(words);
    listener->detach();
    // A detached listener still answers S_OK, so the sender sees no error, but the block is
    // dropped: the text below holds the first call's line alone.
    EXPECT_EQ(listener->OnDump(1, 3.0, data.get()), S_OK);
    view.flush();
    EXPECT_EQ(textOf(view), "07<0000: 00 01 \r\n");
}

TEST_F(DumpCapture, ConnectedDispatchersAreNumberedInOrderAndSubscribedAtOnce)
{
    const ATL::CComPtr<FakeProject> project = FakeProject::create();
    // Settings and Aux each have one of their two flags off and are not listed. They use up no
    // number either, which is why Messenger becomes 01.
    project->addComponent(L"Scaler", {{L"Stream", true, true}, {L"Settings", false, true}, {L"Aux", true, false}});
    project->addComponent(L"Bridge", {{L"Messenger", true, true}});
    DumpView view;
    Dump::DispatcherList found;
    {
        DumpView probe;
        // No window and no project: nothing (the set-up goes on with nothing).
        probe.enumerateDispatchers(found);
        EXPECT_TRUE(found.empty());
    }
    // Cancel in the set-up dialog: the view is to go, nothing stays subscribed.
    {
        // The answerer has to exist before initialize is called, since the set-up dialog is
        // answered while that call is still running.
        const kvtest::DialogAnswerer answer(IDCANCEL);
        EXPECT_FALSE(view.initialize(IKV_ProjectPtr(project.p)));
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(project->components[0]->features[0]->listenerCount(), 0u);
    // Cancel removes the listeners but leaves the list of dispatchers in the view, and
    // applyOptions further down looks its names up there.
    ASSERT_EQ(view.allDispatchers().size(), 2u);
    EXPECT_EQ(view.allDispatchers()[0]->displayName, "Stream On Scaler (00)");
    EXPECT_EQ(view.allDispatchers()[1]->displayName, "Messenger On Bridge (01)");
    EXPECT_EQ(view.allDispatchers()[1]->name, "Messenger On Bridge");
    // The feature has no listener now but has heard one: the set-up had subscribed it, and Cancel
    // took that back.
    EXPECT_EQ(project->components[0]->features[0]->everHeard.size(), 1u);

    // The choice subscribes by display name; names the view never knew are ignored.
    view.applyOptions({"Messenger On Bridge (01)", "Aux On Scaler (02)"}, {"Receive (<)"});
    ASSERT_EQ(view.chosenDispatchers().size(), 1u);
    FakeFeature& messenger = *project->components[1]->features[0];
    ASSERT_EQ(messenger.listenerCount(), 1u);
    // One result comes back per listener. The bytes count up from 0xA0, hence A0 A1 in the text.
    EXPECT_EQ(messenger.deliver(1, 1.0, bytes(2, 0xA0)), std::vector<HRESULT>{S_OK});
    view.flush();
    EXPECT_EQ(textOf(view), "01<0000: A0 A1 \r\n");

    // A refused subscription raises with the dispatcher's text and leaves the earlier ones.
    messenger.refuseNextAdd = 0x80045652;
    try {
        // Messenger is still subscribed from the choice above. Its count of 0 afterwards shows
        // that applyOptions drops the old subscription before it asks for the new one, so a
        // refusal leaves the dispatcher with none. Stream comes earlier in the order and keeps its
        // new one.
        view.applyOptions({"Stream On Scaler (00)", "Messenger On Bridge (01)"}, {"Send (>)"});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Feature is not connected");
    }
    EXPECT_EQ(project->components[0]->features[0]->listenerCount(), 1u);
    EXPECT_EQ(messenger.listenerCount(), 0u);
}

TEST_F(DumpCapture, TheHundredAndFirstDispatcherHasAThreeDigitPrefix)
{
    const ATL::CComPtr<FakeProject> project = FakeProject::create();
    std::vector<std::tuple<std::wstring, bool, bool>> features;
    // Numbering starts at 0, so 101 features reach number 100, the first that outgrows the
    // two-digit padding.
    for (int i = 0; i < 101; ++i)
        features.emplace_back(L"F" + std::to_wstring(i), true, true);
    project->addComponent(L"Chip", features);
    DumpView view;
    {
        const kvtest::DialogAnswerer answer(IDOK);
        EXPECT_TRUE(view.initialize(IKV_ProjectPtr(project.p)));
    }
    ASSERT_EQ(view.allDispatchers().size(), 101u);
    // OK without any change in the dialog chooses every dispatcher.
    EXPECT_EQ(view.chosenDispatchers().size(), 101u);
    EXPECT_EQ(project->components[0]->features[7]->listenerCount(), 1u);
    EXPECT_EQ(view.allDispatchers()[100]->displayName, "F100 On Chip (100)");
    view.applyOptions({"F100 On Chip (100)"}, {"Send (>)"});
    project->components[0]->features[100]->deliver(2, 0.0, bytes(1, 0x5A));
    view.flush();
    EXPECT_EQ(textOf(view), "100>0000: 5A \r\n");
    // An empty choice ends the subscriptions as well as hiding the directions.
    view.applyOptions({}, {});
    EXPECT_EQ(project->components[0]->features[100]->listenerCount(), 0u);
}

// ---- the module ----

class ShellProject : public FrameCommon::IProject {
public:
    // The core project is the one real thing this shell gives out; the other methods do nothing or
    // return a fixed answer. A null core is allowed and stands for a shell without a project.
    explicit ShellProject(IKV_Project* core) : core(core) {}
    void getCommands(ztk::auto_ptr<FrameCommon::CommandTarget>, FrameCommon::CommandDescriptors&) override {}
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor>) override { return false; }
    void loadLastProject() override {}
    void loadSettingsFile(ztk::string) override {}
    void loadSettings() override {}
    void saveSettingsFile(ztk::string) override {}
    void saveSettingsAs() override {}
    void showConnectionSettings(long) override {}
    IKV_ProjectPtr getCoreProject() override { return core; }
    IPrintLoggerPtr getPrintLogger() override { return {}; }
    void registerFrame(ztk::auto_ptr<ztk::ref_obj>) override {}
    void unregisterFrame(ztk::auto_ptr<ztk::ref_obj>) override {}
    bool queryCloseFrames() override { return true; }
    bool closeFrames() override { return true; }
    void addRecentDocument(ztk::string, bool) override {}
    void getRecentDocuments(std::vector<ztk::string>&) override {}

    IKV_ProjectPtr core;
};

// Serves the project interface and nothing else. A request for the MDI shell thus gets an empty
// pointer, which makes openDumpView return false. The core is not owned, so the test must keep its
// project alive; it is read at each request, so a change takes effect with the next one.
class ShellFactory : public Zcm::ClassFactory {
public:
    IKV_Project* core = nullptr;
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        if (id != FrameCommon::IProject::ID)
            return {};
        return ztk::auto_ptr<Zcm::Interface>(new ShellProject(core));
    }
};

// Has the same id and text as the module's own command, yet executeCommand refuses it, so those
// strings are not enough to make a descriptor the module's.
class OtherDescriptor : public FrameCommon::CommandDescriptor {
public:
    ztk::string getId() const override { return "ViewDump"; }
    int getKind() const override { return KindView; }
    ztk::string getText() const override { return "Dump"; }
    HICON getIcon() const override { return nullptr; }
};

TEST_F(DumpCapture, ModuleServesItsInterfacesAndOffersDumpForAConnectedProjectOnly)
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager(new Zcm::CompMgrImp);
    // Kept here as well as in the manager, so that the core can be set after the module has been
    // created.
    const ztk::auto_ptr<ShellFactory> shell(new ShellFactory);
    manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shell.get()));
    const ztk::auto_ptr<Zcm::ClassFactory> factory = Dump::createComponentInstance(manager);
    // In this order: the component's description, the notification recipient, the menu handler and
    // the command handler, as the casts below confirm. An id the module does not know gives an
    // empty pointer.
    for (unsigned long id : {3ul, 6ul, 101ul, 0x4301A721ul})
        EXPECT_TRUE(factory->createInterface(id)) << id;
    EXPECT_FALSE(factory->createInterface(5));

    const ztk::auto_ptr<Zcm::Interface> info = factory->createInterface(3);
    auto* component = dynamic_cast<Zcm::IComponentInfo*>(info.get());
    ASSERT_TRUE(component);
    EXPECT_STREQ(component->getName(), "KavrelDump");
    EXPECT_EQ(component->getId(), 0xE6590F68ul);
    EXPECT_EQ(component->getVersion(), Zcm::Version(7, 4, 0, 0));
    const ztk::auto_ptr<Zcm::Interface> notified = factory->createInterface(6);
    auto* recipient = dynamic_cast<Zcm::INotifyRecipient*>(notified.get());
    ASSERT_TRUE(recipient);
    EXPECT_TRUE(recipient->notify(0x00210045, ""));
    EXPECT_FALSE(recipient->notify(0x00210046, ""));
    const ztk::auto_ptr<Zcm::Interface> menus = factory->createInterface(101);
    auto* menu = dynamic_cast<Zfw::Mfc::IMenuHandler*>(menus.get());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->getMenuButtonNumber(), 1ul);
    // The single button has index 0; an index past the end gives null instead of raising.
    EXPECT_FALSE(menu->getMenuButton(1));
    EXPECT_EQ(menu->getBitmapsNumber(), 0ul);
    EXPECT_FALSE(menu->onCmdMsg(Dump::MID_DUMP_OPTIONS, CN_COMMAND, nullptr, nullptr));
    // The command ids are registered by name at run time, so asking again for the same name has to
    // return the same number.
    EXPECT_EQ(Dump::MID_DUMP_OPTIONS, Zfw::Msg::requestWindowMessage("MID_DUMP_OPTIONS"));
    EXPECT_NE(Dump::MID_DUMP_OPTIONS, Dump::MID_DUMP_CLEAR);

    const ztk::auto_ptr<Zcm::Interface> handled = factory->createInterface(0x4301A721);
    auto* commands = dynamic_cast<FrameCommon::IComponentCommandHandler*>(handled.get());
    ASSERT_TRUE(commands);
    const ATL::CComPtr<FakeProject> project = FakeProject::create();
    FrameCommon::CommandDescriptors listed;
    // The same list goes through all the calls below, so the final size of 1 also depends on the
    // earlier ones adding nothing.
    commands->listCommands(new FrameCommon::CommandTargetProject, listed);
    EXPECT_TRUE(listed.empty());  // no core project
    shell->core = project;
    project->connected = false;
    commands->listCommands(new FrameCommon::CommandTargetProject, listed);
    EXPECT_TRUE(listed.empty());
    project->connected = true;
    // Asked while the project is connected, so that the kind of target is the sole reason for the
    // empty list.
    commands->listCommands(new FrameCommon::CommandTargetGIT(project.p), listed);
    EXPECT_TRUE(listed.empty());  // a component's commands are not the dump's
    commands->listCommands(new FrameCommon::CommandTargetProject, listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->getId(), "ViewDump");
    EXPECT_EQ(listed[0]->getKind(), 1);
    EXPECT_EQ(listed[0]->getText(), "Dump");
    EXPECT_TRUE(listed[0]->getIcon());
    EXPECT_FALSE(commands->executeCommand(new OtherDescriptor));
    // Without an MDI shell nothing opens, and the command is still handled.
    EXPECT_TRUE(commands->executeCommand(listed[0]));
}

} // namespace
