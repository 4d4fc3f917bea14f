// FrameCommon's events, command targets, descriptors and exceptions, without windows.
#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Exceptions.h"
#include "FrameCommon/Project.h"
#include "TestComponent.h"
#include "TestModules.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace FrameCommon;

// COM for the test's thread, multithreaded like the shell's worker threads.
class ComScope
{
public:
    ComScope() { ::CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~ComScope() { ::CoUninitialize(); }
};

// Adds one to the caller's counter when it is destroyed, so a test can see when the last reference
// goes. The counter must outlive the target.
class CountedTarget : public EventTarget
{
public:
    explicit CountedTarget(int& destroyed) : m_destroyed(destroyed) {}
    ~CountedTarget() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

TEST(FrameCommonEvent, ThePayloadGoesWithTheLastReferenceToTheEvent)
{
    int destroyed = 0;
    {
        // The test keeps no pointer to the target, so only the event holds it alive.
        ztk::auto_ptr<Event> event(new Event(Event::ComponentAdded, new CountedTarget(destroyed)));
        EXPECT_EQ(event->getType(), 5u);
        ztk::auto_ptr<Event> copy = event;  // a handler keeping the event keeps the payload
        event.reset();
        ASSERT_TRUE(copy->getTarget());
        EXPECT_NE(dynamic_cast<CountedTarget*>(copy->getTarget().get()), nullptr);
        EXPECT_EQ(destroyed, 0);
    }
    // The copy went out of scope with the block and took event and payload along; a count of
    // exactly 1 also rules out a second deletion.
    EXPECT_EQ(destroyed, 1);

    // An event may have no target, so a handler has to test getTarget() before using it.
    ztk::auto_ptr<Event> bare(new Event(Event::ProjectReleased));
    EXPECT_FALSE(bare->getTarget());
}

TEST(FrameCommonEvent, TypesHaveTheShellsNumbers)
{
    // The unary plus turns each constant into a temporary value, so the reference parameters of
    // EXPECT_EQ do not bind to the constant itself.
    EXPECT_EQ(+Event::ProjectLoaded, 1u);
    EXPECT_EQ(+Event::ProjectReleased, 2u);
    EXPECT_EQ(+Event::ProjectDisconnected, 3u);
    EXPECT_EQ(+Event::ProjectConnected, 4u);
    EXPECT_EQ(+Event::ComponentAdded, 5u);
    EXPECT_EQ(+Event::ComponentRemoved, 6u);
    EXPECT_EQ(+Event::RecentDocumentsChanged, 10u);
    EXPECT_EQ(+Event::AppSettingsChanged, 11u);
    EXPECT_EQ(+IEventNotifier::ID, 0xA557F529u);
    EXPECT_EQ(+IEventHandler::ID, 0xAC05BA77u);
    EXPECT_EQ(+IAppSettings::ID, 0xB33C2200u);
    EXPECT_EQ(+IProject::ID, 0xD4E2833Bu);
    EXPECT_EQ(+IComponentCommandHandler::ID, 0x4301A721u);
}

// One helper makes the target and another casts it, which works only while both see the same type
// information for the class. The targets without a GIT object show that the cast can also fail.
TEST(FrameCommonTargets, TargetsMadeInOneModuleAreCastInAnother)
{
    ComScope com;
    IKV_ElectronicComponentPtr component = fctest::makeTestComponent(L"chip");

    ztk::auto_ptr<EventTarget> eventTarget(fctestMakeEventTarget(component));
    EventTargetGIT* eventGIT = fctestAsEventTargetGIT(eventTarget.get());
    ASSERT_NE(eventGIT, nullptr);
    // The helper's cast and the test's own must arrive at the same address.
    EXPECT_EQ(eventGIT, dynamic_cast<EventTargetGIT*>(eventTarget.get()));
    int destroyed = 0;
    ztk::auto_ptr<EventTarget> plain(new CountedTarget(destroyed));
    EXPECT_EQ(fctestAsEventTargetGIT(plain.get()), nullptr);

    ztk::auto_ptr<CommandTarget> commandTarget(fctestMakeCommandTarget(component));
    CommandTargetGIT* commandGIT = fctestAsCommandTargetGIT(commandTarget.get());
    ASSERT_NE(commandGIT, nullptr);
    EXPECT_EQ(commandGIT->getComponent().GetInterfacePtr(), component.GetInterfacePtr());

    ztk::auto_ptr<CommandTarget> project(new CommandTargetProject);
    EXPECT_EQ(fctestAsCommandTargetGIT(project.get()), nullptr);
    EXPECT_NE(dynamic_cast<CommandTargetProject*>(project.get()), nullptr);
}

TEST(FrameCommonTargets, AGitTargetGivesTheComponentOnAnotherThread)
{
    // Declared outside the inner block, so the targets are dropped while COM is still initialized
    // on this thread.
    ComScope com;
    {
        IKV_ElectronicComponentPtr component = fctest::makeTestComponent(L"chip-7");
        ztk::auto_ptr<CommandTarget> commandTarget(new CommandTargetGIT(component));
        ztk::auto_ptr<EventTarget> eventTarget(new EventTargetGIT(component));
        component = nullptr;  // the table keeps the component

        _bstr_t commandId, eventId;
        std::thread worker([&] {
            // The worker enters COM for itself before it reads the table. Both fetched pointers
            // end with their if blocks, so they are released before this scope leaves COM.
            ComScope workerCom;
            auto* gitCommand = dynamic_cast<CommandTargetGIT*>(commandTarget.get());
            if (IKV_ElectronicComponentPtr fetched = gitCommand->getComponent())
            {
                BSTR id = nullptr;
                fetched->get_InstanceId(&id);
                // Attach takes over the string that get_InstanceId allocated, so nothing is freed
                // by hand.
                commandId.Attach(id);
            }
            auto* gitEvent = dynamic_cast<EventTargetGIT*>(eventTarget.get());
            if (IKV_ElectronicComponentPtr fetched = gitEvent->getObject())
            {
                BSTR id = nullptr;
                fetched->get_InstanceId(&id);
                eventId.Attach(id);
            }
        });
        // The ids are plain variables written by the worker; they may be read only after the join.
        worker.join();
        EXPECT_EQ(commandId, _bstr_t(L"chip-7"));
        EXPECT_EQ(eventId, _bstr_t(L"chip-7"));
        // Still one component: the targets keep it although the local pointer was cleared, and
        // fetching it twice made no copy.
        EXPECT_EQ(fctest::TestComponent::alive.load(), 1);
    }
    // Dropping the targets revokes the registrations, and the component goes.
    EXPECT_EQ(fctest::TestComponent::alive.load(), 0);
}

TEST(FrameCommonTargets, EmptyAndForeignObjectsGiveNoComponent)
{
    ComScope com;
    CommandTargetGIT empty(nullptr);
    EXPECT_TRUE(empty.getGIT().empty());
    EXPECT_FALSE(empty.getObject());
    EXPECT_FALSE(empty.getComponent());

    // An object that is no component: the object reads back, the component does not.
    UnknownPtr marshaler;
    // The free-threaded marshaler serves here as a ready COM object that has IUnknown but not the
    // component interface.
    ASSERT_EQ(::CoCreateFreeThreadedMarshaler(nullptr, &marshaler), S_OK);
    CommandTargetGIT foreign(marshaler);
    EXPECT_TRUE(foreign.getObject());
    EXPECT_FALSE(foreign.getComponent());
}

TEST(FrameCommonExceptions, CodesAndTextsAreKept)
{
    // The member is a kcl::Exception by value, so each derived object is sliced to its base; code
    // and text must survive that because the base holds them.
    struct Case
    {
        kcl::Exception error;
        HRESULT code;
        const char* text;
    } cases[] = {
        {ECommand("Invalid parameter."), 2, "Invalid parameter."},
        {EProject("Saving settings was canceled."), 3, "Saving settings was canceled."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_STREQ(c.error.what(), c.text);
    }
    // Caught by reference, the exception keeps its derived type, unlike the sliced copies above.
    try
    {
        throw ECommand("Invalid parameter.");
    }
    catch (const kcl::Exception& caught)
    {
        EXPECT_NE(dynamic_cast<const ECommand*>(&caught), nullptr);
        EXPECT_EQ(caught.code(), +ECommand::Code);
    }
    EXPECT_THROW(throw EProject("x"), std::exception);
}

// A descriptor with fixed answers; the icon handle is only passed through and stays the caller's.
class ViewCommand : public CommandDescriptor
{
public:
    explicit ViewCommand(HICON icon) : m_icon(icon) {}
    ztk::string getId() const override { return "ViewDump"; }
    int getKind() const override { return KindView; }
    ztk::string getText() const override { return "Dump"; }
    HICON getIcon() const override { return m_icon; }

private:
    HICON m_icon;
};

// A component's handler as the shell sees it: listing fills the list, execute takes its own.
class DumpHandler : public IComponentCommandHandler
{
public:
    void listCommands(ztk::auto_ptr<CommandTarget> target, CommandDescriptors& commands) override
    {
        // Emptied before the target is looked at, so entries from an earlier call do not remain
        // when the target is not the project.
        commands.clear();
        if (dynamic_cast<CommandTargetProject*>(target.get()))
            commands.push_back(new ViewCommand(nullptr));
    }
    bool executeCommand(ztk::auto_ptr<CommandDescriptor> descriptor) override
    {
        // The null test has to come first: an empty descriptor gives false and is not
        // dereferenced.
        return descriptor && descriptor->getId() == "ViewDump";
    }
};

TEST(FrameCommonCommands, DescriptorsAndHandlersAnswerThroughTheirBases)
{
    HICON icon = ::LoadIcon(nullptr, IDI_APPLICATION);
    ztk::auto_ptr<CommandDescriptor> descriptor(new ViewCommand(icon));
    const CommandDescriptor& base = *descriptor;
    EXPECT_EQ(base.getId(), "ViewDump");
    EXPECT_EQ(base.getKind(), +CommandDescriptor::KindView);
    EXPECT_EQ(base.getText(), "Dump");
    EXPECT_EQ(base.getIcon(), icon);
    EXPECT_EQ(+CommandDescriptor::KindDatabaseScript, 2);

    // Held as the general interface and then cast to the handler, so the calls below go through
    // the base classes alone.
    ztk::auto_ptr<Zcm::Interface> served(new DumpHandler);
    auto* handler = dynamic_cast<IComponentCommandHandler*>(served.get());
    ASSERT_NE(handler, nullptr);
    // The list starts with one old entry, so finding it empty after the first call proves that the
    // handler cleared it.
    CommandDescriptors commands{descriptor};
    handler->listCommands(new CommandTargetGIT(nullptr), commands);
    EXPECT_TRUE(commands.empty());
    handler->listCommands(new CommandTargetProject, commands);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]->getText(), "Dump");
    EXPECT_TRUE(handler->executeCommand(commands[0]));
    EXPECT_FALSE(handler->executeCommand(nullptr));
}

// Windows keeps window handles within 32 significant bits, also in 64-bit processes, so the trip
// through long loses nothing; 0 comes back as null.
TEST(FrameCommonProject, TheParentWindowCrossesAs32Bits)
{
    HWND desktop = ::GetDesktopWindow();
    long handle = IProject::windowToLong(desktop);
    EXPECT_EQ(IProject::windowFromLong(handle), desktop);
    EXPECT_EQ(IProject::windowFromLong(0), nullptr);
}

} // namespace
