// The single-line and combo editors over a host view under Xvfb, driven by focus changes,
// posted keys and sent messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EditorHost.h"
#include "Screenshot.h"
#include "Zfw/Ctrl/InlineEditors/ComboBoxAdv.h"
#include "Zfw/Ctrl/InlineEditors/ComboCtrl.h"
#include "Zfw/Ctrl/InlineEditors/EditCtrl.h"
#include "Zfw/Ctrl/InlineEditors/EditPathCtrl.h"

#include <commdlg.h>

using namespace Zfw::Ctrl::InlineEditors;
using namespace editortest;

namespace {

// Checks what the inline editors promise to the view that hosts them: when an edit ends, which
// KillFocusCode it leaves, which text or selection remains and which notification reaches the
// parent. A test usually creates an editor as a child of view, starts it with runEditor, changes
// its content, and ends it with a key or by moving the focus to the view. The view records what it
// is sent, by control ID and code in count and by watched message in messages. pump sits between
// those steps so that window messages are handled before the checks.
class Editors : public ViewTest {};

std::string textOf(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return std::string(static_cast<LPCSTR>(text));
}

bool shown(CWnd& window)
{
    return (window.GetStyle() & WS_VISIBLE) != 0;
}

TEST_F(Editors, EditEndsOnEscapeEnterAndFocusLossAndEachEditStartsAsFocusLost)
{
    EditCtrl edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 10, 10), &view, 101));

    edit.runEditor(10, 10, 200, 22, "start");
    pump();
    EXPECT_TRUE(shown(edit));
    EXPECT_EQ(::GetFocus(), edit.m_hWnd);
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eFocusLost);
    edit.SetWindowTextA("typed");
    postKey(edit.m_hWnd, VK_ESCAPE);
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eCancel);
    EXPECT_EQ(edit.getText(), "start");
    EXPECT_FALSE(shown(edit));
    EXPECT_EQ(::GetFocus(), view.m_hWnd);
    // The key leads to one notification only, although ending also hides the window and moves the
    // focus.
    EXPECT_EQ(view.count(101, EN_KILLFOCUS), 1u);

    edit.runEditor(CRect(10, 10, 210, 32), "second");
    pump();
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eFocusLost);
    postKey(edit.m_hWnd, VK_RETURN);
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eAccept);
    EXPECT_FALSE(shown(edit));

    edit.runEditor(10, 10, 200, 22, "third");
    pump();
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eFocusLost);
    view.SetFocus();  // a click elsewhere
    pump();
    EXPECT_FALSE(shown(edit));
    EXPECT_EQ(edit.getKillFocusCode(), KillFocusCode::eFocusLost);
    // One report for each of the three edits: Escape, Enter and the lost focus.
    EXPECT_EQ(view.count(101, EN_KILLFOCUS), 3u);

    edit.runEditor(10, 10, 200, 22, "given");
    // setText also replaces the text that Escape returns to, so "set later" comes back instead of
    // "given"; SetWindowTextA doesn't touch it.
    edit.setText("set later");
    edit.SetWindowTextA("typed");
    postKey(edit.m_hWnd, VK_ESCAPE);
    EXPECT_EQ(edit.getText(), "set later");
}

TEST_F(Editors, EditCommandsFollowSelectionAndClipboard)
{
    EditCtrl edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 10, 10), &view, 102));
    edit.runEditor(10, 10, 200, 22, "abc");
    // The run itself leaves text selected, since the test has selected nothing before this.
    EXPECT_TRUE(commandEnabled(edit, ID_EDIT_COPY));
    EXPECT_TRUE(commandEnabled(edit, ID_EDIT_CUT));
    // Equal ends leave just a caret, here after the a. That turns Copy and Cut off and makes the
    // paste below give a, pasted, bc.
    edit.SendMessage(EM_SETSEL, 1, 1);
    EXPECT_FALSE(commandEnabled(edit, ID_EDIT_COPY));
    EXPECT_FALSE(commandEnabled(edit, ID_EDIT_CUT));

    setClipboardText("pasted");
    EXPECT_TRUE(commandEnabled(edit, ID_EDIT_PASTE));
    edit.OnCmdMsg(ID_EDIT_PASTE, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(edit.getText(), "apastedbc");
    setClipboardText(nullptr);
    EXPECT_FALSE(commandEnabled(edit, ID_EDIT_PASTE));
}

TEST_F(Editors, BorderBrushOnlyWithBorderStyle)
{
    EditCtrl plain;
    ASSERT_TRUE(plain.Create(WS_CHILD, CRect(0, 0, 10, 10), &view, 103));
    plain.setBorderColor(RGB(255, 0, 0));
    plain.runEditor(10, 10, 200, 22, "plain");
    plain.UpdateWindow();
    // The colour is kept either way, but the brush is expected just for a window with WS_BORDER.
    EXPECT_FALSE(plain.hasBorderBrush());
    EXPECT_EQ(plain.getBorderColor().get_value(), static_cast<unsigned long>(RGB(255, 0, 0)));

    EditCtrl framed;
    ASSERT_TRUE(framed.Create(WS_CHILD | WS_BORDER, CRect(0, 0, 10, 10), &view, 104));
    EXPECT_EQ(framed.getBorderColor().get_value(), static_cast<unsigned long>(::GetSysColor(COLOR_BTNFACE)));
    framed.setBorderColor(RGB(255, 0, 0));
    framed.runEditor(10, 50, 200, 24, "framed");
    framed.RedrawWindow();
    pump();
    EXPECT_TRUE(framed.hasBorderBrush());
    HDC dc = ::GetDC(framed.m_hWnd);
    EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 5, 0), RGB(255, 0, 0));
    ::ReleaseDC(framed.m_hWnd, dc);
    kvtest::takeScreenshot(topWindow().m_hWnd, "inlineeditors-edit");
}

// Fixture for the path editor, which tells the parent of its end by a message of its own. SetUp
// has the view watch that message, so an entry in view.messages is an end report.
class PathEditor : public Editors {
protected:
    void SetUp() override
    {
        Editors::SetUp();
        view.watchedMessage = EditPathCtrl::MID_PATH_EDIT_KILL_FOCUS;
        ASSERT_TRUE(path.Create(WS_CHILD, CRect(0, 0, 10, 10), &view, 110));
    }
    // Gives the rectangle in the view's client coordinates, the ones runEditor takes.
    CRect placeOf(CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        view.ScreenToClient(&rect);
        return rect;
    }
    EditPathCtrl path;
};

TEST_F(PathEditor, FocusOnTheButtonKeepsTheEditLeavingThePairEndsIt)
{
    ASSERT_NE(EditPathCtrl::MID_PATH_EDIT_KILL_FOCUS, 0u);
    path.runEditor(EditPathCtrl::FileTarget, EditPathCtrl::SingleSelect, 20, 30, 240, 22, "C:\\x.txt");
    pump();
    CButton* button = path.getBrowseButton();
    ASSERT_TRUE(button->m_hWnd);
    EXPECT_EQ(button->GetDlgCtrlID(), 15342);
    EXPECT_TRUE(shown(*button));
    DWORD margins = static_cast<DWORD>(path.SendMessage(EM_GETMARGINS));
    // EM_GETMARGINS returns the right margin in the high word; it keeps the text from running
    // under the button.
    EXPECT_EQ(HIWORD(margins), 25);
    kvtest::takeScreenshot(topWindow().m_hWnd, "inlineeditors-path");

    button->SetFocus();
    pump();
    EXPECT_TRUE(shown(path));
    // The button belongs to the editor, so moving the focus there isn't an end and nothing is
    // sent.
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(path.getKillFocusCode(), KillFocusCode::eFocusLost);

    path.MoveWindow(0, 0, 100, 22);  // moved meanwhile
    view.SetFocus();
    pump();
    EXPECT_FALSE(shown(path));
    EXPECT_FALSE(shown(*button));
    EXPECT_EQ(view.messages.size(), 1u);
    // Leaving puts the editor back where the run had it: 20 + 240 is 260 and 30 + 22 is 52,
    // whatever MoveWindow did in between.
    EXPECT_EQ(placeOf(path), CRect(20, 30, 260, 52));
}

TEST_F(PathEditor, NarrowEditorShowsNoButtonAndEscapeRestoresTheRunText)
{
    path.runEditor(EditPathCtrl::FolderTarget, EditPathCtrl::SingleSelect, 20, 30, 25, 22, "start");
    pump();
    // At a width of 25 the right margin alone takes up the whole editor, so there is no room for
    // text beside a button; the margin stays set.
    EXPECT_FALSE(shown(*path.getBrowseButton()));
    EXPECT_EQ(HIWORD(static_cast<DWORD>(path.SendMessage(EM_GETMARGINS))), 25);
    path.setText("later");
    EXPECT_EQ(path.getText(), "later");
    postKey(path.m_hWnd, VK_ESCAPE);
    // Unlike in EditCtrl, setText doesn't change what Escape returns to: it is the text given to
    // runEditor.
    EXPECT_EQ(path.getText(), "start");
    EXPECT_EQ(path.getKillFocusCode(), KillFocusCode::eCancel);
    EXPECT_EQ(view.messages.size(), 1u);
}

TEST_F(PathEditor, BrowsingNeitherEndsTheEditNorReportsAndStartsInTheRightFolder)
{
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    std::string folder = windows;                          // an existing folder
    std::string missing = folder + "\\no-such-file.txt";   // a missing file in it
    // The last part of the path is cut off in both cases, even when it names an existing folder,
    // so system32 starts the dialog in its parent.
    struct Case {
        std::string text;
        std::string startFolder;
    } cases[] = {{folder + "\\system32", folder}, {missing, folder}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        path.runEditor(EditPathCtrl::FileTarget, EditPathCtrl::SingleSelect, 20, 30, 240, 22, c.text.c_str());
        pump();
        // The name starts as "unread" so that the empty name expected later proves the dialog was
        // really asked.
        std::string seenFolder, seenName = "unread";
        {
            // It has to exist before the click, because BM_CLICK is sent and doesn't return until
            // the modal dialog has been closed.
            DialogAnswerer cancel(IDCANCEL, [&](HWND dialog) {
                char text[MAX_PATH] = {};
                ::SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
                seenFolder = text;
                text[0] = '\0';
                ::SendMessageA(dialog, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(text));
                seenName = text;
            });
            path.getBrowseButton()->SendMessage(BM_CLICK);
            pump();
            EXPECT_TRUE(cancel.answered());
        }
        pump();
        EXPECT_EQ(_stricmp(seenFolder.c_str(), c.startFolder.c_str()), 0) << seenFolder;
        EXPECT_EQ(seenName, "");
        EXPECT_TRUE(shown(path));
        EXPECT_EQ(::GetFocus(), path.m_hWnd);
        // The edit lost the focus to the dialog, yet no end was reported.
        EXPECT_TRUE(view.messages.empty());
        EXPECT_EQ(path.getText(), c.text);
        EXPECT_EQ(path.getKillFocusCode(), KillFocusCode::eFocusLost);
        view.SetFocus();
        pump();
        EXPECT_EQ(view.messages.size(), 1u);
        view.messages.clear();
    }
}

TEST_F(Editors, DropListEscapeReturnsToTheSavedSelection)
{
    ComboCtrl combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 150, 120), &view, 120));
    EXPECT_EQ(combo.addString("alpha", 11), 0);
    combo.addString("beta", 22);
    combo.addString("gamma", 33);
    // With no selection the data is 0 and the string empty, though an item's own data could be 0
    // as well.
    EXPECT_EQ(combo.getCurSelData(), 0u);
    EXPECT_EQ(combo.getCurSelString(), "");
    combo.setCurSel(1);
    combo.runEditor(10, 10, 150, 120, false);
    pump();
    // SetCurSel is the plain MFC call and leaves the selection saved for Escape alone, so index 1
    // comes back.
    combo.SetCurSel(2);  // the user's choice
    EXPECT_EQ(combo.getCurSelData(), 33u);
    postKey(combo.m_hWnd, VK_ESCAPE);
    EXPECT_EQ(combo.getCurSel(), 1);
    EXPECT_EQ(combo.getKillFocusCode(), KillFocusCode::eCancel);
    EXPECT_FALSE(shown(combo));
    EXPECT_GE(view.count(120, CBN_KILLFOCUS), 1u);

    combo.selectString("gamma");
    combo.runEditor(10, 10, 150, 120, false);
    pump();
    EXPECT_EQ(combo.getKillFocusCode(), KillFocusCode::eFocusLost);
    postKey(combo.m_hWnd, VK_RETURN);
    EXPECT_EQ(combo.getKillFocusCode(), KillFocusCode::eAccept);
    EXPECT_EQ(combo.getCurSelString(), "gamma");
    // A drop list has no edit field, so there is no text to copy or paste into.
    EXPECT_FALSE(commandEnabled(combo, ID_EDIT_COPY));
    EXPECT_FALSE(commandEnabled(combo, ID_EDIT_PASTE));
}

TEST_F(Editors, DropDownEscapePutsTheSavedItemsTextBackAndItsOwnPartsKeepItOpen)
{
    ComboCtrl combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 150, 120), &view, 121));
    combo.addString("alpha", 1);
    combo.addString("beta", 2);
    combo.selectString("beta");
    combo.runEditor(10, 10, 150, 120, false);
    pump();
    EXPECT_TRUE(shown(combo));  // the focus went on into the box's own edit field
    CEdit* edit = combo.getInternalEdit();
    ASSERT_TRUE(edit->m_hWnd);
    EXPECT_EQ(::GetFocus(), edit->m_hWnd);
    edit->SetWindowTextA("typed");
    postKey(edit->m_hWnd, VK_ESCAPE);
    pump();
    EXPECT_EQ(combo.getKillFocusCode(), KillFocusCode::eCancel);
    // Both the index and the text return to beta, item 1, although typing had replaced the text.
    EXPECT_EQ(combo.getCurSel(), 1);
    EXPECT_EQ(combo.getWindowText(), "beta");

    // No item matches, so nothing is selected and Escape has an empty text to go back to.
    combo.selectString("missing");
    combo.runEditor(10, 10, 150, 120, false);
    pump();
    EXPECT_TRUE(shown(*edit));
    edit->SetWindowTextA("typed");
    setClipboardText("x");
    EXPECT_TRUE(commandEnabled(combo, ID_EDIT_PASTE));
    postKey(edit->m_hWnd, VK_ESCAPE);
    EXPECT_EQ(combo.getWindowText(), "");

    combo.runEditor(10, 10, 150, 120, false);
    pump();
    view.SetFocus();  // a click into another window
    pump();
    EXPECT_FALSE(shown(*edit));
    EXPECT_GE(view.count(121, CBN_KILLFOCUS), 1u);
    // The box handles its own CBN_KILLFOCUS when the owner routes it back; the test does that step
    // by hand before checking that the box is hidden.
    combo.OnCmdMsg(121, CBN_KILLFOCUS, nullptr, nullptr);  // as the owner routes it
    EXPECT_FALSE(shown(combo));
    EXPECT_EQ(combo.getKillFocusCode(), KillFocusCode::eFocusLost);
}

TEST_F(Editors, ComboExConsumesEnterAndEscapeInPreTranslation)
{
    ComboExCtrl combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 150, 120), &view, 122));
    combo.addString("alpha", 7, 0);
    combo.addString("beta", 8, 0);
    combo.setCurSel(0);
    combo.runEditor(10, 10, 150, 120, false);
    pump();
    combo.SetCurSel(1);
    EXPECT_EQ(combo.getCurSelData(), 8u);
    // The message is handed straight to PreTranslateMessage, outside any message loop; TRUE means
    // it was consumed.
    MSG escape = {combo.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(combo.PreTranslateMessage(&escape));
    EXPECT_EQ(combo.getKillFocusCode(), KillFocusCode::eCancel);
    EXPECT_EQ(combo.getCurSel(), 1);  // the user's choice stays
    EXPECT_FALSE(shown(combo));

    combo.runEditor(10, 10, 150, 120, false);
    MSG enter = {combo.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(combo.PreTranslateMessage(&enter));
    EXPECT_EQ(combo.getKillFocusCode(), KillFocusCode::eAccept);
    // An ordinary key must pass, or typing would stop working in the box.
    MSG other = {combo.m_hWnd, WM_KEYDOWN, 'A', 0};
    EXPECT_FALSE(combo.PreTranslateMessage(&other));
}

TEST_F(Editors, ComboBoxAdvWidensNarrowTextAndNotesTypedCharactersPerBox)
{
    ComboBoxAdv first, second;
    ASSERT_TRUE(first.create(CBS_DROPDOWN | WS_VISIBLE, CRect(10, 150, 200, 260), &view, 130));
    ASSERT_TRUE(second.create(CBS_DROPDOWN | WS_VISIBLE, CRect(220, 150, 400, 260), &view, 131));
    first.addString(ztk::string("abc"));
    // Greek delta is missing from many ANSI code pages, so it survives there only if the text
    // stays wide all the way.
    first.addString(std::wstring(L"\u0394x"));
    wchar_t item[16] = {};
    ::SendMessageW(first.getSafeHwnd(), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(std::wstring(item), L"abc");
    ::SendMessageW(first.getSafeHwnd(), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(std::wstring(item), L"\u0394x");

    HWND edit = ::FindWindowExW(first.getSafeHwnd(), nullptr, L"EDIT", nullptr);
    ASSERT_TRUE(edit);
    ::SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    EXPECT_FALSE(first.getCharFlag());
    first.setCurSel(1);  // a choice made without typing
    EXPECT_FALSE(first.getCharFlag());
    EXPECT_EQ(first.getWindowText(), L"\u0394x");
    ::SendMessageW(edit, WM_CHAR, L'q', 0);
    EXPECT_TRUE(first.getCharFlag());
    EXPECT_FALSE(second.getCharFlag());
    first.resetCharFlag();
    EXPECT_FALSE(first.getCharFlag());

    ComboBoxAdv copy;
    copy = first;  // shares the window and the font, which goes once
    EXPECT_EQ(copy.getSafeHwnd(), first.getSafeHwnd());
    // Text set through the copy shows in first, which proves that both work on one window.
    copy.setWindowText(L"set");
    EXPECT_EQ(first.getWindowText(), L"set");
    EXPECT_EQ(first.getWindowTextLength(), 3);
    first.setEditBoxSel(1, 2);
    unsigned long start = 0, end = 0;
    copy.getEditBoxSel(start, end);
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 2u);
}

TEST_F(Editors, ComboBoxAdvOverAPlaceholder)
{
    CWnd placeholder;
    ASSERT_TRUE(placeholder.CreateEx(0, "STATIC", "", WS_CHILD, CRect(30, 40, 130, 62), &view, 140));
    ComboBoxAdv box;
    ASSERT_TRUE(box.createUsingTemplate(CBS_DROPDOWNLIST, &placeholder, 141));
    CRect place;
    ::GetWindowRect(box.getSafeHwnd(), &place);
    view.ScreenToClient(&place);
    EXPECT_EQ(place.left, 30);
    EXPECT_EQ(place.top, 40);
    // 130 - 30 is 100. The height isn't compared, because a drop-down list box sets its closed
    // height itself.
    EXPECT_EQ(place.Width(), 100);
    EXPECT_EQ(::GetDlgCtrlID(box.getSafeHwnd()), 141);
    EXPECT_FALSE(ComboBoxAdv().createUsingTemplate(0, nullptr, 1));
}

} // namespace
