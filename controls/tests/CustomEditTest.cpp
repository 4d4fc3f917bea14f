// The numeric in-place edit under Xvfb: the typed-character table in both bases and the ends it
// reports to its parent.
#include "EditorWindowFixture.h"

#include "ControlsIds.h"
#include "editors/CustomEdit.h"

namespace {

using namespace ctltest;
using KavrelCtrls::CCustomEdit;
using KavrelCtrls::CUSTOMEDITINFO;

// Keeps every end the edit reports.
class EditParent : public CWnd {
public:
    // In order of arrival. The tests clear it before each step whose reports they count.
    std::vector<CUSTOMEDITINFO> ends;

protected:
    // The structure is copied while the message is being handled, so tests can read it after the
    // sender has gone on. The parent never destroys the edit in answer, which lets one edit report
    // several ends.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == KavrelCtrls::MSG_ENDCUSTOMEDIT && lParam) {
            ends.push_back(*reinterpret_cast<CUSTOMEDITINFO*>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test a visible parent window for the edit under test. The tests call Create
// themselves, since value, maximum, base and caret differ from case to case.
class CustomEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        repaintHost();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "edit parent", WS_CHILD | WS_VISIBLE, CRect(0, 210, 300, 250),
                                    &host(), 400));
    }
    void TearDown() override
    {
        // The table test destroys its edits itself, so there may be no window left. One that
        // remains goes before its parent.
        if (edit.GetSafeHwnd())
            edit.DestroyWindow();
        parent.DestroyWindow();
        pump();
    }
    std::string text()
    {
        CString shown;
        edit.GetWindowText(shown);
        return static_cast<LPCSTR>(shown);
    }

    EditParent parent;
    CCustomEdit edit;
};

TEST_F(CustomEdit, TypedCharactersKeepANumberWithinTheMaximum)
{
    // Each character is judged by the number it would produce, and the maximum itself is allowed.
    // With maximum 100, typing "700" over a selected 42 gives 7, then 70; 700 is refused, so "70"
    // stays.
    const struct {
        const char* what;
        int hex;
        // Compared as unsigned: -1 stands for 0xFFFFFFFF. In the last case 429496729 followed by 6
        // would be 4294967296, one more than 32 bits hold.
        int maximum;
        int value;
        // 1 puts the caret behind the last digit, so typing appends; 0 leaves the digits selected,
        // so the first typed one replaces them and 0x12 becomes 0x7.
        int caretAtEnd;
        int caret; // -1: as made
        const char* typed;
        const char* expected;
    } cases[] = {
        {"hex up to the maximum", 1, 0xFF, 0xF, 1, -1, "F", "0xFF"},
        {"hex beyond the maximum", 1, 0xFF, 0xF, 1, -1, "FF", "0xFF"},
        {"hex lower case", 1, 0xFFF, 0xA, 1, -1, "bc", "0xABC"},
        {"no hex digit", 1, 0xFF, 0xF, 1, -1, "g-x ", "0xF"},
        {"hex selected digits restart", 1, 0xFF, 0x12, 0, -1, "7", "0x7"},
        {"value above the maximum gives the prefix", 1, 0xFF, 0x100, 1, -1, "", "0x"},
        {"the prefix cannot be erased", 1, 0xFF, 0x1, 1, -1, "\b\b\b", "0x"},
        {"decimal selection replaced", 0, 100, 42, 0, -1, "7", "7"},
        {"decimal beyond the maximum", 0, 100, 42, 0, -1, "700", "70"},
        {"no letters in decimal", 0, 100, 4, 1, -1, "aF", "4"},
        {"a middle caret appends", 0, 1000, 12, 1, 1, "3", "123"},
        {"backspace in decimal", 0, 100, 42, 1, -1, "\b", "4"},
        {"beyond 32 bits is refused", 0, -1, 429496729, 1, -1, "6", "429496729"},
    };
    // One edit object serves all cases, so its window must be destroyed before the next Create.
    // Clearing the ends drops whatever a case reported.
    for (const auto& c : cases) {
        ASSERT_EQ(1, edit.Create(&parent, CRect(5, 5, 150, 30), c.value, c.maximum, c.hex, c.caretAtEnd)) << c.what;
        if (c.caret >= 0)
            edit.SetSel(c.caret, c.caret);
        for (const char* typed = c.typed; *typed; ++typed)
            edit.SendMessage(WM_CHAR, static_cast<unsigned char>(*typed), 1);
        EXPECT_EQ(c.expected, text()) << c.what;
        edit.DestroyWindow();
        parent.ends.clear();
    }
    // Without a parent, Create reports failure by returning 0.
    EXPECT_EQ(0, CCustomEdit().Create(nullptr, CRect(0, 0, 10, 10), 1, 2, 0, 0));
}

TEST_F(CustomEdit, APostedCharacterBeyondTheBoundIsRefused)
{
    ASSERT_EQ(1, edit.Create(&parent, CRect(5, 5, 150, 30), 0xF, 0xFF, 1, 1));
    // Posted characters take the way through pump() and PreTranslateMessage, unlike the sent ones
    // of the table. The first F gives 0xFF, exactly the maximum; the second would give 0xFFF.
    edit.PostMessage(WM_CHAR, 'F', 1);
    pump();
    EXPECT_EQ("0xFF", text());
    edit.PostMessage(WM_CHAR, 'F', 1);
    pump();
    EXPECT_EQ("0xFF", text());
    LOGFONTA font{};
    CFont::FromHandle(static_cast<HFONT>(edit.GetFont()->GetSafeHandle()))->GetObject(sizeof font, &font);
    EXPECT_STREQ("Microsoft Sans Serif", font.lfFaceName);
    // A positive lfHeight is the height of the character cell, not of the characters alone.
    EXPECT_EQ(14, font.lfHeight);
    EXPECT_FALSE(kvtest::takeScreenshot(host().m_hWnd, "controls/custom-edit").empty());
}

TEST_F(CustomEdit, KeysAndFocusLossReportTheEnd)
{
    // Up and Down accept the text like Enter and also ask for a neighbouring row: -1 is the one
    // above, 1 the one below.
    const struct {
        UINT key;
        int accepted;
        int rowStep;
    } keys[] = {{VK_RETURN, 1, 0}, {VK_ESCAPE, 0, 0}, {VK_UP, 1, -1}, {VK_DOWN, 1, 1}};
    // Created once for all keys: the edit only reports an end, and its window and text stay until
    // somebody destroys it.
    ASSERT_EQ(1, edit.Create(&parent, CRect(5, 5, 150, 30), 42, 1000, 0, 1));
    for (const auto& k : keys) {
        parent.ends.clear();
        edit.PostMessage(WM_KEYDOWN, k.key, 1);
        pump();
        ASSERT_EQ(1u, parent.ends.size()) << k.key;
        EXPECT_EQ(k.accepted, parent.ends[0].accepted) << k.key;
        EXPECT_EQ(k.rowStep, parent.ends[0].rowStep) << k.key;
        EXPECT_STREQ("42", parent.ends[0].text) << k.key;
    }
    // Leaving after typing reports a cancel: the parent takes focus loss as cancel.
    parent.ends.clear();
    // 427 is within the maximum of 1000, so the 7 is taken. The cancel reported below still
    // carries the changed text, and only the accepted flag tells the parent to ignore it.
    edit.SendMessage(WM_CHAR, '7', 1);
    host().SetFocus();
    pump();
    ASSERT_EQ(1u, parent.ends.size());
    EXPECT_EQ(0, parent.ends[0].accepted);
    EXPECT_STREQ("427", parent.ends[0].text);
}

} // namespace
