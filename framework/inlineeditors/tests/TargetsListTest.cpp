// The targets list dialog, made modeless over a host view and driven by posted keys through
// the same pre-translation as its modal loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorHost.h"
#include "Screenshot.h"
#include "Zfw/Ctrl/InlineEditors/TargetsListDlg.h"

using namespace Zfw::Ctrl::InlineEditors;
using namespace editortest;

namespace {

class TargetsList : public ::testing::Test {
protected:
    // A test may have destroyed the window already or never opened one, so both the object and its
    // handle are checked.
    void TearDown() override
    {
        if (dialog && dialog->m_hWnd)
            dialog->DestroyWindow();
        pump();
    }
    // Replaces the previous dialog object, so a test that opens several must destroy each window
    // first.
    void open(const char* text, const char* divider)
    {
        dialog = std::make_unique<TargetsListDlg>(0, text, divider, &topWindow());
        ASSERT_TRUE(dialog->Create(TargetsListDlg::IDD, &topWindow()));
        dialog->ShowWindow(SW_SHOW);
        list().SetFocus();
        pump();
    }
    TargetsListDlg::CustomListBox& list() { return dialog->getList(); }
    std::vector<std::string> rows()
    {
        std::vector<std::string> texts;
        for (int row = 0; row < list().GetCount(); ++row)
            texts.push_back(list().rowText(row));
        return texts;
    }
    std::string pressOK()
    {
        dialog->SendMessage(WM_COMMAND, IDOK);
        pump();
        return dialog->getResult();
    }
    // Edits a row as a user would: Enter in the list opens the in-place edit over the selected
    // row, and Enter in that edit commits the text. The assertion leaves only this helper when the
    // wrong row is open, not the calling test.
    void edit(int row, const char* text)
    {
        list().SetCurSel(row);
        postKey(list().m_hWnd, VK_RETURN);
        ASSERT_EQ(list().getEditedRow(), row);
        list().getInPlaceEdit().SetWindowTextA(text);
        postKey(list().getInPlaceEdit().m_hWnd, VK_RETURN);
    }
    bool dialogShown() { return dialog->m_hWnd && (dialog->GetStyle() & WS_VISIBLE); }

    std::unique_ptr<TargetsListDlg> dialog;
};

using Rows = std::vector<std::string>;

TEST_F(TargetsList, TextIsSplitAtTheDividerAndJoinedAgainOnOK)
{
    // "a.txt; b.txt;" becomes the trimmed rows "a.txt" and "b.txt" plus the empty last row.
    // Joining skips that row, so the result "a.txt;b.txt" has no divider at its end.
    struct Case {
        const char* text;
        const char* divider;
        Rows rows;
        const char* result;
    } cases[] = {
        {"a.txt; b.txt;", ";", {"a.txt", "b.txt", ""}, "a.txt;b.txt"},
        {"  whole text  ", ";", {"whole text", ""}, "whole text"},
        {"a;b", "", {""}, ""},
        {"x::y::", "::", {"x", "y", ""}, "x::y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        open(c.text, c.divider);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(list().GetCurSel(), 0);
        EXPECT_EQ(pressOK(), c.result);
        dialog->DestroyWindow();
    }
}

TEST_F(TargetsList, EditingInPlaceAddsReplacesAndRemovesRows)
{
    open("a.txt;b.txt", ";");
    kvtest::takeScreenshot(dialog->m_hWnd, "inlineeditors-targets");
    edit(2, "c.txt");  // the empty last row
    // Filling the empty last row adds a target, and a new empty row follows it, so there is again
    // a place to add one.
    EXPECT_EQ(rows(), (Rows{"a.txt", "b.txt", "c.txt", ""}));
    EXPECT_EQ(list().getEditedRow(), -1);
    EXPECT_EQ(list().GetCurSel(), 2);
    // Text is trimmed on commit, so "  first.txt " is stored as "first.txt".
    edit(0, "  first.txt ");
    EXPECT_EQ(rows(), (Rows{"first.txt", "b.txt", "c.txt", ""}));
    // Blank text removes the row: "b.txt" goes and "c.txt" moves up to row 1.
    edit(1, "   ");
    EXPECT_EQ(rows(), (Rows{"first.txt", "c.txt", ""}));

    list().SetCurSel(0);
    postKey(list().m_hWnd, VK_RETURN);
    list().getInPlaceEdit().SetWindowTextA("dropped");
    postKey(list().getInPlaceEdit().m_hWnd, VK_ESCAPE);
    EXPECT_EQ(rows(), (Rows{"first.txt", "c.txt", ""}));
    EXPECT_TRUE(dialogShown());  // Escape and Enter in the list never close the dialog
    EXPECT_EQ(pressOK(), "first.txt;c.txt");
}

TEST_F(TargetsList, TheEmptyLastRowCanNeitherBeDeletedNorMoved)
{
    open("a;b;c", ";");
    // Row 3 is the empty one below the three targets; delete, up and down must all leave the rows
    // as they are.
    list().SetCurSel(3);
    postKey(list().m_hWnd, VK_DELETE);
    dialog->SendMessage(WM_COMMAND, 9008);  // up
    EXPECT_EQ(rows(), (Rows{"a", "b", "c", ""}));
    dialog->SendMessage(WM_COMMAND, 9009);  // down
    EXPECT_EQ(rows(), (Rows{"a", "b", "c", ""}));

    list().SetCurSel(1);
    postKey(list().m_hWnd, VK_DELETE);
    EXPECT_EQ(rows(), (Rows{"a", "c", ""}));
    // The selection keeps its index after a delete and so lands on "c", which the next command
    // moves up to row 0.
    EXPECT_EQ(list().GetCurSel(), 1);
    dialog->SendMessage(WM_COMMAND, 9008);
    EXPECT_EQ(rows(), (Rows{"c", "a", ""}));
    EXPECT_EQ(list().GetCurSel(), 0);
    dialog->SendMessage(WM_COMMAND, 9008);  // the first row stays
    EXPECT_EQ(rows(), (Rows{"c", "a", ""}));
    list().SetCurSel(1);
    dialog->SendMessage(WM_COMMAND, 9009);  // the last target stays above the empty row
    EXPECT_EQ(rows(), (Rows{"c", "a", ""}));
    // The rows stay put, yet the selection still steps down from 1 to the empty row 2.
    EXPECT_EQ(list().GetCurSel(), 2);
    list().SetCurSel(0);
    dialog->SendMessage(WM_COMMAND, 9009);
    EXPECT_EQ(rows(), (Rows{"a", "c", ""}));
    EXPECT_EQ(list().GetCurSel(), 1);
    // Row 1 holds "c" after the move, so "a" remains and the selection falls on the empty row.
    dialog->SendMessage(WM_COMMAND, 9007);  // delete
    EXPECT_EQ(rows(), (Rows{"a", ""}));
    EXPECT_EQ(list().GetCurSel(), 1);
    EXPECT_TRUE(dialogShown());
    EXPECT_EQ(pressOK(), "a");
}

} // namespace
