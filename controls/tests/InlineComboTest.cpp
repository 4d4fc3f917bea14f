// The drop-down list run in place over a tree-list cell: its endings by Escape, Enter, a choice
// followed by leaving and leaving alone, typed text with the filter callback, and the tree base's
// focus, selection, fonts and drop hooks.
#include "EditorWindowFixture.h"

#include <afxole.h>

namespace {

using namespace ctltest;
using KavrelCtrls::InlineComboBox;

class InlineCombo : public EditorWindow {
protected:
    void SetUp() override
    {
        EditorWindow::SetUp();
        plainRows(3);
        grid->initialize();
    }

    // Runs the combo over row 2's Value cell with the items A, B, C; painted unless asked not to.
    void run(bool editable, const char* current, bool painted = true)
    {
        combo().resetContent();
        for (const char* item : {"Alpha", "Beta", "Gamma"})
            combo().addString(item, static_cast<unsigned long>(item[0]));
        CRect cell = cellOf(grid->rows[1], kValueColumn);
        grid->runInlineComboEdit(editable, grid->rows[1], current, kValueColumn, cell);
        if (painted)
            pump();
    }
    InlineComboBox& combo() { return grid->getInlineCombo(); }
    bool open() { return combo().GetSafeHwnd() != nullptr; }
    HWND editChild() { return FindWindowExA(combo().m_hWnd, nullptr, "Edit", nullptr); }
    void key(HWND window, UINT vk) { ::SendMessageA(window, WM_KEYDOWN, vk, 0); }
    void choose(int index)
    {
        combo().SetCurSel(index);
        ::SendMessageA(treeWindow(), WM_COMMAND, MAKEWPARAM(InlineComboBox::kControlId, CBN_SELENDOK),
                       reinterpret_cast<LPARAM>(combo().m_hWnd));
    }
    void expectOneEdit(const wchar_t* text)
    {
        ASSERT_EQ(1u, grid->edits.size());
        EXPECT_EQ(grid->rows[1], grid->edits[0].row);
        EXPECT_EQ(text, grid->edits[0].text);
        EXPECT_EQ(kValueColumn, grid->edits[0].column);
    }
};

TEST_F(InlineCombo, EscapeCancelsAndGivesTheFocusBack)
{
    run(false, "Beta");
    ASSERT_TRUE(open());
    EXPECT_EQ(1, combo().GetCurSel()); // the current value is preselected
    EXPECT_TRUE(combo().GetDroppedState());
    EXPECT_EQ(static_cast<int>(InlineComboBox::kControlId), combo().GetDlgCtrlID());
    EXPECT_EQ(combo().m_hWnd, ::GetFocus());
    // The dropped list is a pop-up of its own: raised for the picture, it stays above the host.
    COMBOBOXINFO info{sizeof info};
    ASSERT_TRUE(::GetComboBoxInfo(combo().m_hWnd, &info));
    EXPECT_FALSE(kvtest::takeScreenshot(info.hwndList, "controls/inline-combo").empty());
    EXPECT_TRUE(open());
    key(combo().m_hWnd, VK_ESCAPE);
    EXPECT_FALSE(open());
    EXPECT_EQ(InlineComboBox::Cancelled, combo().getExitCode());
    EXPECT_TRUE(grid->edits.empty());
    EXPECT_EQ(treeWindow(), ::GetFocus());
    // A cancelled run keeps its data until the next run replaces it.
    EXPECT_TRUE(combo().getUserStateData());
}

TEST_F(InlineCombo, EnterAcceptsTheShownItemAsALabelEditOfTheRow)
{
    run(false, "Beta");
    combo().SetCurSel(2);
    key(combo().m_hWnd, VK_RETURN);
    EXPECT_FALSE(open());
    expectOneEdit(L"Gamma");
    EXPECT_FALSE(combo().getUserStateData());
    // Enter in the dropped list takes its selected item; Escape there cancels.
    grid->edits.clear();
    for (UINT ending : {VK_ESCAPE, VK_RETURN}) {
        run(false, "Beta");
        COMBOBOXINFO info{sizeof info};
        ASSERT_TRUE(::GetComboBoxInfo(combo().m_hWnd, &info));
        ASSERT_TRUE(waitFor([&] { return CWnd::FromHandlePermanent(info.hwndList) != nullptr; }));
        combo().SetCurSel(0);
        key(info.hwndList, ending);
        EXPECT_FALSE(open());
    }
    expectOneEdit(L"Alpha");
}

TEST_F(InlineCombo, AChoiceThenLeavingAcceptsAndLeavingAloneCancels)
{
    run(false, "Beta");
    choose(0);
    EXPECT_TRUE(open()); // a choice alone does not end the run
    ::SetFocus(other.m_hWnd);
    ASSERT_TRUE(waitFor([&] { return !open(); }));
    expectOneEdit(L"Alpha");
    // The next run starts cancelled again: leaving without a choice changes nothing.
    run(false, "Alpha");
    ASSERT_TRUE(open());
    ::SetFocus(other.m_hWnd);
    ASSERT_TRUE(waitFor([&] { return !open(); }));
    EXPECT_EQ(InlineComboBox::Cancelled, combo().getExitCode());
    EXPECT_EQ(1u, grid->edits.size());
}

void startingWith(ztk::string typed, InlineComboBox::Items all, InlineComboBox::Items& matching)
{
    for (const auto& item : all)
        if (item.first.compare(0, typed.size(), typed) == 0)
            matching.push_back(item);
}

TEST_F(InlineCombo, TypedTextIsFilteredAfterAPauseAndAcceptedWithEnter)
{
    // A current value that is no item shows in the edit of an editable run only.
    run(false, "Delta");
    EXPECT_EQ(CB_ERR, combo().GetCurSel());
    key(combo().m_hWnd, VK_ESCAPE);
    grid->setInlineEditFilterCallback(startingWith);
    run(true, "Delta");
    ASSERT_TRUE(open());
    HWND edit = editChild();
    ASSERT_NE(nullptr, edit);
    char text[32] = {};
    ::GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ("Delta", text);
    EXPECT_NE(nullptr, CWnd::FromHandlePermanent(edit)); // attached with the run
    ::SetWindowTextA(edit, "G");
    key(edit, 'G');
    ASSERT_TRUE(waitFor([&] { return combo().GetCount() == 1; }));
    CString shown;
    combo().GetLBText(0, shown);
    EXPECT_STREQ("Gamma", shown);
    ::GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ("G", text);
    EXPECT_EQ(CB_ERR, combo().GetCurSel());
    // Keys that type nothing leave the filter alone and the highlight where it is; a typed key
    // restarts the filter's pause (a timer killed here was running).
    combo().SetCurSel(0);
    for (UINT moving : {VK_DOWN, VK_UP, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_SHIFT}) {
        key(edit, moving);
        EXPECT_FALSE(::KillTimer(edit, InlineComboBox::kFilterTimer)) << "key " << moving;
    }
    EXPECT_EQ(0, combo().GetCurSel());
    key(edit, VK_BACK);
    EXPECT_TRUE(::KillTimer(edit, InlineComboBox::kFilterTimer));
    combo().SetCurSel(-1);
    // Enter in the edit with no item selected takes the typed text.
    ::SetWindowTextA(edit, "Omega");
    key(edit, VK_RETURN);
    EXPECT_FALSE(open());
    expectOneEdit(L"Omega");
    // Keys typed before the combo first paints reach its edit: Enter there accepts at once.
    grid->edits.clear();
    run(true, "Delta", false);
    edit = editChild();
    ASSERT_NE(nullptr, edit);
    ::SetWindowTextA(edit, "Early");
    key(edit, VK_RETURN);
    EXPECT_FALSE(open());
    expectOneEdit(L"Early");
    grid->setInlineEditFilterCallback(nullptr);
}

TEST_F(InlineCombo, TreeBaseFocusSelectionFontsAndDropHooks)
{
    // The editors' font is the tree's.
    ASSERT_NE(nullptr, grid->getEditorFont().GetSafeHandle());
    CFont treeFont;
    tree().createFont(treeFont);
    LOGFONTA ours{}, theirs{};
    grid->getEditorFont().GetObject(sizeof ours, &ours);
    treeFont.GetObject(sizeof theirs, &theirs);
    EXPECT_STREQ(theirs.lfFaceName, ours.lfFaceName);
    EXPECT_EQ(theirs.lfHeight, ours.lfHeight);

    ::SetFocus(other.m_hWnd);
    grid->editorReportedActive = true;
    grid->setFocus();
    EXPECT_EQ(other.m_hWnd, ::GetFocus());
    grid->editorReportedActive = false;
    grid->setFocus();
    EXPECT_EQ(treeWindow(), ::GetFocus());

    for (const Object& row : grid->rows)
        tree().selectEntry(row, true, true);
    ASSERT_EQ(3u, tree().getSelectedCount());
    grid->selectObject(grid->rows[1], false);
    EXPECT_EQ(1u, tree().getSelectedCount());
    EXPECT_TRUE(tree().isEntrySelected(grid->rows[1]));
    grid->selectObject(grid->rows[2], true);
    EXPECT_EQ(2u, tree().getSelectedCount());

    COleDataObject data;
    EXPECT_EQ(static_cast<DROPEFFECT>(DROPEFFECT_NONE), grid->OnDragEnter(&data, 0, CPoint(5, 5)));
    EXPECT_EQ(static_cast<DROPEFFECT>(DROPEFFECT_NONE), grid->OnDragOver(&data, 0, CPoint(5, 5)));
    EXPECT_FALSE(grid->OnDrop(&data, DROPEFFECT_COPY, CPoint(5, 5)));
}

} // namespace
