// The edit kit's view, controller and control in the small editor under Xvfb, driven by posted
// keys and messages: positions of SetSel, PosFromChar, MoveCaret and CenterLine; F3 with a find
// text; Ctrl+C then Ctrl+V through the clipboard; a read-only model refusing typing; Ctrl+F and a
// posted find notification; undo and redo by keys; the control on a form's item 202 sizing with
// the form and repainting only appended lines; a screenshot of coloured VBScript.
#include "sample/EditorFrame.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using editor::EditorFrame;
using editor::EditorView;

std::string languageFile(const char* name) { return std::string(KV_EDIT_LANGUAGES) + "/" + name; }

// Returns nothing because ASSERT_TRUE needs a void function. A failure leaves only this helper, so
// a caller has to check by itself that the language is there.
void registerLanguage(const char* name, const char* file)
{
    SECEditLangConfigReader* reader = SECEditLangConfig::GetIniRegReader(languageFile(file).c_str(), name);
    SECEditLangConfigWriter* writer = new SECEditLangConfigRegWriter(name);
    ASSERT_TRUE(SECEditLangConfig::RegisterLanguage(name, reader, writer));
    reader->Release();
    writer->Release();
}

// Runs the posted messages through the windows' PreTranslateMessage, as the application's loop does.
void pump()
{
    MSG msg;
    // Runs until the queue is empty, so messages posted while another is handled are handled too.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // TRUE means that a window took the message, for instance as a shortcut key; it must then
        // not be dispatched a second time.
        if (CWnd::WalkPreTranslateTree(GetAncestor(msg.hwnd, GA_ROOT), &msg))
            continue;
        // Turns a WM_KEYDOWN into a posted WM_CHAR where the key has a character, and this same
        // loop then picks that up.
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A key posted with Ctrl and Shift as given (the thread's key state says so while it is handled).
void postKey(HWND window, UINT key, bool control = false, bool shift = false)
{
    BYTE state[256];
    GetKeyboardState(state);
    // The high bit of a key's byte means that it is down.
    state[VK_CONTROL] = control ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The message has to be handled here, while the state still shows the keys as down. Posting
    // alone would leave it in the queue until after they are released below.
    pump();
    // Releases both keys, so that a later key or mouse message is not taken for one with Ctrl or
    // Shift.
    state[VK_CONTROL] = state[VK_SHIFT] = 0;
    SetKeyboardState(state);
}

void postChars(HWND window, const char* text)
{
    for (const char* c = text; *c; ++c)
        PostMessageA(window, WM_CHAR, static_cast<unsigned char>(*c), 1);
    pump();
}

const char script[] = "' Board bring-up\r\n"
                      "Option Explicit\r\n"
                      "Dim chip, value\r\n"
                      "Set chip = CreateObject(\"Kavrel.Chip\")\r\n"
                      "value = chip.ReadRegister(&H10)\r\n"
                      "If value <> 0 Then\r\n"
                      "    MsgBox \"CTRL = \" & Hex(value) ' not reset\r\n"
                      "End If\r\n";

// Gives each test a new frame whose view has the focus and shows the script. If an ASSERT in SetUp
// fails, the test body is skipped but TearDown still runs, so it must cope with a window that was
// never made.
class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new EditorFrame;
        ASSERT_TRUE(frame->CreateEditor());
        // Kept apart from the frame, so that TearDown asks the handle, not the object, whether the
        // window still exists.
        frameWnd = frame->m_hWnd;
        view = frame->view();
        ASSERT_NE(view, nullptr);
        model = view->GetEditModel();
        controller = view->controller();
        ASSERT_NE(controller, nullptr);
        // Goes straight into the model, without keys or the controller.
        model->InsertText(0, 0, script);
        view->SetFocus();
        // Handles what creating and focusing the windows has posted, so that a test starts with an
        // empty queue.
        pump();
    }
    void TearDown() override
    {
        if (::IsWindow(frameWnd))
            ::DestroyWindow(frameWnd);
        pump();
    }
    std::string text() const { return static_cast<LPCSTR>(model->GetEditText()); }
    std::string selection() const
    {
        // GetSel gives the two ends as line and column, and GetText keeps the line ends between
        // them.
        SECEditLineCol start, end;
        controller->GetSel(start, end);
        return static_cast<LPCSTR>(model->GetText(start, end));
    }

    EditorFrame* frame = nullptr;
    HWND frameWnd = nullptr;
    EditorView* view = nullptr;
    SECEdit* model = nullptr;
    editor::EditorController* controller = nullptr;
};

TEST_F(EditorWindow, SelectionCaretAndPositions)
{
    int lineStart = model->OffsetFromLineCol({2, 0});  // "Dim chip, value"
    // Offsets 4 to 8 of the line, just behind "Dim ", are "chip"; the caret goes to the second
    // end.
    controller->SetSel(lineStart + 4, lineStart + 8, TRUE);
    EXPECT_EQ(selection(), "chip");
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{2, 8}));
    EXPECT_EQ(controller->LineFromChar(lineStart + 4), 2);
    const int h = view->GetLineHeight(), w = view->GetCharWidth();
    CPoint at = controller->PosFromChar(lineStart + 4);
    // Positions are compared with that of offset 0, so a margin beside the text drops out of the
    // sums.
    CPoint origin = controller->PosFromChar(0);
    EXPECT_EQ(at.y - origin.y, 2 * h);
    EXPECT_EQ(at.x - origin.x, 4 * w);
    // A tab-free line: the point of a column maps back to it.
    controller->ClearSelection(TRUE);
    controller->MoveCaret(CPoint(at.x + w / 3, at.y + h / 2), TRUE);
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{2, 4}));
    controller->MoveCaret(5, 99, TRUE);  // clamped to the line
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{5, model->GetLineLength(5)}));
    EXPECT_FALSE(controller->HasSelection());

    // A long text: CenterLine puts the line in the middle of the view.
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    model->InsertText(model->GetLastLine(), 0, many.c_str());
    int visible = view->GetVisibleLineCount();
    ASSERT_GT(visible, 4);
    controller->CenterLine(100);
    EXPECT_EQ(view->GetFirstVisibleLine(), 100 - visible / 2);
    controller->DocumentEnd();
    EXPECT_EQ(controller->GetCaretPos(), model->GetDocEnd());
    // Together with the next check: the last line lies inside the visible range after the jump.
    EXPECT_GE(model->GetLastLine(), view->GetFirstVisibleLine());
    EXPECT_LT(model->GetLastLine(), view->GetFirstVisibleLine() + visible);
}

TEST_F(EditorWindow, F3FindsTheNextMatchAndPutsItFirstInTheHistory)
{
    ISECEditPresentationState* state = controller->GetPresentationState();
    // "value" is added before "chip", so the search has to move it to the front, and the history
    // must still hold two entries.
    state->AddFindHistory("value");
    state->AddFindHistory("chip");
    state->SetFindText("value");
    postKey(view->m_hWnd, VK_F3);
    // "value" takes columns 10 to 15, and the caret goes to the end of the match.
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{2, 15}));  // "Dim chip, value"
    EXPECT_EQ(selection(), "value");
    ASSERT_EQ(state->GetFindHistory().GetSize(), 2);
    EXPECT_STREQ(state->GetFindHistory()[0], "value");
    EXPECT_STREQ(state->GetFindHistory()[1], "chip");
    postKey(view->m_hWnd, VK_F3);
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{4, 5}));
    state->SetFlags(FR_DOWN | FR_MATCHCASE);
    state->SetFindText("VALUE");
    // The script has "value" in small letters only, so matching the case finds nothing.
    EXPECT_FALSE(controller->FindNext());
    state->SetFlags(FR_DOWN);
    EXPECT_TRUE(controller->FindPrev());
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{2, 15}));
    // "VALUE" now stands beside "value" and "chip": the history tells the cases apart.
    EXPECT_EQ(state->GetFindHistory().GetSize(), 3);
}

TEST_F(EditorWindow, CopyAndPasteThroughTheClipboard)
{
    int start = model->OffsetFromLineCol({2, 4});
    controller->SetSel(start, start + 4, TRUE);
    postKey(view->m_hWnd, 'C', true);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    // The memory still belongs to the clipboard, so it is locked and unlocked but not freed.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "chip");
    GlobalUnlock(data);
    // Has to be closed before Ctrl+V, as the view cannot open the clipboard while it is held here.
    CloseClipboard();
    controller->ClearSelection(FALSE);
    controller->MoveCaret(1, 0, TRUE);
    // Pastes in front of "Option", and the caret ends behind the four new characters.
    postKey(view->m_hWnd, 'V', true);
    EXPECT_STREQ(model->GetLine(1), "chipOption Explicit");
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{1, 4}));
    // The whole paste is one step, taken back and brought again by a single key each.
    postKey(view->m_hWnd, 'Z', true);  // undo
    EXPECT_STREQ(model->GetLine(1), "Option Explicit");
    postKey(view->m_hWnd, 'Y', true);  // redo
    EXPECT_STREQ(model->GetLine(1), "chipOption Explicit");
}

TEST_F(EditorWindow, TypingEditsAndAReadOnlyModelRefusesIt)
{
    controller->MoveCaret(2, 0, TRUE);
    postChars(view->m_hWnd, "Rem x\r");
    EXPECT_STREQ(model->GetLine(2), "Rem x");
    EXPECT_STREQ(model->GetLine(3), "Dim chip, value");
    // At column 0, Backspace removes the line end before it and joins the two lines.
    postKey(view->m_hWnd, VK_BACK);
    EXPECT_STREQ(model->GetLine(2), "Rem xDim chip, value");
    std::string before = text();
    model->SetReadOnly();
    // Tries three ways to change the text: characters, Delete and a paste.
    postChars(view->m_hWnd, "typed");
    postKey(view->m_hWnd, VK_DELETE);
    postKey(view->m_hWnd, 'V', true);
    EXPECT_EQ(text(), before);
    model->SetReadOnly(FALSE);
}

TEST_F(EditorWindow, CtrlFOpensTheFindDialogWhoseNotificationsReachTheController)
{
    postKey(view->m_hWnd, 'F', true);
    SECEditFindReplaceDlg* dialog = controller->GetFindReplaceDialog();
    ASSERT_NE(dialog, nullptr);
    HWND dialogWnd = dialog->GetSafeHwnd();
    EXPECT_TRUE(::IsWindow(dialogWnd));
    // The dialog's "Find Next" as comdlg32 reports it: the flags and the text in its structure.
    lstrcpyA(dialog->m_fr.lpstrFindWhat, "MsgBox");
    // The flags a click on "Find Next" would set, with the search going down.
    dialog->m_fr.Flags = FR_FINDNEXT | FR_DOWN;
    // The message carries only a pointer to the dialog's structure, so the dialog has to stay open
    // until pump() has handled it.
    PostMessageA(view->m_hWnd, SECEditFindReplaceDlg::NotificationMessage(), 0, reinterpret_cast<LPARAM>(&dialog->m_fr));
    pump();
    EXPECT_EQ(controller->notifications, (std::vector<std::string>{"MsgBox"}));
    EXPECT_EQ(selection(), "MsgBox");
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{6, 10}));
    // Closing it reports the end.
    ::SendMessageA(dialogWnd, WM_COMMAND, IDCANCEL, 0);
    pump();
    EXPECT_EQ(controller->notifications.back(), "terminating");
    EXPECT_FALSE(::IsWindow(dialogWnd));
    // The controller must let go of its pointer when the dialog ends, or it would keep one to a
    // closed window.
    EXPECT_EQ(controller->GetFindReplaceDialog(), nullptr);
}

TEST_F(EditorWindow, CtrlHReplacesTheCurrentMatchAndAll)
{
    postKey(view->m_hWnd, 'H', true);
    SECEditFindReplaceDlg* dialog = controller->GetFindReplaceDialog();
    ASSERT_NE(dialog, nullptr);
    // Fills the dialog's structure and sends the message instead of posting it, so each result can
    // be checked at once without pump().
    auto notify = [&](const char* find, const char* replace, DWORD flags) {
        lstrcpyA(dialog->m_fr.lpstrFindWhat, find);
        lstrcpyA(dialog->m_fr.lpstrReplaceWith, replace);
        dialog->m_fr.Flags = flags | FR_DOWN;
        view->SendMessage(SECEditFindReplaceDlg::NotificationMessage(), 0, reinterpret_cast<LPARAM>(&dialog->m_fr));
    };
    // Replacing acts on the selected match, so this search has to come first.
    notify("chip", "", FR_FINDNEXT);
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{2, 8}));
    notify("chip", "board", FR_REPLACE);  // the selected match goes, the next is selected
    EXPECT_STREQ(model->GetLine(2), "Dim board, value");
    EXPECT_EQ(selection(), "chip");
    EXPECT_EQ(controller->GetCaretPos(), (SECEditLineCol{3, 8}));
    // Searching the replaced text again would go on for ever, as "value value" holds "value"; the
    // search has to carry on behind each replacement.
    notify("value", "value value", FR_REPLACEALL | FR_WHOLEWORD);  // a replacement holding the text ends
    EXPECT_STREQ(model->GetLine(2), "Dim board, value value");
    EXPECT_STREQ(model->GetLine(6), "    MsgBox \"CTRL = \" & Hex(value value) ' not reset");
    model->SetReadOnly();
    notify("board", "x", FR_REPLACEALL);
    EXPECT_STREQ(model->GetLine(2), "Dim board, value value");
    model->SetReadOnly(FALSE);
    ::SendMessageA(dialog->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    pump();
}

TEST_F(EditorWindow, BookmarksByTheKeyTable)
{
    controller->MoveCaret(2, 0, TRUE);
    postKey(view->m_hWnd, VK_F2, true);  // Ctrl+F2 toggles
    controller->MoveCaret(6, 0, TRUE);
    postKey(view->m_hWnd, VK_F2, true);
    EXPECT_TRUE(controller->IsBookmarked(2));
    postKey(view->m_hWnd, VK_F2);  // F2: the next, round the end
    EXPECT_EQ(controller->GetCaretPos().line, 2);
    postKey(view->m_hWnd, VK_F2, false, true);  // Shift+F2: the previous, round the start
    EXPECT_EQ(controller->GetCaretPos().line, 6);
    postKey(view->m_hWnd, VK_F2, true, true);  // Ctrl+Shift+F2 clears
    EXPECT_FALSE(controller->IsBookmarked(6));
    struct Binding
    {
        UINT key;
        bool control, shift;
        UINT command;
    };
    // Key combinations that must lead to these command numbers. The table may hold others besides.
    const Binding required[] = {{'A', true, false, 57642},   {'F', true, false, 57636},   {'H', true, false, 57641},
                                {VK_F3, false, false, 45041}, {VK_F2, true, false, 45267}, {VK_F2, false, false, 45300},
                                {VK_F2, false, true, 45333},  {VK_F2, true, true, 45366}};
    for (const Binding& b : required)
    {
        bool found = false;
        for (size_t i = 0; i < SECEditView::keyTableSize; ++i)
        {
            const auto& k = SECEditView::keyTable[i];
            // All four fields have to agree in one entry; a key bound with other modifiers does
            // not count.
            found |= k.key == b.key && k.control == b.control && k.shift == b.shift && k.command == b.command;
        }
        EXPECT_TRUE(found) << b.command;
    }
}

TEST_F(EditorWindow, ColouredVBScriptScreenshot)
{
    registerLanguage("VBScript", "VBScript.ini");
    EXPECT_TRUE(model->SetLanguage("VBScript"));
    int start = model->OffsetFromLineCol({2, 4});
    controller->SetSel(start, start + 4, TRUE);
    // Shows the selection whether or not the view has the focus when it is painted.
    controller->SetShowSelAlways(TRUE);
    // Paints at once, so that the pixels read below are those of the coloured text.
    view->UpdateWindow();
    // The keyword "Dim" on line 2 is painted in the keyword colour.
    CClientDC dc(view);
    // Looks at the two characters "im" of "Dim". Which pixels a letter covers depends on the font,
    // so the loops look for one in the exact keyword colour.
    CPoint dim = view->PointFromLineCol({2, 1});
    bool keywordColour = false;
    for (int dy = 0; dy < view->GetLineHeight() && !keywordColour; ++dy)
        for (int dx = 0; dx < 2 * view->GetCharWidth() && !keywordColour; ++dx)
            keywordColour = dc.GetPixel(dim.x + dx, dim.y + dy) == RGB(0, 0, 255);
    EXPECT_TRUE(keywordColour);
    CPoint selected = view->PointFromLineCol({2, 4});
    // The top left corner of the character's cell, where the "c" of "chip" leaves the background
    // showing.
    EXPECT_EQ(dc.GetPixel(selected.x, selected.y), RGB(173, 214, 255));  // the selection's background
    kvtest::takeScreenshot(frameWnd, "stingray/EditView");
}

TEST_F(EditorWindow, MouseSelectsAndTheWheelScrolls)
{
    const int h = view->GetLineHeight();
    CPoint from = view->PointFromLineCol({3, 4}), to = view->PointFromLineCol({4, 5});
    PostMessageA(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x + 1, from.y + h / 2));
    PostMessageA(view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x + 1, to.y + h / 2));
    PostMessageA(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x + 1, to.y + h / 2));
    pump();
    EXPECT_EQ(selection(), "chip = CreateObject(\"Kavrel.Chip\")\r\nvalue");
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "line\r\n";
    model->InsertText(model->GetLastLine(), 0, many.c_str());
    // One notch towards the user, given as a negative distance in the high word, scrolls three
    // lines down.
    PostMessageA(view->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    pump();
    EXPECT_EQ(view->GetFirstVisibleLine(), 3);
    view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(view->GetFirstVisibleLine(), 3 + view->GetVisibleLineCount());
}

TEST_F(EditorWindow, PrintsPagesUnderTheHeaderAndPreviews)
{
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "Dim line" + std::to_string(i) + "\r\n";
    model->InsertText(model->GetLastLine(), 0, many.c_str());
    // A metafile takes the drawing, so the test needs no printer.
    HDC metafile = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    view->printTarget = metafile;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    // Cleared before the metafile goes, so that the view keeps no handle to a closed one.
    view->printTarget = nullptr;
    // Closing turns the device context into a metafile handle, which then has to be deleted
    // itself.
    DeleteEnhMetaFile(CloseEnhMetaFile(metafile));
    ASSERT_GE(view->headers.size(), 2u);  // 159 lines do not fit one page of the screen's size
    for (size_t i = 0; i < view->headers.size(); ++i)
    {
        // The pages are printed in order, counted from 1, with one header each.
        EXPECT_EQ(view->headers[i].first, i + 1);
        EXPECT_EQ(view->headers[i].second.top, 0);
        EXPECT_GT(view->headers[i].second.Height(), 0);
    }
    // Forgets the headers of the print run, so that the last entry below comes from the preview.
    view->headers.clear();
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    CPrintPreviewFrame* preview = view->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    // Moving to the next page has to draw it, which leaves page 2 as the last header.
    EXPECT_EQ(view->headers.back().first, 2u);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    EXPECT_EQ(view->GetPrintPreview(), nullptr);
}

TEST(EditorForm, ControlOnItem202SizesWithTheFormAndRepaintsOnlyAppendedLines)
{
    registerLanguage("Dump", "Dump.ini");
    editor::EditorForm form;
    ASSERT_TRUE(form.CreateForm(nullptr));
    // A hidden window is not painted, and the count of painted lines further down depends on
    // painting.
    form.ShowWindow(SW_SHOW);
    HWND control = ::GetDlgItem(form.m_hWnd, 202);
    EXPECT_EQ(control, form.edit.m_hWnd);
    EXPECT_TRUE(::GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    SECEdit* model = form.edit.GetEditModel();
    model->SetLanguage("Dump");
    EXPECT_TRUE(model->GetReadOnly());

    form.SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    CRect client, placed;
    form.GetClientRect(&client);
    ::GetWindowRect(control, &placed);
    // GetWindowRect gives screen coordinates, which have to become the form's own before the two
    // are compared.
    form.ScreenToClient(&placed);
    EXPECT_EQ(placed, client);

    for (int i = 0; i < 200; ++i)
    {
        CString line;
        line.Format("03>%04X: 00 01 02 03 \r\n", i * 16);
        // The model takes these lines although it is read-only. The addresses run from 0000 to 199
        // * 16 = 0C70 in hex, so the 0C80 line below continues them.
        model->InsertText(model->GetLastLine(), 0, line);
    }
    // Goes to the end first, so that the line added later scrolls the view by one line instead of
    // many.
    form.edit.GetSECEditController()->DocumentEnd();
    // Paints all that is pending now; otherwise it would be counted with the new line.
    form.edit.UpdateWindow();
    int visible = form.edit.GetVisibleLineCount(), before = form.edit.GetPaintedLineCount();
    model->InsertText(model->GetLastLine(), 0, "03<0C80: 10 \r\n");
    form.edit.GetSECEditController()->DocumentEnd();
    form.edit.UpdateWindow();
    // The counter only grows, so the difference is what the one append cost.
    int painted = form.edit.GetPaintedLineCount() - before;
    EXPECT_GT(painted, 0);
    EXPECT_LE(painted, 3) << "of " << visible;  // the new line and the scrolled-in one, not the view
    form.edit.GetSECEditController()->MoveCaret(0, 0, TRUE);
    postChars(form.edit.m_hWnd, "x");
    EXPECT_STREQ(model->GetLine(0), "03>0000: 00 01 02 03 ");  // read-only

    // The window's text is the model's, cut to the caller's buffer.
    const CString whole = model->GetEditText();
    EXPECT_EQ(::GetWindowTextLengthA(control), whole.GetLength());
    // One byte more than the text for the closing zero, which the returned length does not count.
    std::string text(static_cast<size_t>(whole.GetLength()) + 1, '\0');
    EXPECT_EQ(::GetWindowTextA(control, text.data(), static_cast<int>(text.size())), whole.GetLength());
    EXPECT_STREQ(text.c_str(), whole);
    // Nine bytes hold eight characters and the closing zero, so the text is cut after "03>0000:".
    char head[9] = {};
    EXPECT_EQ(::GetWindowTextA(control, head, sizeof head), 8);
    EXPECT_STREQ(head, "03>0000:");
    // Closes the window while the form object is still whole.
    form.DestroyWindow();
}

} // namespace
