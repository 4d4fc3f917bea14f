// The basic file dialog: its filter and type lists, flags and error names, and the "Open As:"
// chooser under Xvfb, read and answered by a second thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogAnswerer.h"
#include "Zfw/Mfc/FileOpenSaveDlg.h"

using Zfw::Mfc::FileOpenSaveDlg;

namespace {

// Collects the patterns in list order, so one comparison checks content, order and count together.
std::vector<std::string> patterns(const FileOpenSaveDlg& dialog)
{
    std::vector<std::string> all;
    for (auto it = dialog.beginFilters(); it != dialog.endFilters(); ++it)
        all.push_back(it->pattern);
    return all;
}

TEST(BasicFileDialogLists, InsertAndEraseByPositionAndNoTwoFiltersOfOnePattern)
{
    FileOpenSaveDlg dialog(nullptr, FileOpenSaveDlg::Open, OFN_HIDEREADONLY, "", "");
    dialog.addFilter("*.txt", "Text", nullptr);
    dialog.addFilter("*.txt", "Other text", nullptr);  // the pattern is the key
    dialog.insertFilter(0, FileOpenSaveDlg::TFilter{"*.kv", "Projects", nullptr});
    dialog.insertFilter(99, FileOpenSaveDlg::TFilter{"*.*", "All", nullptr});  // past the end: appended
    // The second "*.txt" was dropped, "*.kv" went in front at 0, and position 99 in a list of two
    // became the end.
    EXPECT_EQ(patterns(dialog), (std::vector<std::string>{"*.kv", "*.txt", "*.*"}));
    // Positions past the end are harmless: erasing changes nothing and getFilter gives an empty
    // string.
    dialog.eraseFilter(99);
    EXPECT_EQ(patterns(dialog).size(), 3u);
    EXPECT_EQ(dialog.getFilter(99), "");
    EXPECT_EQ(dialog.getFilter(1), "*.txt");
    dialog.eraseFilter(1);
    EXPECT_EQ(patterns(dialog), (std::vector<std::string>{"*.kv", "*.*"}));

    dialog.addType("Text", nullptr);
    dialog.addType("Text", nullptr);
    dialog.insertType(5, FileOpenSaveDlg::TType{"Hex", nullptr});
    dialog.insertType(dialog.beginTypes(), FileOpenSaveDlg::TType{"Script", nullptr});
    // The second "Text" is dropped as with filters, and position 5 means the end. That gives Text,
    // Hex; Script inserted at the beginning makes it Script, Text, Hex, so index 3 is past the
    // end.
    EXPECT_EQ(dialog.getType(0), "Script");
    EXPECT_EQ(dialog.getType(2), "Hex");
    EXPECT_EQ(dialog.getType(3), "");
    dialog.eraseType(0);
    EXPECT_EQ(dialog.getType(0), "Text");

    dialog.setFlags(OFN_ALLOWMULTISELECT);
    // OFN_CREATEPROMPT was never set: one matching bit of the mask is enough for true.
    EXPECT_TRUE(dialog.isFlagSet(OFN_ALLOWMULTISELECT | OFN_CREATEPROMPT));
    dialog.resetFlags(OFN_ALLOWMULTISELECT);
    EXPECT_FALSE(dialog.isFlagSet(OFN_ALLOWMULTISELECT));
    // Resetting one flag must leave those given to the constructor alone.
    EXPECT_TRUE(dialog.isFlagSet(OFN_HIDEREADONLY));
}

TEST(BasicFileDialogLists, ErrorNames)
{
    // Besides known codes the table has 13 and 0x3004, each one past a listed code, to check that
    // gaps between the names give "unknown error".
    struct Case {
        unsigned long code;
        const char* name;
    } cases[] = {{0, "errNoError"},       {1, "errStructSize"},         {9, "errMemAllockFailure"},
                 {12, "errRegisterMsgFail"}, {13, "unknown error"},     {0x3000, "errFileNameCodes"},
                 {0x3003, "errBufferTooSmall"}, {0xFFFF, "errDialogFailure"}, {0x3004, "unknown error"}};
    for (const Case& c : cases)
        EXPECT_EQ(FileOpenSaveDlg::errorName(c.code), c.name) << c.code;
}

// Nothing answers a dialog here, so doModal has to throw on the 600 character file name and the
// 200 character title before it waits for a user.
TEST(BasicFileDialogLists, OverlongTextsThrow)
{
    FileOpenSaveDlg dialog(nullptr, FileOpenSaveDlg::Open, 0, std::string(600, 'x').c_str(), "");
    EXPECT_THROW(dialog.doModal(), ztk::memory_exception);
    FileOpenSaveDlg titled(nullptr, FileOpenSaveDlg::Open, 0, "", std::string(200, 't').c_str());
    EXPECT_THROW(titled.doModal(), ztk::memory_exception);
}

struct Chooser {
    bool found = false;
    std::vector<std::string> entries;
    // Neither a valid index nor CB_ERR, which is -1, so a chooser that was never read differs from
    // one without a selection.
    int selected = -2;
};

// Callback of EnumChildWindows, which also visits nested children. Returning FALSE stops at the
// first match; the handle goes back through the LPARAM.
BOOL CALLBACK findChooser(HWND window, LPARAM found)
{
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    // Both ID and class must match; class names are compared without regard to case, as Windows
    // treats them.
    if (::GetDlgCtrlID(window) == 1001 && _stricmp(name, "ComboBox") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

Chooser readChooser(HWND dialog)
{
    Chooser chooser;
    HWND list = nullptr;
    ::EnumChildWindows(dialog, findChooser, reinterpret_cast<LPARAM>(&list));
    // Returns with found still false, which is how the Save case below recognises a dialog without
    // the chooser.
    if (!list)
        return chooser;
    chooser.found = true;
    int count = static_cast<int>(::SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        ::SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        chooser.entries.push_back(text);
    }
    chooser.selected = static_cast<int>(::SendMessageA(list, CB_GETCURSEL, 0, 0));
    return chooser;
}

TEST(BasicFileDialogWindow, TheChooserShowsTheTypesWithTheFirstPreselected)
{
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    FileOpenSaveDlg dialog(nullptr, FileOpenSaveDlg::Open, OFN_HIDEREADONLY, "", "Pick");
    dialog.addFilter("*.ini", "Settings (*.ini)", nullptr);
    dialog.addFilter("*.*", "All Files (*.*)", nullptr);
    for (const char* type : {"Text", "Hex", "Script"})
        dialog.addType(type, nullptr);
    Chooser seen;
    std::string target = std::string(windows) + "\\win.ini";
    {
        // Runs on the second thread while doModal blocks this one: it reads the chooser, then
        // types the target into the file name field before OK is given. The inner scope ends the
        // answerer before seen is examined.
        kvtest::DialogAnswerer ok(IDOK, [&](HWND shown) {
            seen = readChooser(shown);
            ::SendMessageA(shown, CDM_SETCONTROLTEXT, 1148, reinterpret_cast<LPARAM>(target.c_str()));
        });
        ASSERT_TRUE(dialog.doModal());
    }
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"Text", "Hex", "Script"}));
    EXPECT_EQ(seen.selected, 0);
    EXPECT_EQ(dialog.getResType(), "");  // the user did not change the choice
    ASSERT_EQ(dialog.getSelection().size(), 1u);
    // Compared without regard to case, since Windows file names do not distinguish it and the
    // dialog may return another spelling.
    EXPECT_EQ(_stricmp(dialog.getSelection()[0].c_str(), target.c_str()), 0);
    // The matching filter comes back as description and pattern joined by a bar, not as the
    // pattern alone.
    EXPECT_EQ(dialog.getResFilter(), "Settings (*.ini)|*.ini");
    EXPECT_EQ(dialog.getErrorStr(), "errNoError");

    FileOpenSaveDlg save(nullptr, FileOpenSaveDlg::Save, OFN_HIDEREADONLY, "", "");
    // Given a type on purpose: the chooser must stay away because this is a Save dialog, not
    // because the list is empty.
    save.addType("Text", nullptr);
    Chooser none;
    {
        kvtest::DialogAnswerer cancel(IDCANCEL, [&](HWND shown) { none = readChooser(shown); });
        EXPECT_FALSE(save.doModal());
    }
    EXPECT_FALSE(none.found);  // only Open dialogs with types show it
}

} // namespace
