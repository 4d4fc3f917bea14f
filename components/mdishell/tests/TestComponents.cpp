/*
 * Builds the component set that the tests share and records what the modules do with it. The first
 * call of get() creates the one object and loads the factories in a fixed order. From then on
 * modules reach the program through ProgramFactory, whose small objects hold no state: they read
 * from and write to the single TestComponents object. Tests steer the answers by setting its
 * fields and read the results from lines and titleParts.
 */
#include "TestComponents.h"

#include <windows.h>

#include "Mdx/IMdiShell.h"
#include "ShellTestInterfaces.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"

namespace MdiShellTest {

namespace {

std::string binFolder()
{
    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // Cuts the file name off the program's path, since the modules are looked for beside the
    // executable and not in the working folder.
    std::string folder(exe);
    return folder.substr(0, folder.find_last_of('\\'));
}

class Log : public ILog {
public:
    void append(const std::string& line) override { TestComponents::get().lines.push_back(line); }
};

class Logo : public Zfw::IAppLogo {
public:
    ztk::string getAppName() override { return TestComponents::get().appName; }
    ztk::string getCompanyName() override { return "Orvane"; }
    HICON getIcon() override { return nullptr; }
    HBITMAP getLogo() override { return nullptr; }
    ztk::string getWebLink() override { return ""; }
    Zcm::Version getVersion() override { return Zcm::Version(7, 4, 0, 0); }
};

// Keeps the title parts; the rest does nothing.
class RecordingShell : public Mdx::IMdiShell {
public:
    Zfw::Mfc::Worksheet* getActiveWorksheet() override { return nullptr; }
    void activateWorksheet(Zfw::Mfc::Worksheet*) override {}
    void rebuildTitle() override {}
    void addTitlePart(unsigned long order, const ztk::string& text) override
    {
        TestComponents::get().titleParts.push_back(TitlePart{order, text});
    }
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    void showWorksheet(Zfw::Mfc::Worksheet*) override {}
    void hideWorksheet(Zfw::Mfc::Worksheet*) override {}
};

class ProgramFactory : public Zcm::ClassFactory {
public:
    // The fields are read at each request, so a test can switch the logo or the document manager
    // on and off after loading.
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        switch (id) {
        case ILog::ID:
            return new Log;
        case Zfw::IAppLogo::ID:
            return TestComponents::get().hasLogo ? new Logo : nullptr;
        case Mdx::IMdiShell::ID:
            return new RecordingShell;
        case Zfw::IDocManager::ID:
            return TestComponents::get().documentManager;
        default:
            return nullptr;
        }
    }
};

} // namespace

// Kept to process exit, as the modules are. The modules log while they load: the object exists
// by then.
TestComponents& TestComponents::get()
{
    static TestComponents* components = nullptr;
    if (!components) {
        // The pointer is set before load() because a loading module's log line comes back through
        // get(). With the pointer still null, that call would start building a second set.
        components = new TestComponents;
        components->load();
    }
    return *components;
}

TestComponents::TestComponents() : compMgr(new Zcm::CompMgrImp) {}

void TestComponents::load()
{
    // The program's factory goes first: it serves the log that the test modules write to while
    // they load. The shell follows, so that its ids are bound before the test modules ask for
    // them.
    compMgr->addFactory(new ProgramFactory);
    compMgr->findComponents(binFolder(), "MdiShell.zcm");
    compMgr->findComponents(binFolder(), "mdishelltest_?.zcm");
}

int TestComponents::indexOf(const std::string& name)
{
    for (unsigned long index = 0; index < compMgr->getComponentsNumber(); ++index) {
        const ztk::auto_ptr<Zcm::Interface> found = compMgr->getClassFactory(index)->createInterface(Zcm::IComponentInfo::ID);
        auto* info = dynamic_cast<Zcm::IComponentInfo*>(found.get());
        // Components that serve no IComponentInfo, such as the program's factory and the test
        // modules, are passed over.
        if (info && name == info->getName())
            return static_cast<int>(index);
    }
    return -1;
}

std::vector<std::string> TestComponents::take()
{
    std::vector<std::string> taken;
    // The swap hands over the lines and leaves the log empty in one step.
    taken.swap(lines);
    return taken;
}

std::vector<std::string> TestComponents::linesStarting(const std::string& prefix) const
{
    std::vector<std::string> kept;
    // Searching backwards from position 0 can only match at the start of the line. An empty prefix
    // keeps every line.
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            kept.push_back(line);
    return kept;
}

} // namespace MdiShellTest
