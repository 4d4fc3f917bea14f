// viewConsole against a fake MDI shell of the test's (its open and activate recorded, no windows):
// one console per component object, a refused open leaves nothing behind, no shell opens nothing.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ClassFactory.h"
#include "ConsoleWindows.h"
#include "TerminalFrame.h"
#include "TestObjects.h"

#include "Mdx/IMdiShell.h"
#include "kcl/ScopedCoInitialize.h"

#include <vector>

namespace {

// Drives Console::viewConsole against a shell that opens no windows and writes down what it was
// asked to do. The record lives in the shell factory, and the short-lived shell objects made for
// each request write into it by reference, so the tests can read it at any time. It also stands
// for the shell's ownership of open worksheets: a frame lives on as long as the record or a test
// holds it, and the count of open consoles follows from that. Tests switch the record or the
// factory to refuse, then compare the frame returned, the record and the count.
struct ShellRecord {
    bool accepts = true;
    // Owning pointers: they keep opened frames alive after viewConsole returns, and clearing the
    // list plays the part of closing them.
    std::vector<ztk::auto_ptr<Zfw::Mfc::Worksheet>> opened;
    // Plain addresses for comparison, with no ownership; they may outlast their frames and must
    // not be dereferenced after that.
    std::vector<Zfw::Mfc::Worksheet*> activated;
};

class RecordingShell : public Mdx::IMdiShell {
public:
    explicit RecordingShell(ShellRecord& record) : record(record) {}
    Zfw::Mfc::Worksheet* getActiveWorksheet() override { return nullptr; }
    void activateWorksheet(Zfw::Mfc::Worksheet* worksheet) override { record.activated.push_back(worksheet); }
    void rebuildTitle() override {}
    void addTitlePart(unsigned long, const ztk::string&) override {}
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long kind) override
    {
        // Refuses before anything is recorded, so the test holds no pointer to a refused frame and
        // cannot keep it alive by accident.
        if (!record.accepts || kind != Mdx::IMdiShell::mdiChild)
            return false;
        record.opened.push_back(worksheet);
        return true;
    }
    bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    void showWorksheet(Zfw::Mfc::Worksheet*) override {}
    void hideWorksheet(Zfw::Mfc::Worksheet*) override {}

    // Belongs to ShellFactory, which must outlive the shells it makes.
    ShellRecord& record;
};

class ShellFactory : public Zcm::ClassFactory {
public:
    ShellRecord record;
    // When false, the factory stays registered but gives no shell, which to the module looks like
    // a program without one.
    bool serves = true;
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        if (id != Mdx::IMdiShell::ID || !serves)
            return {};
        return ztk::auto_ptr<Zcm::Interface>(new RecordingShell(record));
    }
};

// A component with no properties: two of them have equal (empty) property lists.
using FakeComponent = consoletest::EmptyComponent;

class ViewConsoleTest : public testing::Test {
protected:
    void SetUp() override
    {
        manager = new Zcm::CompMgrImp;
        shell = new ShellFactory;
        manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>(shell.get()));
        factory = Console::createComponentInstance(manager);
    }
    // Frames are released first, while the components, the manager and COM are still there; the
    // hooks are reset after that.
    void TearDown() override
    {
        shell->record.opened.clear();
        shell->record.activated.clear();
        Console::consoleWindows() = Console::ConsoleWindows();
    }

    // Each call wraps the component in a new holder, so finding an open console again has to
    // depend on the object, not on the holder.
    kcl::GIT_Ptr<IKV_ElectronicComponent> held(FakeComponent& component)
    {
        return kcl::GIT_Ptr<IKV_ElectronicComponent>(&component);
    }

    // Declared first and therefore destroyed last, after the members below that may still release
    // COM objects.
    const kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    // The frames (and their table entries) go in TearDown, before the components.
    FakeComponent first;
    FakeComponent twin; // the same (empty) properties, another object
    ztk::auto_ptr<Zcm::CompMgrImp> manager;
    ztk::auto_ptr<ShellFactory> shell;
    ztk::auto_ptr<Zcm::ClassFactory> factory;
};

} // namespace

TEST_F(ViewConsoleTest, OneConsolePerComponentObjectActivatedAgain)
{
    const kcl::GIT_Ptr<IKV_ElectronicComponent> component = held(first);

    const ztk::auto_ptr<Console::TerminalFrame> opened = Console::viewConsole(component);
    ASSERT_TRUE(opened);
    EXPECT_EQ(shell->record.opened.size(), 1u);
    EXPECT_EQ(Console::openConsoleCount(), 1u);

    // A second request for the same component returns the existing frame and activates it: opened
    // stays at 1 and activated goes to 1.
    EXPECT_EQ(Console::viewConsole(held(first)).get(), opened.get());
    EXPECT_EQ(shell->record.opened.size(), 1u);
    ASSERT_EQ(shell->record.activated.size(), 1u);
    EXPECT_EQ(shell->record.activated[0], opened.get());

    // The twin has equal properties but is another object, so it gets its own frame and the count
    // goes to 2. Matching by properties would fail here.
    const ztk::auto_ptr<Console::TerminalFrame> other = Console::viewConsole(held(twin));
    ASSERT_TRUE(other);
    EXPECT_NE(other.get(), opened.get());
    EXPECT_EQ(Console::openConsoleCount(), 2u);

    // The console test of the module's save check knows its frames.
    EXPECT_TRUE(Console::consoleWindows().isConsole(*opened));
}

TEST_F(ViewConsoleTest, ARefusedOpenOrNoShellLeavesNoConsole)
{
    FakeComponent& component = first;
    shell->record.accepts = false;
    EXPECT_FALSE(Console::viewConsole(held(component)));
    // The frame was refused by the shell, so its entry must be gone as well; a leftover would be
    // found by the next request for this component.
    EXPECT_EQ(Console::openConsoleCount(), 0u);

    shell->serves = false;
    // Accepting again, so the failure below can only come from the missing shell.
    shell->record.accepts = true;
    EXPECT_FALSE(Console::viewConsole(held(component)));
    EXPECT_EQ(Console::openConsoleCount(), 0u);

    // A closed console (its frame gone) is opened anew.
    shell->serves = true;
    {
        // Two owners hold this frame, the local pointer and the record. Clearing the record drops
        // one and leaving the block drops the other, which takes the count back to 0.
        ztk::auto_ptr<Console::TerminalFrame> frame = Console::viewConsole(held(component));
        ASSERT_TRUE(frame);
        shell->record.opened.clear();
    }
    EXPECT_EQ(Console::openConsoleCount(), 0u);
    EXPECT_TRUE(Console::viewConsole(held(component)));
    // The list was emptied above, so one entry means a new open and not an activation of the old
    // frame.
    EXPECT_EQ(shell->record.opened.size(), 1u);
}
