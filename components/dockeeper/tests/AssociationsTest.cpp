// The shell file associations of the templates' extensions: the state found in the registry,
// the user's cycle, writing and removing a registration without touching other programs'
// values, the manager's list, its apply with one shell notice, the check at start. The
// registry is the test prefix's; the keys of the test extensions go at the end of each test.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "FileExtensionManagerPage.h"
#include "ManagerFixture.h"
#include "ztk/win32/registry_key.h"

using namespace dockeepertest;
using namespace DocKeeper::FileAssociationManager;

namespace {

// Ends in a backslash, so an extension or ProgID can be appended directly; kFileExts has none and
// needs one added.
const std::string kClasses = "Software\\Classes\\";
const std::string kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
// The extensions that clean() removes. A test that registers another one has to remove its keys
// itself.
const char* const kExtensions[] = {".kva", ".kvb", ".kvc", ".kvp"};

// Creates missing keys on the way, and an empty name sets the key's default value. The assertion
// leaves only this helper when it fails, not the calling test.
void setValue(const std::string& key, const std::string& name, const std::string& value)
{
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr));
    // The size of a REG_SZ value includes the terminating null, hence the added 1.
    RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

// The value's text, "<none>" when it cannot be read.
std::string valueOf(const std::string& key, const std::string& name)
{
    char text[512] = {};
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name.empty() ? nullptr : name.c_str(), RRF_RT_REG_SZ, nullptr, text,
                     &size) != ERROR_SUCCESS)
        return "<none>";
    return text;
}

// Looks below HKEY_CURRENT_USER and tells a missing key from one that merely has no default value,
// which valueOf cannot do.
bool keyExists(const std::string& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::string exePath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::string documentCommand()
{
    // The three blanks after the path and the one at the end belong to the expected value, since
    // commands are compared byte for byte.
    return "\"" + exePath() + "\"   -Document \"%1\" ";
}

// Counts the shell notices instead of sending them.
class CountingManager : public FileExtensionManager {
public:
    int notices = 0;

protected:
    // Overrides the one step that would reach outside the registry, so a test can check how often
    // an apply announces its changes.
    void notifyShell() override { ++notices; }
};

// Another component's association manager for one extension; its associate fails.
class ExternalManager : public Zfw::IAssociationManager {
public:
    // Claims .kvc and leaves the other test extensions to the document manager's own associations.
    bool handlesExtension(const ztk::string& extension) override { return extension == ".kvc"; }
    void associate(const ztk::string&) override
    {
        // Stands for a registry write that is refused, so that an apply fails partway through.
        throw ztk::win32::registry_key::registry_error(ERROR_ACCESS_DENIED, "Access denied");
    }
    void unassociate(const ztk::string&) override {}
    // Starting from none, one cycleState call reaches own, which makes the apply call associate.
    int getState(const ztk::string&) override { return noAssociation; }
    HICON getIcon(const ztk::string&) override { return nullptr; }
    ztk::string getDescription(const ztk::string&) override { return "External"; }
};

// An association of a given state that writes nothing.
class FixedAssociation : public Association {
public:
    // The given state becomes the initial one, so the cycle can be tested without a registry or a
    // started manager.
    explicit FixedAssociation(int state) : Association(state) {}
    void associate() override {}
    void unassociate() override {}
    ztk::string getExtension() override { return ".kvc"; }
    HICON getIcon() override { return nullptr; }
    ztk::string getDescription() override { return ""; }
};

class ExternalComponent : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        // Answers a single interface id and gives null for the others, so it adds nothing else to
        // the component manager.
        return id == Zfw::IAssociationManager::ID ? new ExternalManager : ztk::auto_ptr<Zcm::Interface>();
    }
};

class AssociationsTest : public DocKeeperTest {
protected:
    void SetUp() override
    {
        DocKeeperTest::SetUp();
        // Removes what an aborted earlier run may have left, so each test begins without the test
        // extensions' keys.
        clean();
        HKEY handle = nullptr;
        // Registration writes a ProgID below this key when it exists. It is made again for each
        // test because one of them deletes it.
        RegCreateKeyExA(HKEY_CURRENT_USER, kFileExts.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
        RegCloseKey(handle);
    }
    void TearDown() override
    {
        // Cleans before the base class takes down what its SetUp built, the reverse of the order
        // there.
        clean();
        DocKeeperTest::TearDown();
    }
    static void clean()
    {
        for (const char* extension : kExtensions) {
            // Deleting a missing key just returns an error, which is ignored, so clean() can run
            // at any point of a test.
            RegDeleteTreeA(HKEY_CURRENT_USER, (kClasses + extension).c_str());
            // Covers the ProgIDs of the fixture's usual application name; a test that changes the
            // name has to delete its own.
            RegDeleteTreeA(HKEY_CURRENT_USER, (kClasses + "KavrelBench" + extension).c_str());
            RegDeleteTreeA(HKEY_CURRENT_USER, (kFileExts + "\\" + extension).c_str());
        }
    }
    // A started manager with a document template of each extension given.
    void startWith(std::initializer_list<const char*> extensions)
    {
        // The templates go in before start(), so the manager finds them when it starts.
        for (const char* extension : extensions)
            addText(extension);
        start();
    }
    ztk::auto_ptr<Association> document(const char* extension)
    {
        // Looks the template up by a file name such as "a.kva" and builds a new association on
        // each call, so the state reflects the registry at that moment.
        return new DocumentAssociation(manager().findDocTemplate((std::string("a") + extension).c_str(), true)->getProfile(0));
    }
};

} // namespace

// Covers the pairs of extension default and open command that decide between none, foreign and
// own.
TEST_F(AssociationsTest, TheStateFollowsTheExtensionsProgIdAndItsOpenCommand)
{
    startWith({".kva"});
    const std::string progKey = kClasses + "KavrelBench.kva\\shell\\open\\command";
    // nullptr and "" differ here: nullptr leaves the key out, while "" writes an empty default
    // value, which already counts as foreign.
    struct Case {
        const char* what;
        const char* extensionDefault;  // nullptr: no extension key
        const char* command;           // nullptr: no command key
        int state;
    };
    const std::string own = documentCommand();
    // The suffix matches the own command and the path does not, which shows that the program's
    // location is part of the comparison.
    const std::string moved = "\"C:\\elsewhere\\AppKavrel.exe\"   -Document \"%1\" ";
    const Case cases[] = {
        {"nothing registered", nullptr, nullptr, noAssociation},
        {"an empty default", "", nullptr, foreignAssociation},
        {"another program's ProgID", "Other.Type", nullptr, foreignAssociation},
        {"the own ProgID without a command", "KavrelBench.kva", nullptr, noAssociation},
        {"the own ProgID of a moved program", "KavrelBench.kva", moved.c_str(), foreignAssociation},
        {"the own ProgID and command", "KavrelBench.kva", own.c_str(), ownAssociation},
    };
    for (const Case& entry : cases) {
        // Without this the keys of one case would still be there for the next, and the cases that
        // leave a key out would test nothing.
        clean();
        if (entry.extensionDefault)
            setValue(kClasses + ".kva", "", entry.extensionDefault);
        if (entry.command)
            setValue(progKey, "", entry.command);
        const ztk::auto_ptr<Association> association = document(".kva");
        EXPECT_EQ(entry.state, association->getState()) << entry.what;
        EXPECT_EQ(entry.state, association->getInitialState()) << entry.what;
        // The extension's default value is expected here whatever the state, even when it is the
        // application's own ProgID.
        EXPECT_EQ(entry.extensionDefault ? entry.extensionDefault : "", std::string(association->getForeignProgId().c_str()))
            << entry.what;
    }
}

// Runs without the fixture because FixedAssociation does not touch the registry.
TEST(Association, ACycleOfAForeignEntryPassesThroughNoneAndOwn)
{
    struct Case {
        int initial;
        std::vector<int> steps;
    };
    // Foreign can be reached again only by an entry that began as foreign, in a cycle of three:
    // none, own, foreign. The other two alternate between none and own.
    const Case cases[] = {
        {foreignAssociation, {noAssociation, ownAssociation, foreignAssociation, noAssociation}},
        {ownAssociation, {noAssociation, ownAssociation, noAssociation}},
        {noAssociation, {ownAssociation, noAssociation, ownAssociation}},
    };
    for (const Case& entry : cases) {
        const ztk::auto_ptr<Association> association(new FixedAssociation(entry.initial));
        std::vector<int> seen;
        for (size_t step = 0; step < entry.steps.size(); ++step) {
            association->cycleState();
            seen.push_back(association->getState());
        }
        EXPECT_EQ(entry.steps, seen) << entry.initial;
        // Cycling changes the current state alone; the one found at the start stays readable.
        EXPECT_EQ(entry.initial, association->getInitialState());
    }
}

TEST_F(AssociationsTest, AssociateAndUnassociateRoundTripKeepingOtherProgramsValues)
{
    startWith({".kva", ".kvb"});
    // This subkey and the content type below stand for data of other programs under the same
    // extension, which removing the registration has to leave alone.
    setValue(kClasses + ".kva\\OpenWithProgids", "Other.Type", "");
    setValue(kClasses + ".kva", "Content Type", "text/plain");

    const ztk::auto_ptr<Association> association = document(".kva");
    ASSERT_EQ(noAssociation, association->getState());
    association->associate();
    // The registration has several parts: the extension points to the ProgID, and the ProgID holds
    // the description, the verb, the command and the icon. The Explorer's key also names the
    // ProgID.
    EXPECT_EQ("KavrelBench.kva", valueOf(kClasses + ".kva", ""));
    EXPECT_EQ("Text", valueOf(kClasses + "KavrelBench.kva", ""));
    EXPECT_EQ("open", valueOf(kClasses + "KavrelBench.kva\\shell", "open"));
    EXPECT_EQ(documentCommand(), valueOf(kClasses + "KavrelBench.kva\\shell\\open\\command", ""));
    EXPECT_EQ("dockeeper,0", valueOf(kClasses + "KavrelBench.kva\\DefaultIcon", ""));
    EXPECT_EQ("KavrelBench.kva", valueOf(kFileExts + "\\.kva", "ProgID"));
    // Read through a new association, so this checks the registry and not a state remembered by
    // the first object.
    EXPECT_EQ(ownAssociation, document(".kva")->getState());

    association->unassociate();
    // The default value is gone while the key itself remains, because the content type and the
    // subkey are still in it.
    EXPECT_EQ("<none>", valueOf(kClasses + ".kva", ""));
    EXPECT_EQ("text/plain", valueOf(kClasses + ".kva", "Content Type"));
    EXPECT_TRUE(keyExists(kClasses + ".kva\\OpenWithProgids"));
    EXPECT_EQ(noAssociation, document(".kva")->getState());

    // Without anything else under it the extension's key goes; another ProgID's stays.
    const ztk::auto_ptr<Association> second = document(".kvb");
    // This extension has no foreign values beside it, so the round trip should leave no key
    // behind.
    second->associate();
    second->unassociate();
    EXPECT_FALSE(keyExists(kClasses + ".kvb"));
    // The same object is asked again after another program has taken the extension over; its
    // ProgID must survive.
    setValue(kClasses + ".kvb", "", "Other.Type");
    second->unassociate();
    EXPECT_EQ("Other.Type", valueOf(kClasses + ".kvb", ""));
    // Nothing of the user's to remove: the caller hears of it.
    clean();
    // With the extension's key missing altogether, the call reports an error instead of passing
    // silently.
    EXPECT_THROW(second->unassociate(), ztk::win32::registry_key::registry_error);
}

// The first half checks how the name is reduced, the second that an empty name is refused before
// the extension's key is written.
TEST_F(AssociationsTest, TheProgIdTakesOnlyTheNamesLettersAndDigitsAndANamelessApplicationWritesNothing)
{
    app->appName = "Kavrel Bench / 2\\x";
    startWith({".kva"});
    document(".kva")->associate();
    EXPECT_EQ("KavrelBench2x.kva", valueOf(kClasses + ".kva", ""));
    // clean() knows the usual ProgID only, so the one made from the changed name is deleted by
    // hand.
    RegDeleteTreeA(HKEY_CURRENT_USER, (kClasses + "KavrelBench2x.kva").c_str());
    clean();

    app->appName = "";
    EXPECT_THROW(document(".kva")->associate(), ztk::win32::registry_key::registry_error);
    // An exception alone would not prove this: the key could have been created before the failure.
    EXPECT_FALSE(keyExists(kClasses + ".kva"));
}

// Follows one manager through two rounds of reload, cycle and apply. Associations are fetched by
// index, with documents before projects.
TEST_F(AssociationsTest, TheListHoldsNamedProfilesThenProjectsAndApplyWritesTheChoicesWithOneNotice)
{
    const auto unnamed = addText(".kvb");
    unnamed->removeAllProfiles();
    // The second field of the string, the document name, is empty, so the list leaves this profile
    // out: three templates are added and two associations are expected.
    unnamed->appendProfile(new Zfw::TemplateObject::Profile("\n\nUnnamed\nUnnamed (*.kvb)\n.kvb", nullptr, nullptr, nullptr, "x"));
    addText(".kva");
    addProjects(".kvp", "Bench");
    start();
    // Has to be written before reload(), which is when the project's state is found to be foreign.
    setValue(kClasses + ".kvp", "", "Other.Project");

    ztk::auto_ptr<CountingManager> associations(new CountingManager);
    associations->reload();
    ASSERT_EQ(2u, associations->getAssociationsNumber());
    const ztk::auto_ptr<Association> text = associations->getAssociation(0);
    const ztk::auto_ptr<Association> project = associations->getAssociation(1);
    EXPECT_EQ(".kva", std::string(text->getExtension().c_str()));
    EXPECT_EQ(".kvp", std::string(project->getExtension().c_str()));
    EXPECT_EQ("Bench", std::string(project->getDescription().c_str()));
    EXPECT_EQ(foreignAssociation, project->getState());

    // The text extension set to own; the foreign project left alone.
    text->cycleState();
    // One of the two associations has changed. The project still has the state it was found with,
    // so its registry entry must stay untouched.
    associations->applyAssociations();
    EXPECT_EQ(1, associations->notices);
    EXPECT_EQ("KavrelBench.kva", valueOf(kClasses + ".kva", ""));
    EXPECT_EQ("Other.Project", valueOf(kClasses + ".kvp", ""));
    EXPECT_FALSE(keyExists(kClasses + "KavrelBench.kvp"));

    // Read again: own now; set to none, apply removes it, the notice once more.
    associations->reload();
    // After the reload own is the initial state, so a single step leads to none and the apply
    // removes the registration.
    ASSERT_EQ(ownAssociation, associations->getAssociation(0)->getState());
    associations->getAssociation(0)->cycleState();
    // The foreign project cycled to own is written for this application.
    associations->getAssociation(1)->cycleState();
    // Two steps are needed because the entry began as foreign: the first gives none, the second
    // own.
    associations->getAssociation(1)->cycleState();
    associations->applyAssociations();
    // The count runs on from the first apply: one notice for each call, although two extensions
    // changed in this one.
    EXPECT_EQ(2, associations->notices);
    EXPECT_FALSE(keyExists(kClasses + ".kva"));
    EXPECT_EQ("KavrelBench.kvp", valueOf(kClasses + ".kvp", ""));
    // Projects are opened with their own switch, -Project, where documents use -Document.
    EXPECT_EQ("\"" + exePath() + "\"   -Project \"%1\" ", valueOf(kClasses + "KavrelBench.kvp\\shell\\open\\command", ""));
}

// Checks that a missing Explorer key neither stops the registration nor gets created by it.
TEST_F(AssociationsTest, WithoutTheExplorersKeyTheAssociationIsWhole)
{
    startWith({".kva", ".kvb"});
    // Undoes what SetUp created; the next test's SetUp makes the key again.
    RegDeleteTreeA(HKEY_CURRENT_USER, kFileExts.c_str());
    ztk::auto_ptr<CountingManager> associations(new CountingManager);
    associations->reload();
    ASSERT_EQ(2u, associations->getAssociationsNumber());
    associations->getAssociation(0)->cycleState();
    associations->getAssociation(1)->cycleState();
    associations->applyAssociations();
    EXPECT_EQ(1, associations->notices);
    EXPECT_FALSE(keyExists(kFileExts));
    // Two extensions are used to show that the first one does not end the apply before the second
    // is written.
    for (const char* extension : {".kva", ".kvb"}) {
        EXPECT_EQ(std::string("KavrelBench") + extension, valueOf(kClasses + extension, "")) << extension;
        EXPECT_EQ(ownAssociation, document(extension)->getState()) << extension;
    }
}

// The order of the templates matters: .kvc comes first, so its failure happens while .kva is still
// waiting to be written.
TEST_F(AssociationsTest, AFailedWriteEndsTheApplyAfterTheNoticeAndTheOtherComponentsManagerIsAsked)
{
    addText(".kvc");
    addText(".kva");
    // Assembled by hand instead of through start(), so that the external component is registered
    // before initialize() runs.
    components = new Zcm::CompMgrImp;
    components->addFactory(app);
    factory = DocKeeper::createComponentInstance(components);
    components->addFactory(factory);
    components->addFactory(new ExternalComponent);
    ASSERT_TRUE(info()->initialize());

    ztk::auto_ptr<CountingManager> associations(new CountingManager);
    // An extension that no other component claims gives null, which leaves it to the document
    // manager.
    EXPECT_FALSE(associations->findAssociationManager(".kva"));
    ASSERT_TRUE(associations->findAssociationManager(".kvc"));
    associations->reload();
    ASSERT_EQ(2u, associations->getAssociationsNumber());
    // The description comes from the external manager, which shows that the list asks it instead
    // of the template.
    EXPECT_EQ("External", std::string(associations->getAssociation(0)->getDescription().c_str()));
    // Both go from none to own, so the apply has two writes to make and fails at the first.
    associations->getAssociation(0)->cycleState();
    associations->getAssociation(1)->cycleState();
    EXPECT_THROW(associations->applyAssociations(), ztk::win32::registry_key::registry_error);
    // The shell is told even though the apply ends in an exception, and .kva is left unregistered.
    EXPECT_EQ(1, associations->notices);
    EXPECT_FALSE(keyExists(kClasses + ".kva"));
}

// The sheet's counter runs through three situations: check on with a missing association, check
// off, and check on with the association in place.
TEST_F(AssociationsTest, TheCheckAtStartShowsTheSheetOnlyWhenOnAndAnExtensionIsNotOwn)
{
    startWith({".kva"});
    // Nothing stored: on.
    EXPECT_TRUE(FileExtensionManager().getCheckAtStart());
    as<Zcm::INotifyRecipient>(factory->createInterface(6))->notify(0x7B264957, nullptr);
    EXPECT_EQ(1, ui->associationSheets);

    ztk::auto_ptr<FileExtensionManager> associations(new FileExtensionManager);
    associations->setCheckAtStart(false);
    // The default of 7 tells a stored 0 from a value that was not written at all.
    EXPECT_EQ(0, app->profile->read_int("DocKeeper", "CheckAssociationsAtStart", 7));
    // With the check off the notification is answered with false, and the counter stays at 1.
    EXPECT_FALSE(as<Zcm::INotifyRecipient>(factory->createInterface(6))->notify(0x7B264957, nullptr));
    EXPECT_EQ(1, ui->associationSheets);

    associations->setCheckAtStart(true);
    // Makes the only extension own, so the check is on but finds nothing to show.
    document(".kva")->associate();
    associations->checkAssociationsAtStart();
    EXPECT_EQ(1, ui->associationSheets);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(AssociationsTest, TheOptionsDialogGetsTheAssociationsPage)
{
    startWith({".kva"});
    const ztk::auto_ptr<Zfw::Mfc::IComponentConf> options = as<Zfw::Mfc::IComponentConf>(factory->createInterface(581));
    ASSERT_TRUE(options);
    EXPECT_EQ(1ul, options->getPagesNumber());
    // The caller owns the page that createPage returns, so the unique_ptr deletes it at the end of
    // the test.
    const std::unique_ptr<CPropertyPage> first(options->createPage(0));
    EXPECT_TRUE(dynamic_cast<FileExtensionManagerPage*>(first.get()));
}
