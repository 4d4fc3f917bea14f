// What the New sheet's pages offer and the paths they build: the document types' tree and the
// project types' rows; a document's file from the location, the name and the chosen type; the
// project's location kept in step with its name, its folders and file; the import file's check.
#include <gtest/gtest.h>

#include <windows.h>

#include "ManagerFixture.h"
#include "NewPaths.h"
#include "NewSheetTypes.h"

using namespace dockeepertest;
using DocKeeper::NewPaths::documentFile;

namespace {

// Gives each test a known current directory, so that relative locations resolve to a predictable
// place. That directory belongs to the whole process, so the change has to be undone after each
// test.
class NewPathsTest : public DocKeeperTest {
protected:
    // The current directory, a folder of the test's own with "sub" in it, and "sub" beside the
    // project files (the system refuses a file in a missing folder).
    void SetUp() override
    {
        DocKeeperTest::SetUp();
        // Taken before the change below, because TearDown() has nothing else to restore from.
        GetCurrentDirectoryA(MAX_PATH, saved);
        // The parent comes first: CreateDirectoryA makes one level only and fails when the folder
        // above is missing.
        CreateDirectoryA(currentFolder.c_str(), nullptr);
        CreateDirectoryA((currentFolder + "\\sub").c_str(), nullptr);
        CreateDirectoryA((tempFolder() + "\\sub").c_str(), nullptr);
        SetCurrentDirectoryA(currentFolder.c_str());
    }
    void TearDown() override
    {
        // Windows does not remove a folder that is a process's current directory, so the test
        // steps out of it before the base class tears down.
        SetCurrentDirectoryA(saved);
        DocKeeperTest::TearDown();
    }
    // Initialised while the fixture is constructed, so it already has its value when SetUp() makes
    // the folder.
    const std::string currentFolder = tempFolder() + "\\cwd";
    char saved[MAX_PATH] = {};

    // The tests call this only after start(), once their templates have been added.
    ztk::auto_ptr<Zfw::ITemplateContainer> container()
    {
        return as<Zfw::ITemplateContainer>(factory->createInterface(Zfw::ITemplateContainer::ID));
    }
};

} // namespace

TEST_F(NewPathsTest, ADocumentsFileFollowsTheLocationTheNameAndTheChosenType)
{
    const auto text = addText(".csv");
    // A template of two profiles: choosing the second makes it the default.
    addProjects(".kvp");
    // Profile 0 comes from addText() with ".one"; the one appended here is profile 1 with ".two".
    const auto pair = addText(".one");
    pair->appendProfile(new Zfw::TemplateObject::Profile("\nTwo\nTwo\nTwo (*.two)\n.two", nullptr, nullptr, nullptr, "x"));
    start();
    const std::string folder = tempFolder();
    // A profile that no template holds, so documentFile() has no owner to find for it.
    ztk::auto_ptr<Zfw::TemplateObject::Profile> stray(
        new Zfw::TemplateObject::Profile("\nStray\nStray\nStray (*.s)\n.s", nullptr, nullptr, nullptr, "x"));
    // The item is either a template or a single profile, as both can be chosen in the tree; a
    // template stands for its default profile.
    struct Case {
        const char* location;
        const char* name;
        ztk::ref_obj* item;
        std::string expected;
    };
    // The type's extension is added unless the name already ends in it, whatever the case: "a.CSV"
    // stays as typed, while "a.txt" becomes "a.txt.csv". The order of the rows matters: "b"
    // chooses profile 1 of the pair, and "c" then passes the template itself and gets ".two" only
    // because that choice became the default.
    const Case cases[] = {
        {folder.c_str(), "a", text.get(), folder + "\\a.csv"},
        {"sub", "a", text.get(), currentFolder + "\\sub\\a.csv"},
        {folder.c_str(), "a.csv", text.get(), folder + "\\a.csv"},
        {folder.c_str(), "a.CSV", text.get(), folder + "\\a.CSV"},
        {folder.c_str(), "a.txt", text.get(), folder + "\\a.txt.csv"},
        {folder.c_str(), "b", pair->getProfile(1).get(), folder + "\\b.two"},
        {folder.c_str(), "c", pair.get(), folder + "\\c.two"},
        {folder.c_str(), "d", stray.get(), ""},
        {folder.c_str(), "bad<name", text.get(), ""},
    };
    for (const Case& entry : cases) {
        // Cleared for each row, so a message left by one row cannot satisfy or spoil the check of
        // the next.
        ui->messages.clear();
        const ztk::path built = documentFile(entry.location, entry.name, entry.item, {}, *container());
        EXPECT_EQ(entry.expected, std::string(built.c_str())) << entry.name;
        // Only the invalid name is reported to the user. The stray profile also gives an empty
        // path, but silently.
        const bool refused = std::string(entry.name) == "bad<name";
        EXPECT_EQ(refused ? Lines{"message Invalid file name."} : Lines{}, ui->messages) << entry.name;
    }
    // The choice outlasts the call: it is stored in the template, not just used for the one path.
    EXPECT_EQ(pair->getProfile(1).get(), pair->getDefaultProfile().get());

    // With a project open a relative location is under the project's folder.
    ASSERT_TRUE(manager().openProject(writeFile("new.kvp").c_str()));
    // The same "sub" gave a path under the current directory above, where the project argument was
    // empty. The two folders differ, so the result shows which base was used.
    EXPECT_EQ(folder + "\\sub\\a.csv",
              std::string(documentFile("sub", "a", text.get(), manager().getProject(), *container()).c_str()));
}

// A plain TEST, as trackedLocation() works on the strings alone and needs neither folders nor
// components.
TEST(NewPaths, TheLocationFollowsTheNameAndTheProjectFileGoesIntoItsFolder)
{
    using DocKeeper::NewPaths::trackedLocation;
    struct Case {
        const char* location;
        const char* previous;
        const char* name;
        const char* expected;
    };
    // The previous name is taken off the end when it is the whole last folder, then the new name
    // is added. Typing "Ne" after "N" therefore turns "C:\work\N" into "C:\work\Ne", not
    // "C:\work\N\Ne", and clearing the name leaves "C:\work".
    const Case cases[] = {
        {"C:\\work", "", "N", "C:\\work\\N"},
        {"C:\\work\\N", "N", "Ne", "C:\\work\\Ne"},
        {"C:\\work\\Ne", "Ne", "", "C:\\work"},
        {"C:\\mine", "N", "M", "C:\\mine\\M"},  // typed by hand: the name is added
        {"C:\\work\\n", "N", "M", "C:\\work\\n\\M"},  // the exact name only
    };
    for (const Case& entry : cases)
        EXPECT_EQ(entry.expected, std::string(trackedLocation(entry.location, entry.previous, entry.name).c_str()))
            << entry.location << " " << entry.name;
}

TEST_F(NewPathsTest, TheProjectsFoldersAreMadeAndTheImportFileIsChecked)
{
    const auto projects = addProjects(".kvp");
    // The extensions this template accepts for import; checkImportFile() compares the chosen file
    // with them.
    projects->imports = {".old"};
    start();
    const std::string folder = tempFolder() + "\\made\\N";
    // Makes sure the folder is absent, so that finding it afterwards proves projectFile() made it.
    RemoveDirectoryA(folder.c_str());
    // The spaces around the location are deliberate: the path expected below has none, so they
    // must be trimmed before the folder is made.
    const ztk::path file = DocKeeper::NewPaths::projectFile("  " + ztk::string(folder.c_str()) + " ", "N", ".kvp");
    EXPECT_EQ(folder + "\\N.kvp", std::string(file.c_str()));
    EXPECT_TRUE(ztk::path(folder.c_str()).is_directory());
    EXPECT_TRUE(ui->messages.empty());

    // A folder below a file cannot be made.
    const std::string blocked = writeFile("blocker") + "\\inside";
    EXPECT_TRUE(DocKeeper::NewPaths::projectFile(blocked.c_str(), "N", ".kvp").empty());
    EXPECT_EQ(Lines{"message Cannot create path " + blocked}, ui->messages);

    const std::string old = writeFile("old.old");
    struct Case {
        std::string text;
        bool passes;
        std::string message;
    };
    // Each failing row breaks one rule only: "old.txt" exists but has the wrong extension, and
    // "missing.old" has the right extension but no file. The passing row also shows that spaces
    // around the text are trimmed.
    const Case cases[] = {
        {" " + old + " ", true, ""},
        {writeFile("old.txt"), false, "message Invalid import path! Unsupported extension."},
        {tempFolder() + "\\missing.old", false, "message Cannot Open File : '" + tempFolder() + "\\missing.old'"},
    };
    for (const Case& entry : cases) {
        ui->messages.clear();
        ztk::path imported;
        EXPECT_EQ(entry.passes, DocKeeper::NewPaths::checkImportFile(*projects, entry.text.c_str(), imported)) << entry.text;
        EXPECT_EQ(entry.message.empty() ? Lines{} : Lines{entry.message}, ui->messages) << entry.text;
        // The output path is checked on success only; nothing is expected of it after a refusal.
        if (entry.passes) {
            EXPECT_EQ(old, std::string(imported.c_str()));
        }
    }
}

TEST_F(NewPathsTest, TheFilePageOffersNamedTypesAndGroupsOnlyTemplatesOfSeveral)
{
    const auto text = addText(".csv");
    // The second field of the profile's string is the document name. It is empty here, so this
    // type must not appear in the list at all.
    const auto unnamed = addText(".u");
    unnamed->removeAllProfiles();
    unnamed->appendProfile(new Zfw::TemplateObject::Profile("\n\nUnnamed\nUnnamed (*.u)\n.u", nullptr, nullptr, nullptr, "x"));
    const auto grouped = addText(".one");
    grouped->setName("Pair");
    grouped->appendProfile(new Zfw::TemplateObject::Profile("\nTwo\nTwo\nTwo (*.two)\n.two", nullptr, nullptr, nullptr, "x"));
    // Several profiles, the default one without a document name: no group, the rest at the root.
    const auto loose = addText(".l");
    loose->removeAllProfiles();
    loose->appendProfile(new Zfw::TemplateObject::Profile("\n\nHidden\nHidden (*.h)\n.h", nullptr, nullptr, nullptr, "x"));
    loose->appendProfile(new Zfw::TemplateObject::Profile("\nLoose\nLoose\nLoose (*.l)\n.l", nullptr, nullptr, nullptr, "x"));
    start();
    Lines offered;
    // The data column tells by pointer what a row stands for: a template itself or, failing both
    // comparisons, one of the profiles.
    for (const auto& type : DocKeeper::NewSheetTypes::fileTypes(*container())) {
        std::string data = type.item == text.get() ? "text" : type.item == grouped.get() ? "pair" : "profile";
        offered.push_back(std::to_string(type.parent) + " " + type.text.c_str() + " " + data);
    }
    // The number is the index of the parent row, -1 at the root. "Pair(Text)" is row 1, so its two
    // profiles carry 1. "Text" has a single profile and stands for its template without a group.
    EXPECT_EQ((Lines{"-1 Text text", "-1 Pair(Text) pair", "1 Text profile", "1 Two profile", "-1 Loose profile"}), offered);
}

TEST_F(NewPathsTest, TheProjectPageListsATemplateOrEachOfItsProfilesAndCanHideTheIrregular)
{
    addProjects(".kvp", "Bench");
    const auto profiled = addProjects(".kvq", "Board");
    // The second profile has no title, so its row falls back on the name "big"; its description
    // follows in brackets.
    profiled->profiles = {{"small", "Small board", ""}, {"big", "", "two chips"}};
    const auto irregular = addProjects(".kvr", "Scratch");
    irregular->regular = false;
    start();
    auto rows = [&](bool regularOnly) {
        Lines listed;
        // Field 4 of the template's string, counted from 0, is the file extension, which shows
        // which template each row belongs to.
        for (const auto& type : DocKeeper::NewSheetTypes::projectTypes(*container(), regularOnly))
            listed.push_back(std::string(type.text.c_str()) + "|" + type.profileName.c_str() + "|" +
                             type.projectTemplate->getDocString(4).c_str());
        return listed;
    };
    // A template without profiles gives one row with an empty profile name. One with profiles
    // gives a row for each of them and none for itself.
    EXPECT_EQ((Lines{"Bench||.kvp", "Board - Small board|small|.kvq", "Board - big (two chips)|big|.kvq"}), rows(true));
    EXPECT_EQ((Lines{"Bench||.kvp", "Board - Small board|small|.kvq", "Board - big (two chips)|big|.kvq", "Scratch||.kvr"}),
              rows(false));
}
