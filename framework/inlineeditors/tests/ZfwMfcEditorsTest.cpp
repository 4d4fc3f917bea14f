// The MFC binding's in-place editors and its folder dialog, over the same host as the editors
// library they serve.
#include <gtest/gtest.h>

#include <string>

#include "EditorHost.h"
#include "Zfw/Mfc/InlineEditors.h"
#include "Zfw/Mfc/SelectFolderDlg.h"

using namespace editortest;
using Zfw::Mfc::InlineComboCtrl;
using Zfw::Mfc::InlineEditCtrl;
using Zfw::Mfc::SelectFolderDlg;

namespace {

class MfcEditors : public ViewTest {};

TEST_F(MfcEditors, EditGainsABorderAndEndsOnEscapeEnterOrFocusLoss)
{
    InlineEditCtrl edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 10, 10), &view, 401));
    // The style passed to Create has no border; the control adds it itself.
    EXPECT_TRUE(edit.GetStyle() & WS_BORDER);
    // Asking for all keys keeps a dialog's keyboard handling from taking Enter and Escape before
    // the edit sees them.
    EXPECT_EQ(edit.SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);

    edit.runEditor(10, 10, 200, 22, "start");
    pump();
    EXPECT_EQ(::GetFocus(), edit.m_hWnd);
    EXPECT_TRUE(commandEnabled(edit, ID_EDIT_COPY));
    // Collapses the selection to a caret at 2. Copy was enabled before because runEditor left text
    // selected, and now copy and cut have nothing to act on.
    edit.SendMessage(EM_SETSEL, 2, 2);
    EXPECT_FALSE(commandEnabled(edit, ID_EDIT_COPY));
    EXPECT_FALSE(commandEnabled(edit, ID_EDIT_CUT));
    edit.SetWindowText("typed");
    postKey(edit.m_hWnd, VK_ESCAPE);
    EXPECT_EQ(edit.getKillFocusCode(), InlineEditCtrl::eCancel);
    EXPECT_EQ(edit.getText(), "start");
    EXPECT_FALSE(edit.GetStyle() & WS_VISIBLE);

    edit.runEditor(CRect(10, 10, 210, 32), "next");
    // setText also renews the text that Escape restores, while SetWindowText does not: the result
    // is "set", neither "next" nor "typed".
    edit.setText("set");
    edit.SetWindowText("typed");
    postKey(edit.m_hWnd, VK_ESCAPE);
    EXPECT_EQ(edit.getText(), "set");

    edit.runEditor(10, 10, 200, 22, "x");
    pump();
    postKey(edit.m_hWnd, VK_RETURN);
    EXPECT_EQ(edit.getKillFocusCode(), InlineEditCtrl::eAccept);
    edit.runEditor(10, 10, 200, 22, "x");
    pump();
    // Moving the focus away without a key also ends editing and hides the edit, but with a code of
    // its own, so the owner can tell it from Enter and Escape.
    view.SetFocus();
    pump();
    EXPECT_EQ(edit.getKillFocusCode(), InlineEditCtrl::eFocusLost);
    EXPECT_FALSE(edit.GetStyle() & WS_VISIBLE);
}

TEST_F(MfcEditors, ComboEscapeRestoresTheSavedSelection)
{
    InlineComboCtrl combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 150, 120), &view, 402));
    combo.addString("one", 1);
    combo.addString("two", 2);
    combo.addString("three", 3);
    // No row is selected yet, and this reads as 0. The items use data from 1 up, so the two cases
    // stay distinct.
    EXPECT_EQ(combo.getCurSelData(), 0u);
    combo.selectString("two");
    // The selection at this moment is what Escape restores: "two" with data 2, although row 0 is
    // selected during editing.
    combo.runEditor(10, 10, 150, 120);
    pump();
    combo.SetCurSel(0);
    postKey(combo.m_hWnd, VK_ESCAPE);
    EXPECT_EQ(combo.getKillFocusCode(), InlineComboCtrl::eCancel);
    EXPECT_EQ(combo.getCurSelData(), 2u);
    EXPECT_FALSE(combo.GetStyle() & WS_VISIBLE);
    combo.setCurSel(2);
    combo.runEditor(CRect(10, 10, 160, 130));
    pump();
    postKey(combo.m_hWnd, VK_RETURN);
    EXPECT_EQ(combo.getKillFocusCode(), InlineComboCtrl::eAccept);
    EXPECT_EQ(combo.getCurSel(), 2);
}

// Joins the texts of the direct children, each followed by a bar. A text longer than 255
// characters is cut to fit the buffer.
std::string windowTexts(HWND dialog)
{
    std::string texts;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char text[256] = {};
        ::GetWindowTextA(child, text, sizeof text);
        texts += std::string(text) + "|";
    }
    return texts;
}

TEST_F(MfcEditors, FolderDialogCancelLeavesAnEmptyPath)
{
    SelectFolderDlg dialog("C:\\windows", "", view.m_hWnd, false);
    std::string texts;
    {
        // doModal blocks until the dialog closes, so the answerer must exist before the call. Its
        // callback reads the texts while the dialog's windows are still there.
        DialogAnswerer cancel(IDCANCEL, [&](HWND shown) { texts = windowTexts(shown); });
        EXPECT_EQ(dialog.doModal(), IDCANCEL);
        EXPECT_TRUE(cancel.answered());
    }
    EXPECT_NE(texts.find("Please select a directory:"), std::string::npos) << texts;
    EXPECT_TRUE(dialog.getPath()->empty());
}

TEST_F(MfcEditors, FolderDialogGivesTheChosenFolderWithOneBackslashAndRelativeToABase)
{
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    std::string start = std::string(windows) + "\\system32";
    SelectFolderDlg dialog(start.c_str(), "Pick", view.m_hWnd, true);
    {
        DialogAnswerer choose(IDOK);
        EXPECT_EQ(dialog.doModal(), IDOK);
    }
    std::string chosen = dialog.getPath()->c_str();
    // Windows paths ignore case and the dialog may give the folder's own spelling, so the
    // comparison ignores case too.
    EXPECT_EQ(_stricmp(chosen.c_str(), (start + "\\").c_str()), 0) << chosen;
    EXPECT_STREQ(dialog.getPath()->c_str(), chosen.c_str());  // no second backslash
    // The base is the parent of the chosen folder, so what remains is ".\system32\", with the
    // closing backslash kept.
    ztk::auto_ptr<ztk::path> relative = dialog.getPathRelativeTo(ztk::path(windows));
    EXPECT_EQ(_stricmp(relative->c_str(), ".\\system32\\"), 0) << relative->c_str();
    SelectFolderDlg copy(dialog);  // shares the chosen path
    EXPECT_STREQ(copy.getPath()->c_str(), chosen.c_str());
    // No relative path leads from one drive to another, and the answer is then an empty path, not
    // a null pointer.
    EXPECT_TRUE(dialog.getPathRelativeTo(ztk::path("Q:\\elsewhere"))->empty());
}

} // namespace
