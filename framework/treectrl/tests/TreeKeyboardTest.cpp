// Keyboard input through processKeyMessage and the pre-translation, the find dialog with its
// profile and the type-ahead box, under Xvfb with the thread's key state set.
#include "TreeWindowFixture.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "zfw/ctrl/InlineRichEditor.h"
#include "ztk/ini_file.h"

namespace {

// Hands key messages straight to the control and reads its answer: true means the control consumed
// the key, false leaves it to others. Refusals are therefore tested as carefully as the moves.
class Keyboard : public TreeWindow {
protected:
    bool key(UINT message, WPARAM code, bool withControl = false, bool shift = false, bool alt = false)
    {
        // The object has to live until the call returns, because the modifiers it sets are read
        // from the thread's key state while the message is processed.
        Keys keys(withControl, shift, alt);
        return control().processKeyMessage(message, code, 0);
    }
    void columns(int count)
    {
        control().setHeaderVisible(true);
        for (int id = 0; id < count; ++id)
            control().addColumn(string(L"C" + std::to_wstring(id)), id, 80);
    }
    // A default-made Object stands for no row, which leaves the control without a focus cell.
    void clearFocus() { control().setFocusCell(Object(), 0, false); }
};

TEST_F(Keyboard, RowMovesWithSelection)
{
    load(8);
    // Loading leaves the focus on a row, so it is taken away to reach the case where Down has
    // nothing to move from. The first Down then only makes row 1 the focus, and the second moves
    // to row 2.
    clearFocus();
    control().clearSelection(false);
    EXPECT_TRUE(key(WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(1, focusId()); // the focus is made, nothing more
    EXPECT_EQ((std::set<int>{1}), selectedRows());
    EXPECT_TRUE(key(WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(2, focusId());
    EXPECT_EQ((std::set<int>{2}), selectedRows());
    // A click on row 5, then Shift+Down: rows 5 and 6 only.
    auto [top, bottom] = view().rowVerticalRange(entry(5));
    // The click makes row 5 the fixed end of the range that Shift+Down then extends to row 6.
    LPARAM point = MAKELPARAM(60, top + view().lineHeight() / 2);
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    imp().SendMessage(WM_LBUTTONUP, 0, point);
    EXPECT_TRUE(key(WM_KEYDOWN, VK_DOWN, false, true));
    EXPECT_EQ((std::set<int>{5, 6}), selectedRows());
    EXPECT_EQ(6, focusId());
    // Control extends from the focus; End with no modifier selects the last row alone.
    EXPECT_TRUE(key(WM_KEYDOWN, VK_DOWN, true));
    EXPECT_EQ((std::set<int>{5, 6, 7}), selectedRows());
    EXPECT_TRUE(key(WM_KEYDOWN, VK_END));
    EXPECT_EQ((std::set<int>{8}), selectedRows());
    EXPECT_TRUE(key(WM_KEYDOWN, VK_HOME));
    EXPECT_EQ(1, focusId());
}

TEST_F(Keyboard, OpeningClosingAndColumnMoves)
{
    // Rows are added under a parent identifier, with 0 for the top level, so 11 and 12 become
    // children of row 1.
    controller->addRows(0, {1, 2});
    controller->addRows(1, {11, 12});
    control().reload();
    pump();
    EXPECT_EQ(1, focusId());
    EXPECT_TRUE(key(WM_KEYDOWN, VK_RIGHT));
    EXPECT_TRUE(control().isEntryOpen(row(1)));
    // Right on a row that is already open changes nothing, so the list of open changes still holds
    // a single entry.
    EXPECT_TRUE(key(WM_KEYDOWN, VK_RIGHT));
    EXPECT_EQ((std::vector<int>{1, 11, 12, 2}), displayOrder());
    EXPECT_EQ((std::vector<int>{1}), controller->openChanges);
    EXPECT_TRUE(key(WM_KEYDOWN, VK_LEFT));
    EXPECT_FALSE(control().isEntryOpen(row(1)));
}

TEST_F(Keyboard, ColumnsModeLeftAndRight)
{
    columns(3);
    controller->addRows(0, {1, 2});
    controller->addRows(1, {11});
    control().reload();
    pump();
    control().setFocusCell(row(1), 0, true);
    // The selection is emptied so that a Left at column 0 which selected something would be
    // noticed.
    control().clearSelection(false);
    EXPECT_TRUE(key(WM_KEYDOWN, VK_LEFT)); // column 0: nothing changes
    EXPECT_EQ(0, focusColumn());
    EXPECT_TRUE(selectedRows().empty());
    // With columns, a plain Right moves the focus cell and selects it alone. Opening and closing a
    // row needs Control, and that leaves the focus column where it was.
    EXPECT_TRUE(key(WM_KEYDOWN, VK_RIGHT));
    EXPECT_EQ(1, focusColumn());
    EXPECT_TRUE(control().isCellSelected(row(1), 1));
    EXPECT_FALSE(control().isCellSelected(row(1), 0));
    EXPECT_FALSE(control().isEntryOpen(row(1)));
    EXPECT_TRUE(key(WM_KEYDOWN, VK_RIGHT, true)); // Control: the row opens
    EXPECT_TRUE(control().isEntryOpen(row(1)));
    EXPECT_EQ(1, focusColumn());
    EXPECT_TRUE(key(WM_KEYDOWN, VK_LEFT, true));
    EXPECT_FALSE(control().isEntryOpen(row(1)));
}

TEST_F(Keyboard, SpaceTogglesAndSelectsTheFocusedRow)
{
    load(3);
    control().setFocusCell(row(2), 0, true);
    control().selectEntry(row(2), false, false);
    // Ctrl+Space toggles: the selected row is deselected and the anchor is dropped with it.
    // Shift+Space then selects the row again.
    EXPECT_TRUE(key(WM_CHAR, L' ', true));
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_EQ(nullptr, imp().anchorEntry());
    EXPECT_TRUE(key(WM_CHAR, L' ', false, true));
    EXPECT_EQ((std::set<int>{2}), selectedRows());
    // Space without a modifier, another character with Control, and Ctrl+Space without a focus
    // cell are all left unconsumed.
    EXPECT_FALSE(key(WM_CHAR, L' '));
    EXPECT_FALSE(key(WM_CHAR, L'x', true));
    clearFocus();
    EXPECT_FALSE(key(WM_CHAR, L' ', true));
}

TEST_F(Keyboard, F2AndLetters)
{
    load(3);
    controller->editStarts.clear();
    EXPECT_TRUE(key(WM_KEYDOWN, VK_F2));
    ASSERT_EQ(1u, controller->editStarts.size());
    EXPECT_EQ((std::vector<int>{EditByF2Key, 1, 0}), controller->editStarts[0]);
    ASSERT_TRUE(imp().isEditing());
    // While editing: keys are not consumed, characters go to the editor.
    EXPECT_FALSE(key(WM_KEYDOWN, VK_DOWN));
    EXPECT_TRUE(key(WM_CHAR, L'q'));
    pump();
    // The text is searched for the letter anywhere, so the test does not depend on where the caret
    // stands when an edit starts.
    EXPECT_NE(std::wstring::npos,
              std::wstring(view().activeEditor()->getText().data(), view().activeEditor()->getText().size()).find(L'q'));
    // The edit has to end first, since keys pressed during an edit are refused for that reason
    // alone and the checks below would prove nothing.
    view().endEdit();
    EXPECT_FALSE(key(WM_KEYDOWN, 'A'));
    EXPECT_FALSE(key(WM_KEYDOWN, 'A', true));
    EXPECT_FALSE(key(WM_SYSCHAR, '4', false, false, true));
    // The digit 3 opens the find dialog only together with Alt, and Alt with another digit does
    // nothing.
    EXPECT_FALSE(key(WM_SYSCHAR, '3'));
}

// ---- the search windows

// Closes every message box of the caption from a second thread while it lives, keeping the
// last one's text.
class MessageBoxCloser {
public:
    // A message box holds its caller until it is closed, so the test's thread cannot close it and
    // a second thread has to.
    explicit MessageBoxCloser(const char* caption) : m_caption(caption), m_thread([this] { run(); }) {}
    MessageBoxCloser(const MessageBoxCloser&) = delete;
    MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;
    // The thread uses the other members, so it must have ended before they are destroyed. A pass
    // in progress is finished first, which can take one more sleep.
    ~MessageBoxCloser()
    {
        m_stop = true;
        m_thread.join();
    }
    int closed() const { return m_closed; }
    std::string lastText()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    // Called by EnumWindows for each top-level window; FALSE ends the pass once a box has been
    // closed, and the next pass looks for the next one.
    static BOOL CALLBACK visit(HWND window, LPARAM self)
    {
        auto* closer = reinterpret_cast<MessageBoxCloser*>(self);
        // InternalGetWindowText sends nothing: GetWindowText would send WM_GETTEXT to the test's
        // thread, which may be waiting for this one to end.
        wchar_t caption[64] = {};
        char kind[16] = {};
        InternalGetWindowText(window, caption, 64);
        GetClassNameA(window, kind, sizeof kind);
        // Widened char by char, which is right for ASCII captions only.
        const std::wstring wanted(closer->m_caption.begin(), closer->m_caption.end());
        // The find dialog bears the caption "FastSearch" too, so the caption alone does not single
        // out a message box. The dialog class, an OK button and visibility are required as well.
        if (wanted == caption && std::string("#32770") == kind && GetDlgItem(window, IDOK) &&
            IsWindowVisible(window)) {
            char text[256] = {};
            // Unlike the calls above, this one does send a message to the box's thread, which can
            // answer while it runs the box's message loop.
            GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
            {
                // The lock ends with this block, before the SendMessage below: that call waits for
                // the box's thread, which may itself want the mutex in lastText().
                std::lock_guard<std::mutex> lock(closer->m_mutex);
                closer->m_text = text;
            }
            ++closer->m_closed; // before the box goes, so that its caller sees the count
            SendMessageA(window, WM_COMMAND, IDOK, 0);
            return FALSE;
        }
        return TRUE;
    }
    void run()
    {
        while (!m_stop) {
            EnumWindows(&MessageBoxCloser::visit, reinterpret_cast<LPARAM>(this));
            Sleep(20);
        }
    }

    std::string m_caption;
    // Written by one thread and read by the other without the mutex, hence atomic, as is the count
    // below.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_closed{0};
    std::mutex m_mutex;
    std::string m_text;
    // Declared last so that it is constructed last: the thread starts running at once and uses the
    // members above.
    std::thread m_thread;
};

class SearchWindows : public Keyboard {
protected:
    void TearDown() override
    {
        // An open dialog is closed while the control still exists. The folder goes only after the
        // base class has finished, and stays empty in tests that never call useProfile().
        if (imp().isFindDialogOpen())
            imp().findDialog().SendMessage(WM_COMMAND, IDCANCEL, 0);
        Keyboard::TearDown();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    void useProfile()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process identifier keeps test runs at the same time out of each other's files.
        folder = std::filesystem::path(temp) / ("treectrl-find-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder);
        // Must be set before the dialog is opened, because the dialog reads its history and
        // options then.
        controller->profile = ztk::auto_ptr<ztk::iprofile>(new ztk::ini_file((folder / "tree.ini").string()));
    }

    HWND dialog() { return imp().findDialog().GetSafeHwnd(); }
    bool openFind() { return key(WM_SYSCHAR, '3', false, false, true); }
    // Sends the edit notification by hand after setting the text, then presses the search button.
    // When nothing is found the call returns only after the message box is closed, so such
    // searches need a MessageBoxCloser.
    void search(const wchar_t* text)
    {
        HWND combo = GetDlgItem(dialog(), 1000);
        SetWindowTextW(combo, text);
        SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(1000, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
        SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    }
    void clickOption(int id)
    {
        SendMessageW(GetDlgItem(dialog(), id), BM_CLICK, 0, 0);
    }
    std::vector<std::wstring> history()
    {
        std::vector<std::wstring> texts;
        for (const string& text : imp().findDialog().history())
            texts.emplace_back(text.data(), text.size());
        return texts;
    }

    std::filesystem::path folder;
};

TEST_F(SearchWindows, AltThreeOpensOneFindDialog)
{
    load(3);
    EXPECT_TRUE(openFind());
    EXPECT_TRUE(openFind());
    // The second Alt+3 is consumed but opens nothing: the profile was asked for only once.
    EXPECT_EQ(1, controller->profileRequests);
    ASSERT_TRUE(IsWindow(dialog()));
    char caption[64] = {};
    GetWindowTextA(dialog(), caption, sizeof caption);
    EXPECT_STREQ("FastSearch", caption);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog(), 1006))); // fewer than two columns
    // The bottom-right corners meet.
    RECT own{}, client{};
    GetWindowRect(dialog(), &own);
    GetClientRect(imp().m_hWnd, &client);
    POINT corner{client.right, client.bottom};
    ClientToScreen(imp().m_hWnd, &corner);
    EXPECT_EQ(corner.x, own.right);
    EXPECT_EQ(corner.y, own.bottom);
    std::string png = kvtest::takeScreenshot(dialog(), "treectrl-find-dialog");
    EXPECT_FALSE(png.empty());
    SendMessageW(dialog(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(imp().isFindDialogOpen());
    EXPECT_FALSE(IsWindow(dialog()));
    // Without a profile nothing is stored: the dialog opens with all options off.
    EXPECT_TRUE(openFind());
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog(), 1005));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog(), 1003));
    EXPECT_TRUE(history().empty());
}

TEST_F(SearchWindows, HistoryAndOptionsComeBackFromTheProfile)
{
    useProfile();
    // Two columns are the least with which option 1006 is enabled.
    columns(2);
    load(3);
    ASSERT_TRUE(openFind());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog(), 1006)));
    {
        // No row contains these texts, so each of the eleven searches ends in a message box.
        MessageBoxCloser closer("FastSearch");
        for (int n = 0; n < 11; ++n)
            search((L"text" + std::to_wstring(n)).c_str());
        EXPECT_EQ(11, closer.closed());
    }
    // The history runs from newest to oldest and keeps ten texts. Of text0 to text10 the oldest,
    // text0, has dropped out.
    std::vector<std::wstring> expected;
    for (int n = 10; n >= 1; --n)
        expected.push_back(L"text" + std::to_wstring(n));
    EXPECT_EQ(expected, history());
    {
        MessageBoxCloser closer("FastSearch");
        search(L"text5");
    }
    // A repeated text moves to the front instead of being listed twice, so the length stays at
    // ten.
    expected.erase(std::find(expected.begin(), expected.end(), L"text5"));
    expected.insert(expected.begin(), L"text5");
    EXPECT_EQ(expected, history());
    clickOption(1005);
    clickOption(1007);
    clickOption(1002);
    EXPECT_TRUE(imp().findDialog().matchCase());
    EXPECT_TRUE(imp().findDialog().upOrder());
    SendMessageW(dialog(), WM_COMMAND, IDCANCEL, 0);
    // The new dialog knows the texts and options only from what the closed one wrote to the
    // profile.
    ASSERT_TRUE(openFind());
    EXPECT_EQ(expected, history());
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog(), 1005));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog(), 1006));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog(), 1007));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog(), 1002));
    // A stored count above ten reads as ten; a text of less than two bytes as empty.
    SendMessageW(dialog(), WM_COMMAND, IDCANCEL, 0);
    controller->profile->write_int("FastSearch", "NumberOfSubTextes", 40);
    // One byte is only half of a UTF-16 unit, so this entry cannot hold a character.
    controller->profile->write_binary("FastSearch", "SubText0", "x", 1);
    ASSERT_TRUE(openFind());
    std::vector<std::wstring> reread = history();
    ASSERT_EQ(10u, reread.size());
    EXPECT_EQ(L"", reread[0]);
}

TEST_F(SearchWindows, FindNextWalksTheMatchesAndOpensTheirPath)
{
    // In tree order the rows are 1, 2, 21, 22, 3, and the matches are 1, 21 and 3. Row 21 lies
    // under a closed row, which is why its path has to be opened.
    controller->addRows(0, {1, 2, 3});
    controller->addRows(2, {21, 22});
    controller->texts = {{1, L"apple"}, {21, L"apple pie"}, {3, L"crab apple"}};
    control().reload();
    pump();
    control().setFocusCell(row(1), 0, true);
    ASSERT_TRUE(openFind());
    clickOption(1007); // look closed items
    search(L"apple");
    EXPECT_EQ(1, focusId()); // the start cell first
    // The same text again goes on after the last match instead of finding the start cell a second
    // time.
    search(L"apple");
    EXPECT_EQ(21, focusId());
    EXPECT_TRUE(control().isEntryOpen(row(2)));
    EXPECT_EQ((std::set<int>{21}), selectedRows());
    search(L"apple");
    EXPECT_EQ(3, focusId());
    {
        MessageBoxCloser closer("FastSearch");
        search(L"apple");
        EXPECT_EQ(1, closer.closed());
        EXPECT_EQ("No more subtext in that direction", closer.lastText());
    }
    EXPECT_EQ(3, focusId());
    // A focus move restarts from the new focus cell.
    control().setFocusCell(row(22), 0, true);
    // The search had already run past row 3. It finds that row again only because it starts afresh
    // at row 22; otherwise a message box would come up, with no closer here to end it.
    search(L"apple");
    EXPECT_EQ(3, focusId());
}

TEST_F(SearchWindows, TypeAheadBoxSearchesFromTheFirstRow)
{
    controller->texts = {{1, L"alpha"}, {2, L"beta"}, {3, L"Bravo"}};
    load(3);
    EXPECT_TRUE(key(WM_KEYDOWN, 'B', true, true, true));
    ASSERT_TRUE(imp().isQuickSearchOpen());
    HWND box = imp().quickSearch().GetSafeHwnd();
    ASSERT_TRUE(IsWindow(box));
    char text[16] = {};
    GetDlgItemTextA(box, 1009, text, sizeof text);
    EXPECT_STREQ("B", text);
    EXPECT_TRUE(key(WM_KEYDOWN, 'C', true, true, true)); // already open: nothing more
    HWND edit = GetDlgItem(box, 1009);
    // Changing the text of the edit field is enough to search, and case is ignored: "brav" finds
    // "Bravo".
    SetWindowTextW(edit, L"brav");
    EXPECT_EQ(3, focusId());
    // The focus is on row 3 by now. Searching on from there would stay on "Bravo", while a start
    // at the top meets "beta" in row 2 first.
    SetWindowTextW(edit, L"b");
    EXPECT_EQ(2, focusId()); // from the first row again
    SetWindowTextW(edit, L"zzz");
    // A text without a match leaves the focus where it was and shows no message box.
    EXPECT_EQ(2, focusId());
    std::string png = kvtest::takeScreenshot(box, "treectrl-type-ahead");
    EXPECT_FALSE(png.empty());
    // The box closes when the control gets the focus back.
    imp().SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_FALSE(imp().isQuickSearchOpen());
    EXPECT_FALSE(IsWindow(box));
    // Without Shift the letter is lower case.
    EXPECT_TRUE(key(WM_KEYDOWN, 'B', true, false, true));
    GetDlgItemTextA(imp().quickSearch().GetSafeHwnd(), 1009, text, sizeof text);
    EXPECT_STREQ("b", text);
    // Closes the second box as well, since TearDown() looks only for the find dialog.
    imp().SendMessage(WM_SETFOCUS, 0, 0);
}

} // namespace
