// The comment editor over a host view under Xvfb.
#include <gtest/gtest.h>

#include "EditorHost.h"
#include "Screenshot.h"
#include "Zfw/Ctrl/InlineEditors/CommentCtrl.h"

using namespace Zfw::Ctrl::InlineEditors;
using namespace editortest;

namespace {

// Drives a CommentCtrl over the host view and checks the text, the end code and the number of end
// reports after focus loss and Escape. SetUp creates the editor afresh for a test and installs a
// handler that counts into ends; the type helpers append text as a user would, and the tests call
// pump before reading results that depend on window messages. header gives the user name line that
// the editor puts below the existing comment.
class Comment : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(comment.create(CRect(0, 0, 10, 10), &view, 200));
        comment.setEndEditHandler(counter(&ends));
        pump();
    }
    void type(const char* text) { type(comment, text); }
    void type(CommentCtrl& target, const char* text)
    {
        CWnd* editor = target.getWnd();
        int length = editor->GetWindowTextLength();
        // Equal ends place the caret after the existing text without selecting, so the replacement
        // inserts there.
        editor->SendMessage(EM_SETSEL, length, length);
        editor->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    }
    ztk::string header() { return CommentCtrl::getUserName() + ":\r\n"; }

    CommentCtrl comment;
    int ends = 0;
};

TEST_F(Comment, AnEmptyCommentShowsOnlyTheHeaderAndStaysEmptyWithoutTyping)
{
    EXPECT_FALSE(comment.isActive());
    comment.runEditor(10, 10, 300, 120, "");
    pump();
    EXPECT_TRUE(comment.isActive());
    EXPECT_EQ(comment.getText(), header());
    EXPECT_EQ(::GetFocus(), comment.getWnd()->m_hWnd);
    view.SetFocus();
    pump();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(comment.isActive());
    EXPECT_EQ(comment.getKillFocusCode(), KillFocusCode::eFocusLost);
    // Nothing was typed, so the header shown during the edit is not kept as a comment.
    EXPECT_EQ(comment.getText(), "");
}

TEST_F(Comment, ClosingAfterTypingKeepsTheAdditionAfterTheHeader)
{
    comment.runEditor(CRect(10, 10, 310, 130), "old remark");
    pump();
    // A blank line separates the old remark from the header of the new one.
    EXPECT_EQ(comment.getText(), "old remark\r\n\r\n" + header());
    type("new one");
    kvtest::takeScreenshot(topWindow().m_hWnd, "inlineeditors-comment");
    view.SetFocus();
    pump();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(comment.getText(), "old remark\r\n\r\n" + header() + "new one");
    EXPECT_EQ(comment.getKillFocusCode(), KillFocusCode::eFocusLost);
}

TEST_F(Comment, EscapeRestoresTheCommentAndReportsOnce)
{
    comment.runEditor(10, 10, 300, 120, "old remark");
    pump();
    type("thrown away");
    postKey(comment.getWnd()->m_hWnd, VK_ESCAPE);
    pump();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(comment.getKillFocusCode(), KillFocusCode::eCancel);
    EXPECT_EQ(comment.getText(), "old remark");
    EXPECT_FALSE(comment.isActive());

    comment.runEditor(20, 20, "again");  // keeps the window's size
    pump();
    // The cancel code of the previous edit must not carry over into a new run.
    EXPECT_EQ(comment.getKillFocusCode(), KillFocusCode::eFocusLost);
    CRect place;
    comment.getWnd()->GetWindowRect(&place);
    EXPECT_EQ(place.Width(), 300);
    view.SetFocus();
    pump();
    EXPECT_EQ(ends, 2);
}

TEST_F(Comment, AMovedFromEditorHasNoWindowAndTheTargetReports)
{
    CommentCtrl moved(comment);
    EXPECT_EQ(comment.getWnd(), nullptr);
    EXPECT_FALSE(comment.isActive());
    ASSERT_NE(moved.getWnd(), nullptr);
    int movedEnds = 0;
    CommentCtrl::Handler previous = moved.setEndEditHandler(counter(&movedEnds));
    EXPECT_TRUE(previous);  // shared with the source
    moved.runEditor(10, 10, 300, 120, "x");
    pump();
    type(moved, "y");
    view.SetFocus();
    pump();
    EXPECT_EQ(movedEnds, 1);
    // The handler was replaced on moved, so the fixture's own count stays untouched.
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(moved.getText(), "x\r\n\r\n" + header() + "y");

    CommentCtrl target;
    // Assignment moves as well, even from a named object: the window and the text go to target.
    target = moved;
    EXPECT_EQ(moved.getWnd(), nullptr);
    EXPECT_EQ(target.getText(), "x\r\n\r\n" + header() + "y");
}

} // namespace
