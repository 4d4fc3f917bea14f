// The Value cell's handler and the in-place bit-field editor over register rows of a tree-list
// window: the cell's text and colours, the second click that opens the editor, bits toggled by
// clicks, typed text shown in the strip, and the ends (Enter writes; Escape and leaving cancel).
#include "EditorWindowFixture.h"

#include "ModelTestSupport.h"
#include "editors/InlineBitField.h"

namespace {

using namespace ctltest;
using KavrelCtrls::BitFieldsHandler;
using KavrelCtrls::CInlineBitField;
using KavrelCtrls::RegisterEntry;

// Puts two register rows under the grid, each with its own BitFieldsHandler, and drives the editor
// through window messages. The grid only records finished edits, so both rows keep 0xA5 for the
// whole test and every newly opened editor starts from that value.
class BitField : public EditorWindow {
protected:
    void SetUp() override
    {
        EditorWindow::SetUp();
        // Row 1: a 16-bit register holding 0xA5; row 2: no readable "BitSize".
        entries.push_back(rowWith({{L"ObjectType", L"Register"}, {L"BitSize", L"16"}}));
        entries.push_back(rowWith({{L"ObjectType", L"Register"}, {L"BitSize", L"wide"}}));
        for (const auto& entry : entries) {
            entry->changeValue(_variant_t(0xA5L));
            ztk::auto_ptr<BitFieldsHandler> handler(new BitFieldsHandler(entry.get()));
            handler->setParent(tree().getWnd());
            handler->setControl(grid.get());
            handler->setRow(Object(entry));
            handler->columnName = "Value";
            handler->columnId = kValueColumn;
            entry->setCellHandler(handler);
            grid->rows.push_back(Object(entry));
        }
        tree().reload();
        grid->initialize();
        pump();
    }
    void TearDown() override
    {
        grid.reset(); // the tree draws through the handlers until it goes
        EditorWindow::TearDown();
    }

    // The unchecked cast holds because SetUp gives each entry a BitFieldsHandler; index counts
    // from 0.
    BitFieldsHandler& handlerOf(int index)
    {
        return static_cast<BitFieldsHandler&>(*entries[index]->getCellHandler());
    }
    CInlineBitField& editor() { return grid->getInlineBitField(); }
    // The point is 20 pixels into the cell at half its height, in the tree window's client
    // coordinates. Both button messages are sent and so handled before the call returns; the pump
    // then runs whatever they posted.
    void click(int index, bool left = true)
    {
        CRect cell = cellOf(grid->rows[index], kValueColumn);
        LPARAM at = MAKELPARAM(cell.left + 20, (cell.top + cell.bottom) / 2);
        ::SendMessageA(treeWindow(), left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, left ? MK_LBUTTON : MK_RBUTTON, at);
        ::SendMessageA(treeWindow(), left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, at);
        pump();
    }
    // A click on a row that was not the last clicked one only marks it, so a second click is
    // needed. After an earlier edit of the same row the first click can already open the editor,
    // and the second is then skipped.
    void open(int index)
    {
        click(index);
        if (!editor().isOpen())
            click(index);
    }
    std::string editText() { return editor().editText(); }
    // Cells count from the left and so run against the bit numbers: in a 16-cell strip, cell c
    // shows bit 15 - c. The point lies 4 pixels inside the cell's left edge.
    void clickBit(int cell)
    {
        int x = cell * KavrelCtrls::CBitEditCtrl::kCellWidth + 4;
        editor().getStrip().PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 30));
        pump();
    }
    // The key is posted, not sent, so that pump() passes it through PreTranslateMessage first, as
    // in a running application; a sent message would go straight to the window procedure.
    void postKey(HWND window, UINT key)
    {
        ::PostMessageA(window, WM_KEYDOWN, key, 1);
        pump();
    }

    std::vector<ztk::auto_ptr<RegisterEntry>> entries;
};

TEST_F(BitField, DisplayTextFollowsTheValueStateAndTheBase)
{
    // One row goes through all the states and nothing is reset between the steps, so each
    // expectation also shows which state wins: error over the value, disconnected over error, and
    // the "EditValue" property over all of them.
    auto fresh = rowWith({{L"ObjectType", L"Register"}});
    BitFieldsHandler handler(fresh.get());
    handler.setControl(grid.get());
    EXPECT_EQ(std::wstring(), handler.getDisplayText().convertToWide()); // never read
    fresh->changeValue(_variant_t(0xA5L));
    EXPECT_EQ(L"0xA5", handler.getDisplayText().convertToWide());
    // Only the grid's base changes here; the same value 0xA5 is 10 * 16 + 5 = 165.
    grid->base = KavrelCtrls::NumericBaseDec;
    EXPECT_EQ(L"165", handler.getDisplayText().convertToWide());
    fresh->valueError(true);
    EXPECT_EQ(L"error", handler.getDisplayText().convertToWide());
    fresh->valueOnDisconnected(true);
    EXPECT_EQ(std::wstring(), handler.getDisplayText().convertToWide());
    fresh->getRegister()->setDynamicProperty("EditValue", ztk::string("7"));
    EXPECT_EQ(L"7", handler.getDisplayText().convertToWide());
}

// The row holds its handler; the handler names the row without holding it, so a row goes
// with its last holder.
TEST_F(BitField, TheHandlerDoesNotKeepItsRow)
{
    const unsigned long held = entries[0]->ref_count();
    handlerOf(0).setRow(Object(entries[0]));
    EXPECT_EQ(entries[0]->ref_count(), held);
    EXPECT_EQ(handlerOf(0).row(), Object(entries[0]));
}

TEST_F(BitField, SelectedCellsArePaintedGreyWithoutTheFocus)
{
    // A new memory DC holds a one-pixel monochrome bitmap, so a bitmap in the screen's format has
    // to be selected before colours can be read back.
    CDC dc;
    dc.Attach(::CreateCompatibleDC(nullptr));
    HBITMAP bitmap = ::CreateCompatibleBitmap(::GetDC(nullptr), 60, 20);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, bitmap);
    CRect cell(0, 0, 60, 20);
    ::SetBkColor(dc.m_hDC, RGB(0xFF, 0xFF, 0xFF));
    handlerOf(0).drawCell(&dc, &cell, nullptr);
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xFF), ::GetPixel(dc.m_hDC, 1, 1)); // not selected: the DC's background
    tree().selectEntry(grid->rows[0], false, true);
    ::SetFocus(other.m_hWnd);
    // The row is selected but another window has the focus, so the fixed grey is expected; once
    // the tree has the focus, the same cell takes the system's highlight colour.
    handlerOf(0).drawCell(&dc, &cell, nullptr);
    EXPECT_EQ(RGB(0xBF, 0xBF, 0xBF), ::GetPixel(dc.m_hDC, 1, 1));
    ::SetFocus(treeWindow());
    handlerOf(0).drawCell(&dc, &cell, nullptr);
    EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), ::GetPixel(dc.m_hDC, 1, 1));
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xFF), ::GetBkColor(dc.m_hDC)); // colours restored
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc.Detach());
}

TEST_F(BitField, ASecondLeftClickOpensTheEditorOverTheCell)
{
    click(0);
    EXPECT_FALSE(editor().isOpen()); // the first click only makes the row the last clicked one
    EXPECT_EQ(grid->rows[0], grid->lastClicked);
    // Row 1 is already the last clicked one, so a left click here would open the editor; the right
    // button alone makes the difference.
    click(0, false);
    EXPECT_FALSE(editor().isOpen()); // right clicks are the tree's
    click(0);
    ASSERT_TRUE(editor().isOpen());
    EXPECT_TRUE(grid->customEditActive);
    EXPECT_EQ("0xA5", editText());
    EXPECT_EQ(editor().getEdit().m_hWnd, ::GetFocus());
    EXPECT_EQ(16, editor().getStrip().getBitCount());
    EXPECT_EQ(0xA5u, editor().getStrip().getValue());
    EXPECT_TRUE(editor().getStrip().IsWindowVisible());
    CRect cell = cellOf(grid->rows[0], kValueColumn);
    CRect edit;
    // GetWindowRect answers in screen coordinates while cellOf works in the tree's client area, so
    // the rectangle is mapped as two points before the corners are compared.
    editor().getEdit().GetWindowRect(&edit);
    ::MapWindowPoints(nullptr, treeWindow(), reinterpret_cast<POINT*>(&edit), 2);
    EXPECT_EQ(cell.TopLeft(), edit.TopLeft());
    CRect strip;
    editor().getStrip().GetClientRect(&strip);
    EXPECT_EQ(16 * KavrelCtrls::CBitEditCtrl::kCellWidth, strip.Width());
    EXPECT_TRUE(tree().isEntrySelected(grid->rows[0]));
    postKey(editor().getEdit().m_hWnd, VK_ESCAPE);
    EXPECT_FALSE(editor().isOpen());
    EXPECT_FALSE(grid->customEditActive);
    // Escape ends the edit without a label edit reaching the grid.
    EXPECT_TRUE(grid->edits.empty());
    // Without a readable bit size the strip has 16 cells; the grid view hides the strip.
    grid->customView = false;
    open(1);
    ASSERT_TRUE(editor().isOpen());
    EXPECT_EQ(16, editor().getStrip().getBitCount());
    EXPECT_FALSE(editor().getStrip().IsWindowVisible());
    postKey(editor().getEdit().m_hWnd, VK_ESCAPE);
}

TEST_F(BitField, ClickedBitsRewriteTheTextInTheGridsBase)
{
    open(0);
    ASSERT_TRUE(editor().isOpen());
    clickBit(0); // the leftmost cell is bit 15
    // Bit 15 was clear, so the click adds 0x8000: 0x00A5 becomes 0x80A5.
    EXPECT_EQ("0x80A5", editText());
    EXPECT_EQ(0x80A5u, editor().getStrip().getValue());
    EXPECT_FALSE(kvtest::takeScreenshot(host().m_hWnd, "controls/bit-field-editor").empty());
    // Bit 0 is set in 0x80A5, so this click clears it and gives 0x80A4.
    clickBit(15); // bit 0
    EXPECT_EQ("0x80A4", editText());
    clickBit(16); // beyond the cells: nothing
    EXPECT_EQ("0x80A4", editText());
    // Escape drops both toggles; the decimal half below relies on the row still holding 0xA5.
    postKey(editor().getEdit().m_hWnd, VK_ESCAPE);

    grid->base = KavrelCtrls::NumericBaseDec;
    open(0);
    ASSERT_TRUE(editor().isOpen());
    EXPECT_EQ("165", editText());
    // The same toggle in decimal: 165 + 32768 = 32933. Enter then hands over the text as shown, in
    // decimal and without a prefix.
    clickBit(0);
    EXPECT_EQ("32933", editText());
    postKey(editor().getEdit().m_hWnd, VK_RETURN);
    ASSERT_EQ(1u, grid->edits.size());
    EXPECT_EQ(L"32933", grid->edits[0].text);
}

TEST_F(BitField, TypedTextReachesTheStrip)
{
    open(0);
    ASSERT_TRUE(editor().isOpen());
    HWND edit = editor().getEdit().m_hWnd;
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    // For digits and letters the virtual key code equals the upper-case character, hence toupper
    // for WM_KEYDOWN, while WM_CHAR carries the character as typed. Both are sent directly, so
    // TranslateMessage cannot add a second WM_CHAR.
    for (char typed : std::string("0x10")) {
        ::SendMessageA(edit, WM_KEYDOWN, static_cast<WPARAM>(std::toupper(typed)), 1);
        ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(typed), 1);
        pump();
        if (typed == 'x') {
            EXPECT_EQ(0u, editor().getStrip().getValue()); // "0x" is no number yet
        }
    }
    // The whole text was selected beforehand, so the first character replaced "0xA5" instead of
    // being added to it.
    EXPECT_EQ("0x10", editText());
    EXPECT_EQ(0x10u, editor().getStrip().getValue());
    postKey(edit, VK_ESCAPE);
}

TEST_F(BitField, EnterWritesEscapeAndLeavingCancel)
{
    open(0);
    ASSERT_TRUE(editor().isOpen());
    clickBit(0);
    postKey(editor().getEdit().m_hWnd, VK_RETURN);
    EXPECT_FALSE(editor().isOpen());
    ASSERT_EQ(1u, grid->edits.size());
    EXPECT_EQ(grid->rows[0], grid->edits[0].row);
    // onEndEditLabel in the grid only records the text, so the row still holds 0xA5 when the
    // editor is opened again below.
    EXPECT_EQ(L"0x80A5", grid->edits[0].text);
    EXPECT_EQ(kValueColumn, grid->edits[0].column);
    EXPECT_EQ(treeWindow(), ::GetFocus());

    open(0);
    clickBit(1);
    postKey(editor().getEdit().m_hWnd, VK_ESCAPE);
    EXPECT_FALSE(editor().isOpen());
    // The count is still the one from Enter above; the same check after each later ending shows
    // that it wrote nothing.
    EXPECT_EQ(1u, grid->edits.size());

    // Switching away must not write the edited value to the board.
    open(0);
    ASSERT_TRUE(editor().isOpen());
    clickBit(2);
    ::SetFocus(other.m_hWnd);
    // The editor need not be closed by the time SetFocus returns, so the test pumps until it is.
    ASSERT_TRUE(waitFor([&] { return !editor().isOpen(); }));
    EXPECT_EQ(1u, grid->edits.size());
    EXPECT_FALSE(grid->customEditActive);
    // So must the cell losing the tree's focus.
    open(0);
    ASSERT_TRUE(editor().isOpen());
    // Calls the handler's hook directly, without moving the real focus, so this path to a cancel
    // is tested apart from the edit's own loss of focus.
    handlerOf(0).onKillFocus();
    ASSERT_TRUE(waitFor([&] { return !editor().isOpen(); }));
    EXPECT_EQ(1u, grid->edits.size());
}

} // namespace
