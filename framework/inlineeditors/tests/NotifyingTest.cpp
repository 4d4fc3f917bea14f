// The notifying editors: the handler table, the edit and path editors reporting reflected
// notifications, the raw Unicode edit and the rich-text editor with its completion.
#include <gtest/gtest.h>

#include <richedit.h>

#include <map>
#include <string>

#include "EditorHost.h"
#include "Screenshot.h"
#include "Zfw/Ctrl/InlineEditors/NtfEditors.h"
#include "Zfw/Ctrl/InlineEditors/NtfRichEditCtrl.h"

using namespace Zfw::Ctrl::InlineEditors;
using namespace editortest;

namespace {

// The table keeps one handler per number. Setting a second one still takes effect, and the false
// result only tells that an entry was replaced, which is why first stays 0 while second counts.
TEST(SenderTest, OneHandlerPerNumberAReplacementAnswersFalse)
{
    Sender sender;
    int first = 0, second = 0;
    EXPECT_FALSE(sender.Notify(5));
    EXPECT_TRUE(sender.setHandler(5, counter(&first)));
    EXPECT_FALSE(sender.setHandler(5, counter(&second)));
    EXPECT_TRUE(sender.Notify(5));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    Sender copy(sender);  // shares the handler
    EXPECT_EQ(copy.getHandler(5), sender.getHandler(5));
    EXPECT_TRUE(copy.Notify(5));
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(sender.eraseHandler(5));
    EXPECT_FALSE(sender.eraseHandler(5));
    EXPECT_EQ(sender.getHandler(5), nullptr);
    // The copy has a table of its own: erasing the entry in sender leaves the copy's entry working
    // until the copy is cleared.
    EXPECT_TRUE(copy.Notify(5));
    copy.clear();
    EXPECT_FALSE(copy.Notify(5));
}

class Notifying : public ViewTest {
protected:
    // Counts every listed number in calls[number].
    void listen(Sender& sender, std::initializer_list<unsigned long> numbers)
    {
        // References into a std::map stay valid when more numbers are inserted, so the pointer
        // given to each counter holds while the loop goes on.
        for (unsigned long number : numbers)
            sender.setHandler(number, counter(&calls[number]));
    }

    // Handlers keep pointers into this map. It must outlive the editors, which it does for those
    // local to a test body and for members of derived fixtures.
    std::map<unsigned long, int> calls;
};

TEST_F(Notifying, EditReportsItsNotificationsUnderTheirCodesAndTheOwnerSeesNone)
{
    NtfEditCtrl edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 10, 10), &view, 301));
    listen(edit, {EN_SETFOCUS, EN_CHANGE, EN_KILLFOCUS});
    edit.runEditor(10, 10, 200, 22, "start");
    pump();
    EXPECT_GE(calls[EN_SETFOCUS], 1);
    // Changes reported so far are taken as the base, so the next check measures just the one
    // SetWindowTextA call.
    int changes = calls[EN_CHANGE];
    edit.SetWindowTextA("changed");
    EXPECT_EQ(calls[EN_CHANGE], changes + 1);
    postKey(edit.m_hWnd, VK_RETURN);
    EXPECT_EQ(calls[EN_KILLFOCUS], 1);
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eAccept);
    EXPECT_FALSE(edit.GetStyle() & WS_VISIBLE);
    // The edit handled its reflected notifications itself, so none reached the view's OnCmdMsg,
    // which would have recorded them.
    EXPECT_TRUE(view.commands.empty());
}

TEST_F(Notifying, PathEditorReportsNoEndWhileTheFocusIsOnItsButton)
{
    NtfEditPathCtrl path;
    ASSERT_TRUE(path.Create(WS_CHILD, CRect(0, 0, 10, 10), &view, 302));
    listen(path, {EN_KILLFOCUS});
    path.runEditor(EditPathCtrl::FolderTarget, EditPathCtrl::SingleSelect, 10, 10, 240, 22, "C:\\");
    pump();
    // The button belongs to the editor, so moving the focus there is not the end of editing. The
    // end is reported once the focus goes on to the view.
    path.getBrowseButton()->SetFocus();
    pump();
    EXPECT_EQ(calls[EN_KILLFOCUS], 0);
    view.SetFocus();
    pump();
    EXPECT_EQ(calls[EN_KILLFOCUS], 1);
    EXPECT_FALSE(path.GetStyle() & WS_VISIBLE);
}

TEST_F(Notifying, WideEditReportsTheEndOnceOnEscapeAndOnEnter)
{
    NtfEditCtrlW edit;
    EXPECT_EQ(edit.GetSafeHwnd(), nullptr);
    EXPECT_EQ(edit.GetParent(), nullptr);
    edit.runEditor(0, 0, 10, 10, L"no window");  // acts on nothing
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_BORDER, CRect(0, 0, 10, 10), &view, 303));
    EXPECT_EQ(edit.GetParent()->m_hWnd, view.m_hWnd);
    // The control is a plain window with its object pointer stored as a window property under this
    // name.
    ASSERT_NE(::GetPropW(edit.GetSafeHwnd(), L"InlineEditorPtrW"), nullptr);
    listen(edit, {EN_KILLFOCUS});

    edit.runEditor(10, 10, 200, 22, L"start \u0394");
    pump();
    EXPECT_EQ(::GetFocus(), edit.GetSafeHwnd());
    ::SetWindowTextW(edit.GetSafeHwnd(), L"typed");
    // Escape brings back the text given to runEditor, so "typed" is dropped and the starting text
    // returns.
    postKey(edit.GetSafeHwnd(), VK_ESCAPE);
    EXPECT_EQ(calls[EN_KILLFOCUS], 1);
    EXPECT_EQ(edit.getText(), L"start \u0394");
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eCancel);
    EXPECT_EQ(::GetFocus(), view.m_hWnd);

    edit.runEditor(CRect(10, 10, 210, 32), L"next");
    pump();
    postKey(edit.GetSafeHwnd(), VK_RETURN);
    // The counter runs on from the Escape above: one end for each of the two runs makes 2.
    EXPECT_EQ(calls[EN_KILLFOCUS], 2);
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eAccept);
    EXPECT_EQ(view.count(303, EN_KILLFOCUS), 1u);  // the command sent before the focus change
    EXPECT_FALSE(::IsWindowVisible(edit.GetSafeHwnd()));
}

class RichEditor : public Notifying {
protected:
    void SetUp() override
    {
        // The base creates the view, which must exist before it can be the parent of the rich
        // edit. AfxInitRichEdit2 has to come before Create as well, because it loads the library
        // that registers the window class.
        Notifying::SetUp();
        ASSERT_TRUE(AfxInitRichEdit2());
        ASSERT_TRUE(rich.Create(WS_CHILD, CRect(0, 0, 10, 10), &view, 310));
        listen(rich, {0x100, 0x102, EN_KILLFOCUS});
    }
    std::pair<long, long> selection()
    {
        long start = 0, end = 0;
        rich.GetSel(start, end);
        return {start, end};
    }
    NtfRichEditCtrl rich;
};

TEST_F(RichEditor, CompletionProposesTheRestAndBackspaceNeverCompletes)
{
    rich.enableAutoComplete(true);
    // The list is deliberately out of order here: typing "a" proposes "abc" although "abd" stands
    // before it.
    rich.setAutoCompleteStrings({L"b", L"abd", L"abc"});
    rich.runEditor(10, 10, 300, 24, L"");
    pump();
    ASSERT_EQ(::GetFocus(), rich.GetSafeHwnd());
    postKey(rich.GetSafeHwnd(), 'A');
    // The proposed rest is selected up to the end (the control's final mark may be in it).
    EXPECT_EQ(rich.getText(), L"abc");
    // One character is typed and "bc" is proposed, so the selection starts at 1. The next key
    // replaces the selection: 'B' gives "ab" with "c" proposed, and the start moves to 2.
    EXPECT_EQ(selection().first, 1);
    EXPECT_GE(selection().second, 3);
    postKey(rich.GetSafeHwnd(), 'B');
    EXPECT_EQ(rich.getText(), L"abc");
    EXPECT_EQ(selection().first, 2);
    EXPECT_GE(selection().second, 3);
    postKey(rich.GetSafeHwnd(), 'D');
    EXPECT_EQ(rich.getText(), L"abd");
    // 'D' replaces the proposed "c" and makes "abd", which is complete. Nothing is left to
    // propose, so the selection is an empty caret at 3.
    EXPECT_EQ(selection(), std::make_pair(3L, 3L));
    EXPECT_EQ(calls[0x102], 3);
    EXPECT_GE(calls[0x100], 3);
    kvtest::takeScreenshot(topWindow().m_hWnd, "inlineeditors-richedit");

    rich.runEditor(10, 10, 300, 24, L"");
    pump();
    postKey(rich.GetSafeHwnd(), 'A');
    // After 'A' the text is "abc" with "bc" selected. Backspace deletes that selection and leaves
    // "a", and a new proposal at this point would make it impossible to delete the completed part.
    postKey(rich.GetSafeHwnd(), VK_BACK);
    EXPECT_EQ(rich.getText(), L"a");
    postKey(rich.GetSafeHwnd(), VK_TAB);
    EXPECT_EQ(rich.getText(), L"a");  // typed tabs never reach the text

    rich.enableAutoComplete(false);
    rich.runEditor(10, 10, 300, 24, L"");
    pump();
    postKey(rich.GetSafeHwnd(), 'A');
    EXPECT_EQ(rich.getText(), L"a");
}

TEST_F(RichEditor, EnterSendsTwoKillFocusCommandsAndReportsOnce)
{
    rich.runEditor(10, 10, 300, 24, L"value");
    pump();
    postKey(rich.GetSafeHwnd(), VK_RETURN);
    // The view's routing sees the command twice for one Enter, while the handler runs once. Code
    // that reacts to the command in the owner must therefore cope with the repeat.
    EXPECT_EQ(view.count(310, EN_KILLFOCUS), 2u);
    EXPECT_EQ(calls[EN_KILLFOCUS], 1);
    EXPECT_EQ(rich.getText(), L"value");  // the Enter's character is swallowed
    EXPECT_EQ(rich.getKillFocusCode(), KillFocusCode::eAccept);
    EXPECT_FALSE(rich.isWindowVisible());

    rich.runEditor(10, 10, 300, 24, L"start");
    pump();
    // Setting the text during editing does not change what Escape restores: it is still "start"
    // from runEditor.
    rich.setText(L"typed");
    postKey(rich.GetSafeHwnd(), VK_ESCAPE);
    EXPECT_EQ(calls[EN_KILLFOCUS], 2);
    EXPECT_EQ(rich.getText(), L"start");
    EXPECT_EQ(rich.getKillFocusCode(), KillFocusCode::eCancel);
}

TEST_F(RichEditor, ControlEnterBreaksTheLineAndSendsAnUpdate)
{
    NtfRichEditCtrl lines;  // a single-line control keeps only the first line of a text
    ASSERT_TRUE(lines.Create(WS_CHILD | ES_MULTILINE, CRect(0, 0, 10, 10), &view, 311));
    lines.setHandler(EN_KILLFOCUS, counter(&calls[EN_KILLFOCUS]));
    lines.runEditor(10, 10, 300, 40, L"ab");
    pump();
    // Puts the caret between "a" and "b", so the break splits the text and its place can be
    // checked.
    lines.sendMessage(EM_SETSEL, 1, 1);
    {
        // The scope keeps Ctrl down while postKey pumps the Enter through the editor, then
        // releases it before the checks and later tests.
        ControlDown control;
        postKey(lines.GetSafeHwnd(), VK_RETURN);
    }
    std::wstring text = lines.getText();
    // Line break characters are unreadable in a failure message, so the text is also given as
    // character codes.
    std::string codes;
    for (wchar_t c : text)
        codes += std::to_string(static_cast<int>(c)) + " ";
    // Rich edit controls may report a break as a carriage return alone or with a line feed, so
    // both forms pass.
    EXPECT_TRUE(text == L"a\r\nb" || text == L"a\rb") << codes;
    EXPECT_TRUE(lines.isWindowVisible());
    EXPECT_GE(view.count(311, EN_UPDATE), 1u);
    EXPECT_EQ(calls[EN_KILLFOCUS], 0);
}

// The first runEditor moves the top of the formatting rectangle down by one pixel. After a reset
// to the control's own rectangle, a second run leaves it alone, which shows that the move is made
// once per control and not once per run.
TEST_F(RichEditor, FormattingRectangleMovesOnTheFirstEditOnly)
{
    auto formatTop = [&] {
        RECT rect = {};
        rich.sendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
        return rect.top;
    };
    rich.runEditor(10, 10, 300, 24, L"x");
    long moved = formatTop();
    rich.sendMessage(EM_SETRECT, 0, 0);  // back to the control's own rectangle
    long standard = formatTop();
    EXPECT_EQ(moved, standard + 1);
    rich.runEditor(10, 10, 300, 24, L"y");
    EXPECT_EQ(formatTop(), standard);
    WINDOWPLACEMENT placement = {};
    EXPECT_TRUE(rich.getWindowPlacement(&placement));
    // The left edge equals the x passed to runEditor, as a child's placement is in its parent's
    // coordinates.
    EXPECT_EQ(placement.rcNormalPosition.left, 10);
    ASSERT_NE(::GetPropW(rich.GetSafeHwnd(), L"NtfRichEditCtrlPtr"), nullptr);
}

} // namespace
