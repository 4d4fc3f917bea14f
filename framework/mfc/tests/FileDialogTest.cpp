// The file open and save dialog: its selection buffers, filter text, filters and open-as
// choices, the name check, and the system dialog under Xvfb read and answered by a second thread.
#include <gtest/gtest.h>

#include <cderr.h>

#include <string>
#include <vector>

#include "DialogAnswerer.h"
#include "FileOpenSaveDlgImpl.h"
#include "Screenshot.h"
#include "Zfw/Mfc/FileOpenSaveDlgEx.h"
#include "Zfw/Mfc/Ids.h"
#include "ztk/ini_file.h"

using namespace Zfw::Mfc;

namespace {

// Appends 64 zero bytes, so the parser finds the closing nulls behind the last name even when the
// text is empty. Nulls inside the text survive because the copy goes by the string's length.
std::vector<char> buffer(const std::string& texts)
{
    std::vector<char> bytes(texts.begin(), texts.end());
    bytes.resize(bytes.size() + 64, '\0');
    return bytes;
}

TEST(FileDialogParts, SelectionBuffersGiveFullPathsAndTheFolder)
{
    filedialog::Selection one = filedialog::parseSelection(buffer("C:\\data\\a.txt"));
    EXPECT_EQ(one.folder, "C:\\data");
    ASSERT_EQ(one.paths.size(), 1u);
    EXPECT_EQ(one.paths[0], "C:\\data\\a.txt");

    // With several files the folder comes first, then bare names, each ended by a null. The length
    // must be given, or the string would stop at the first null: 7 + 1 + 5 + 1 + 5 characters and
    // the literal's closing null make 20.
    filedialog::Selection several = filedialog::parseSelection(buffer(std::string("C:\\data\0a.txt\0b.txt", 20)));
    EXPECT_EQ(several.folder, "C:\\data");
    EXPECT_EQ(several.paths, (std::vector<ztk::string>{"C:\\data\\a.txt", "C:\\data\\b.txt"}));
    EXPECT_TRUE(filedialog::parseSelection(buffer("")).paths.empty());
}

TEST(FileDialogParts, FilterTextSkipsFiltersWithoutDescription)
{
    // Each kept filter becomes its description, a null, its pattern and a null; one more null
    // closes the list. The middle filter has no description, so its pattern must vanish as well,
    // or the pairs after it would shift.
    std::string text = filedialog::filterText({{"*.kv", "Projects (*.kv)"}, {"*.x", ""}, {"*.*", "All Files (*.*)"}});
    const char expected[] = "Projects (*.kv)\0*.kv\0All Files (*.*)\0*.*\0\0";
    // sizeof also counts the null the language adds to the literal. Taking one off leaves the two
    // written ones: the end of the last pattern and the end of the list.
    EXPECT_EQ(text, std::string(expected, sizeof expected - 1));
    // Without filters the closing null alone remains, so the text is one character long and not
    // empty.
    EXPECT_EQ(filedialog::filterText({}), std::string(1, '\0'));
    EXPECT_EQ(filedialog::extensionOf("*.vbs"), ".vbs");
    // A wildcard extension names no real one, so the result is empty and not ".*".
    EXPECT_EQ(filedialog::extensionOf("*.*"), "");
}

// Carries a number by which a test recognises the template the dialog hands back. It makes no
// documents: createDocumentInstance returns an empty pointer.
class Template : public Zfw::DocumentTemplate {
public:
    explicit Template(int tag) : Zfw::DocumentTemplate(false), tag(tag) {}
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>&) override { return {}; }
    int tag;
};

ztk::auto_ptr<Zfw::DocumentTemplate> templateNumber(int tag)
{
    return ztk::auto_ptr<Zfw::DocumentTemplate>(new Template(tag));
}

// Returns 0 for an empty pointer, so real tags start at 1. The static_cast holds only because the
// templates in these tests come from templateNumber.
int tagOf(ztk::auto_ptr<Zfw::DocumentTemplate> t)
{
    return t ? static_cast<Template*>(t.get())->tag : 0;
}

// Deletes what an earlier run left under this name, so a test starts without a remembered folder.
// GetTempPathA ends its result with a backslash, hence the plain concatenation.
ztk::auto_ptr<ztk::iprofile> scratchProfile(const std::string& name)
{
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + name;
    ::DeleteFileA(path.c_str());
    return ztk::auto_ptr<ztk::iprofile>(new ztk::ini_file(path.c_str()));
}

TEST(FileDialogChoices, FiltersAndOpenAsChoicesKeepTheirOrderAndTies)
{
    FileOpenSaveDlgEx dialog(nullptr, FileOpenSaveDlgEx::Open, OFN_HIDEREADONLY, "C:\\x\\y.txt", "", true);
    dialog.addOpenAsDescriptor("Text", templateNumber(1), 5);
    dialog.addOpenAsDescriptor("Hex", templateNumber(2), 5);   // same order, another caption: before
    dialog.addOpenAsDescriptor("Hex", templateNumber(3), 5);   // same order and caption: not added
    dialog.addOpenAsDescriptor("Script", templateNumber(4), 2);
    dialog.addOpenAsDescriptor("Last", templateNumber(5), 9);
    // Five calls leave four entries. By tag the list grows as 1; 2 1; 2 1 again, as tag 3 is
    // turned away; 4 2 1; 4 2 1 5. A lower order number goes first, and within one order number
    // the later caption goes first.
    ASSERT_EQ(dialog.getDocTemplatesCount(), 4u);
    EXPECT_EQ(tagOf(dialog.getDocTemplate(0)), 4);
    EXPECT_EQ(tagOf(dialog.getDocTemplate(1)), 2);
    EXPECT_EQ(tagOf(dialog.getDocTemplate(2)), 1);
    EXPECT_EQ(tagOf(dialog.getDocTemplate(3)), 5);
    // An index equal to the count gives an empty pointer, and so does the selected template as
    // long as the dialog has not run.
    EXPECT_EQ(tagOf(dialog.getDocTemplate(4)), 0);
    EXPECT_EQ(tagOf(dialog.getSelectedTemplate()), 0);
}

TEST(FileDialogChoices, TheNameCheckLeavesNoNewFileAndKeepsAnExistingOne)
{
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    std::string fresh = std::string(folder) + "zfw-checked-new.txt";
    ::DeleteFileA(fresh.c_str());
    // The file was deleted just before, so if one exists after the check, the check has left it
    // behind.
    EXPECT_TRUE(FileOpenSaveDlgEx::checkFileName(ztk::path(fresh.c_str())));
    EXPECT_EQ(::GetFileAttributesA(fresh.c_str()), INVALID_FILE_ATTRIBUTES);

    std::string existing = std::string(folder) + "zfw-checked-old.txt";
    HANDLE file = ::CreateFileA(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, "keep", 4, &written, nullptr);
    ::CloseHandle(file);
    // Four bytes were written beforehand because a check that reopened the file with truncation
    // would still leave it in place, but with size 0.
    EXPECT_TRUE(FileOpenSaveDlgEx::checkFileName(ztk::path(existing.c_str())));
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(::GetFileAttributesExA(existing.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 4u);
    ::DeleteFileA(existing.c_str());

    // Names under which no file can be created are refused: an empty one, and one in a folder that
    // does not exist.
    EXPECT_FALSE(FileOpenSaveDlgEx::checkFileName(ztk::path("")));
    EXPECT_FALSE(FileOpenSaveDlgEx::checkFileName(ztk::path((std::string(folder) + "no\\such\\folder\\x").c_str())));
}

// Gives each dialog test a folder with two empty files and a fresh profile. The profile is set
// through a static function and so outlives the test, which is why TearDown replaces it with an
// empty one.
class FileDialogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "zfw-dialog";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        for (const char* name : {"\\a.txt", "\\b.txt"}) {
            HANDLE file = ::CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ::CloseHandle(file);
        }
        profile = scratchProfile("zfw-dialog.ini");
        FileOpenSaveDlgEx::setProfile(profile);
    }
    void TearDown() override { FileOpenSaveDlgEx::setProfile(ztk::auto_ptr<ztk::iprofile>()); }

    std::string folder;
    ztk::auto_ptr<ztk::iprofile> profile;
};

TEST_F(FileDialogWindow, AChosenFileIsKeptAndItsFolderStartsTheNextDialog)
{
    FileOpenSaveDlgEx first(nullptr, FileOpenSaveDlgEx::Open, OFN_HIDEREADONLY | OFN_ENABLESIZING,
                            (folder + "\\a.txt").c_str(), "Open", false);
    // The same filter is added twice on purpose: the repetition must not keep the dialog from
    // running.
    first.addFilter("*.txt", "Text (*.txt)");
    first.addFilter("*.txt", "Text (*.txt)");
    first.addFilter("*.*", "All Files (*.*)");
    std::string shownFolder;
    {
        // Has to exist before doModal, which blocks this thread until the dialog closes. The inner
        // scope destroys the answerer before shownFolder, which its callback fills by reference,
        // is read.
        kvtest::DialogAnswerer ok(IDOK, [&](HWND dialog) {
            char text[MAX_PATH] = {};
            ::SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
            shownFolder = text;
        });
        ASSERT_TRUE(first.doModal());
    }
    // Paths are compared without regard to case, as Windows file names are.
    EXPECT_EQ(_stricmp(shownFolder.c_str(), folder.c_str()), 0) << shownFolder;
    ASSERT_EQ(first.getSelectedCount(), 1u);
    EXPECT_EQ(_stricmp(first.getSelectedPath(0).c_str(), (folder + "\\a.txt").c_str()), 0);
    // The result path is the folder and not the file. The same folder is written to the profile,
    // from where the next dialog takes it.
    EXPECT_EQ(_stricmp(first.getResultPath().c_str(), folder.c_str()), 0);
    EXPECT_EQ(_stricmp(profile->read_string("ZfwMfc", "FileOpenSaveDlg-LastPath", "").c_str(), folder.c_str()), 0);

    // Has an empty start name, so its first folder can only come from what the first dialog stored
    // in the profile.
    FileOpenSaveDlgEx second(nullptr, FileOpenSaveDlgEx::Open, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, "", "", false);
    std::string secondFolder;
    {
        kvtest::DialogAnswerer ok(IDOK, [&](HWND dialog) {
            char text[MAX_PATH] = {};
            ::SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
            secondFolder = text;
            ::SendMessageA(dialog, CDM_SETCONTROLTEXT, 1148, reinterpret_cast<LPARAM>("\"a.txt\" \"b.txt\""));
        });
        ASSERT_TRUE(second.doModal());
    }
    EXPECT_EQ(_stricmp(secondFolder.c_str(), folder.c_str()), 0) << secondFolder;
    // Two quoted names typed into the name field count as two selections, returned as full paths
    // in the order typed.
    ASSERT_EQ(second.getSelectedCount(), 2u);
    EXPECT_EQ(_stricmp(second.getSelectedPath(1).c_str(), (folder + "\\b.txt").c_str()), 0);
}

TEST_F(FileDialogWindow, TheOpenButtonsArrowPicksATemplateAndItsMainPartNone)
{
    // 1 picks the second menu entry, as entries count from 0, and so the template with tag 2. -1
    // stands for a click on the button's main part, which opens without a template, tag 0.
    for (int pick : {1, -1}) {
        SCOPED_TRACE(pick);
        FileOpenSaveDlgEx dialog(nullptr, FileOpenSaveDlgEx::Open, OFN_HIDEREADONLY, (folder + "\\b.txt").c_str(), "",
                                 true);
        dialog.addOpenAsDescriptor("Text", templateNumber(1), 1);
        dialog.addOpenAsDescriptor("Hex", templateNumber(2), 2);
        bool okHidden = false, found = false;
        {
            // Answers with Cancel, so doModal can return true only if the button itself closed the
            // dialog. The callback posts its messages instead of sending them, then waits half a
            // second for the dialog to act before the Cancel is due.
            kvtest::DialogAnswerer cancelIfLeft(IDCANCEL, [&](HWND shown) {
                HWND button = ::GetDlgItem(shown, Ids::MID_OPEN_BUTTON);
                found = button != nullptr;
                okHidden = !::IsWindowVisible(::GetDlgItem(shown, IDOK));
                if (pick < 0) {
                    kvtest::takeScreenshot(shown, "mfc-filedialog-openas");
                    RECT rect = {};
                    ::GetClientRect(button, &rect);
                    // A quarter of the width from the left is clear of the arrow at the right end,
                    // and half the height is the middle.
                    LPARAM main = MAKELPARAM(rect.right / 4, rect.bottom / 2);
                    ::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, main);
                    ::PostMessageA(button, WM_LBUTTONUP, 0, main);
                } else {
                    // what the arrow's menu sends when its second entry is picked
                    ::PostMessageA(button, WM_COMMAND, Ids::MID_MENU_FILE_OPEN_WITH_FIRST + pick, 0);
                }
                ::Sleep(500);
            });
            EXPECT_TRUE(dialog.doModal());
        }
        EXPECT_TRUE(found);
        EXPECT_TRUE(okHidden);
        EXPECT_EQ(tagOf(dialog.getSelectedTemplate()), pick < 0 ? 0 : 2);
        EXPECT_EQ(dialog.getSelectedCount(), 1u);
    }
}

TEST(FileDialogNoProfile, WithoutAProfileNothingIsRememberedAndNothingIsLost)
{
    // Set explicitly, so the test does not depend on which tests ran before it.
    FileOpenSaveDlgEx::setProfile(ztk::auto_ptr<ztk::iprofile>());
    FileOpenSaveDlgEx dialog(nullptr, FileOpenSaveDlgEx::Save, OFN_HIDEREADONLY, "", "", false);
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    std::string target = std::string(temp) + "zfw-saved.txt";
    {
        kvtest::DialogAnswerer ok(IDOK, [&](HWND shown) {
            ::SendMessageA(shown, CDM_SETCONTROLTEXT, 1148, reinterpret_cast<LPARAM>(target.c_str()));
        });
        EXPECT_TRUE(dialog.doModal());
    }
    // The typed full path comes back although there is no profile to store its folder in.
    ASSERT_EQ(dialog.getSelectedCount(), 1u);
    EXPECT_EQ(_stricmp(dialog.getSelectedPath(0).c_str(), target.c_str()), 0);
}

} // namespace
