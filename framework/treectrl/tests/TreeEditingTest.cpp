// In-place label editing under Xvfb: the sources, Escape, Enter and Ctrl+Enter, a row growing
// while a multi-line cell is typed into, re-sorting, and the editor's paste and texts.
#include "TreeWindowFixture.h"

#include "zfw/ctrl/InlineRichEditor.h"

namespace {

// Drives an edit with messages to the editor's window, so keys and text take the path that real
// input takes. An edit must have been started before editor(), key() or type() is used, because
// they go through the pointer from activeEditor().
class Editing : public TreeWindow {
protected:
    // Client coordinates in the middle of the row's first line, so a row of several lines is still
    // hit at its top.
    POINT onRow(int id, int x)
    {
        auto [top, bottom] = view().rowVerticalRange(entry(id));
        return POINT{x, top + view().lineHeight() / 2};
    }
    InlineRichEditor& editor() { return *view().activeEditor(); }
    bool editorShown() { return IsWindowVisible(editor().window()) != FALSE; }
    void key(UINT vk, bool control = false)
    {
        // A sent WM_KEYDOWN does not change the thread's key state, so Ctrl is put into the table
        // first, with 0x80 as the bit for a key held down. It is cleared again afterwards, or
        // later keys would count as Ctrl combinations.
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(state);
        SendMessageW(editor().window(), WM_KEYDOWN, vk, 0);
        state[VK_CONTROL] = 0;
        SetKeyboardState(state);
    }
    void type(const std::wstring& text)
    {
        // A start of -1 drops the selection, so the text is added to the cell's text and does not
        // replace a selected part.
        editor().send(EM_SETSEL, static_cast<WPARAM>(-1), -1);
        editor().send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        pump();
    }
    void threeColumns()
    {
        // The header has to be shown first, since addColumn() fails while it is hidden.
        control().setHeaderVisible(true);
        for (int id = 0; id < 3; ++id)
            control().addColumn(string(L"C" + std::to_wstring(id)), id, 90);
    }
};

TEST_F(Editing, TheEditorsAreMadeAtStartUp)
{
    // Both editors exist before any edit has begun; the flag picks the multi-line one.
    ASSERT_NE(nullptr, view().editor(false));
    ASSERT_NE(nullptr, view().editor(true));
    wchar_t name[32] = {};
    GetClassNameW(view().editor(true)->window(), name, 32);
    EXPECT_STREQ(L"RichEdit50W", name);
    EXPECT_EQ(1119, GetDlgCtrlID(view().editor(true)->window()));
    EXPECT_EQ(1118, GetDlgCtrlID(view().editor(false)->window()));
    EXPECT_TRUE(view().editor(true)->isMultiLine());
    EXPECT_FALSE(view().editor(false)->isMultiLine());
}

TEST_F(Editing, DoubleClickSourceEscapeAndTheDefaultRefusal)
{
    load(4);
    imp().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(onRow(2, 70).x, onRow(2, 70).y));
    ASSERT_EQ(1u, controller->editStarts.size());
    // A recorded start is the source of the edit, the row's identifier and the column.
    EXPECT_EQ((std::vector<int>{EditByDoubleClick, 2, 0}), controller->editStarts[0]);
    ASSERT_TRUE(control().isEditing());
    EXPECT_TRUE(editorShown());
    type(L" typed");
    key(VK_ESCAPE);
    pump();
    EXPECT_FALSE(control().isEditing());
    ASSERT_EQ(1u, controller->editEnds.size());
    // Escape still reports an end, but with the text from before the typing.
    EXPECT_EQ(L"Row 2", controller->editEnds[0]);
    // The default controller refuses: nothing is left open.
    controller->defaultEditAnswer = true;
    imp().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(onRow(3, 70).x, onRow(3, 70).y));
    EXPECT_EQ(2u, controller->editStarts.size());
    EXPECT_FALSE(control().isEditing());
    // A double click on a plus box neither edits nor notifies.
    controller->defaultEditAnswer = false;
    controller->addRows(1, {11});
    control().refresh();
    pump();
    Geometry::TreeIndent indent = view().indentOf(entry(1));
    size_t doubles = controller->doubleClicks.size();
    imp().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(indent.plusCentre, onRow(1, 0).y));
    EXPECT_EQ(doubles, controller->doubleClicks.size());
    EXPECT_EQ(2u, controller->editStarts.size());
}

TEST_F(Editing, ClickAndWaitStartsAnEditOfTheFocusedCell)
{
    load(4);
    POINT p = onRow(2, 70);
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    imp().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    pump();
    EXPECT_TRUE(controller->editStarts.empty()); // the first click only selects
    imp().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    imp().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // The edit starts only after a delay, so messages are pumped until it shows up. The limit of
    // 200 rounds lets a missing edit fail at the next assertion instead of hanging the run.
    for (int i = 0; i < 200 && controller->editStarts.empty(); ++i)
        pump();
    ASSERT_EQ(1u, controller->editStarts.size());
    EXPECT_EQ((std::vector<int>{EditByClick, 2, 0}), controller->editStarts[0]);
    // Enter ends the edit with the typed text; the accepted text is asked again.
    type(L"!");
    key(VK_RETURN);
    pump();
    EXPECT_FALSE(control().isEditing());
    ASSERT_EQ(1u, controller->editEnds.size());
    EXPECT_EQ(L"Row 2!", controller->editEnds[0]);
    string text;
    entry(2)->getCellText(0, text);
    EXPECT_EQ(string(L"Row 2!"), text);
}

TEST_F(Editing, CtrlEnterAddsALineAndTheRowGrowsUpToFifteen)
{
    controller->texts[2] = L"1\n2\n3\n4\n5";
    load(4);
    // The first line of row 3 is kept to show that the rows below move along: row 2 grows from 5
    // to 6 lines, so row 3 starts one line lower.
    int below = view().entryFirstLine(entry(3));
    control().editLabel(row(2), 0);
    ASSERT_TRUE(control().isEditing());
    EXPECT_EQ(5, editor().lineCount());
    editor().send(EM_SETSEL, static_cast<WPARAM>(-1), -1);
    key(VK_RETURN, true); // Ctrl+Enter: a new line, the edit goes on
    pump();
    EXPECT_TRUE(control().isEditing());
    EXPECT_EQ(6, editor().lineCount());
    EXPECT_EQ(6, view().entryLineCount(entry(2)));
    EXPECT_EQ(below + 1, view().entryFirstLine(entry(3)));
    // Twelve more breaks bring the editor from 6 to 18 lines, while the row stops growing at 15.
    for (int i = 0; i < 12; ++i) {
        editor().send(EM_SETSEL, static_cast<WPARAM>(-1), -1);
        key(VK_RETURN, true);
    }
    pump();
    EXPECT_EQ(18, editor().lineCount());
    EXPECT_EQ(15, view().entryLineCount(entry(2)));
    saveArtifact(view().rowImageDC(), 300, 220, "treectrl-editor");
    std::string png = kvtest::takeScreenshot(host().m_hWnd, "treectrl-editor-window");
    EXPECT_FALSE(png.empty());
    key(VK_RETURN);
    pump();
    EXPECT_FALSE(control().isEditing());
}

TEST_F(Editing, AnotherCellOfTwentyLinesKeepsTheRowHeight)
{
    // A row is as high as its tallest cell. Column 1 has 20 lines and the edited cell grows from 3
    // to 7, so the row must neither grow nor be cut to the editor's limit of 15.
    controller->cellTexts[{2, 1}] = L"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20";
    controller->cellTexts[{2, 2}] = L"a\nb\nc";
    threeColumns();
    load(4);
    ASSERT_EQ(20, view().entryLineCount(entry(2)));
    control().editLabel(row(2), 2);
    ASSERT_TRUE(control().isEditing());
    for (int i = 0; i < 4; ++i) {
        editor().send(EM_SETSEL, static_cast<WPARAM>(-1), -1);
        key(VK_RETURN, true);
    }
    pump();
    EXPECT_EQ(20, view().entryLineCount(entry(2)));
    key(VK_ESCAPE);
    pump();
}

TEST_F(Editing, RemovingTheEditedRowEndsTheEditUnreported)
{
    load(3);
    control().editLabel(row(2), 0);
    ASSERT_TRUE(control().isEditing());
    control().deleteEntry(row(2), true);
    // Checked before any message is pumped: the edit is over as soon as deleteEntry() returns.
    EXPECT_FALSE(control().isEditing());
    pump();
    EXPECT_TRUE(controller->editEnds.empty());
    EXPECT_FALSE(editorShown());
}

TEST_F(Editing, AnAcceptedEditOnTheSortColumnResorts)
{
    controller->texts = {{1, L"b"}, {2, L"c"}, {3, L"d"}};
    load(3);
    control().setSortColumn(true, false, 0);
    control().sort();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), displayOrder());
    control().editLabel(row(3), 0);
    ASSERT_TRUE(control().isEditing());
    // From 0 to -1 selects everything, so "d" is replaced by "a" and not added to.
    editor().send(EM_SETSEL, 0, -1);
    editor().send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"a"));
    // The controller's text is changed before Enter, so it already holds "a" when the accepted
    // edit sorts the rows again. "a" goes before "b" and "c", which gives 3, 1, 2.
    controller->texts[3] = L"a";
    key(VK_RETURN);
    pump();
    EXPECT_EQ((std::vector<int>{3, 1, 2}), displayOrder());
}

TEST_F(Editing, PasteAndTheTextsOfTheEditor)
{
    load(2);
    controller->texts[1] = L"first\nsecond";
    control().refresh();
    pump();
    control().editLabel(row(1), 0);
    ASSERT_TRUE(control().isEditing());
    InlineRichEditor& e = editor();
    // The text kept from the start has CR LF breaks while getText() gives LF alone, so the two
    // cannot be compared directly, even for an unchanged cell.
    EXPECT_EQ(string(std::wstring(L"first\r\nsecond")), e.startText());
    EXPECT_EQ(string(std::wstring(L"first\nsecond")), e.getText());
    auto putOnClipboard = [&](const std::wstring& text) {
        ASSERT_TRUE(OpenClipboard(e.window()));
        EmptyClipboard();
        // CF_UNICODETEXT needs movable memory with a terminating zero, hence the one extra unit.
        // After SetClipboardData() the system owns the block, so it is not freed here.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
    };
    // Tabs become spaces; in ANSI mode a character outside the code page becomes its default.
    e.send(EM_SETSEL, 0, -1);
    // The escape may only stand last in the literal, because a hex escape takes in every hex digit
    // that follows it.
    putOnClipboard(L"a\tb\x4E2D");
    e.paste();
    EXPECT_TRUE(e.isAnsiMode());
    EXPECT_EQ(string(std::wstring(L"a b?")), e.getText());
    key(VK_ESCAPE);
    pump();
    // The paste was dropped by Escape, so the original text is reported, with its LF break.
    EXPECT_EQ(L"first\nsecond", controller->editEnds.back());
}

} // namespace
