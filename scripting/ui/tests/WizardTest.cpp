// The wizard driven from this thread, the script's, while a driver thread finds it by its
// caption, takes a picture under artifacts/ui/ and presses its buttons by posted BN_CLICKED.
#include <CKavrelUI.h>

#include <comdef.h>
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <Screenshot.h>

#include "DispatchCalls.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace uitest;

// Back, Next and Cancel are children of the wizard window itself; Browse sits on a page inside it
// and is looked up through pageWith.
constexpr int kBack = 206;
constexpr int kNext = 205;
constexpr int kCancel = 204;
constexpr int kBrowse = 215;

// Created by its registered name, so the caller needs a ComApartment that lives longer than the
// pane.
IDispatchPtr newPane()
{
    IDispatchPtr pane;
    EXPECT_EQ(pane.CreateInstance(L"CKavrelUI.MainPane"), S_OK);
    return pane;
}

// Reading the property makes a new dialog object each time, which is how a test gets two dialogs
// from one pane.
IDispatchPtr newDialog(IDispatch* pane, const wchar_t* property) { return IDispatchPtr(get(pane, property)); }

// Finds the wizard by its caption, optionally keeps a picture of it, runs the check, then
// presses the button (IDCANCEL: the wizard's cancel command).
class Driver {
public:
    template <class Check>
    Driver(std::string caption, int button, std::string picture, Check check)
        : m_thread([=, this] {
              // The thread works on copies of the caption, picture name and check. Variables the
              // check itself captures by reference must outlive the driver.
              HWND wizard = waitForWindow(caption.c_str());
              m_found = wizard != nullptr;
              if (!wizard)
                  return;
              if (!picture.empty())
                  m_picture = kvtest::takeScreenshot(wizard, "ui/" + picture);
              check(wizard);
              // IDCANCEL goes to the wizard as a bare command without a control, a different route
              // from clicking its Cancel button.
              if (button == IDCANCEL)
                  PostMessageA(wizard, WM_COMMAND, IDCANCEL, 0);
              else
                  click(wizard, button);
          })
    {
    }
    Driver(std::string caption, int button) : Driver(std::move(caption), button, "", [](HWND) {}) {}
    // A std::thread destroyed while still joinable ends the process, so leaving the scope waits
    // for the driver.
    ~Driver() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Joining first makes the result final and its read free of a race. Ask after GetUserResponse
    // has returned: the join blocks the calling thread, which is the one that runs the wizard.
    bool found()
    {
        join();
        return m_found;
    }
    std::string picture()
    {
        join();
        return m_picture;
    }

private:
    bool m_found = false;
    std::string m_picture;
    // Declared last, since members are initialised in this order: the thread writes the two above,
    // which must exist before it starts.
    std::thread m_thread;
};


TEST(MainPane, ShowsHidesAndTitlesTheOneWizard)
{
    ComApartment com;
    IDispatchPtr pane = newPane();
    // The caption set through one pane is read through the other, and Hide on the second hides
    // what the first showed: both work on a single wizard.
    IDispatchPtr other = newPane();
    put(pane, L"DlgCaption", text(L"MainPane"));
    EXPECT_EQ(getText(other, L"DlgCaption"), "MainPane");

    call(pane, L"Show");
    HWND wizard = FindWindowA(nullptr, "MainPane");
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(IsWindowVisible(wizard));
    EXPECT_FALSE(kvtest::takeScreenshot(wizard, "ui/MainPane").empty());
    EXPECT_EQ(windowText(GetDlgItem(wizard, kNext)), "&Next -->");
    EXPECT_EQ(windowText(GetDlgItem(wizard, kBack)), "<-- &Back");
    call(other, L"Hide");
    EXPECT_FALSE(IsWindowVisible(wizard));
}

TEST(StaticDlg, AnswersTheButtonAndKeepsItsPage)
{
    ComApartment com;
    IDispatchPtr dialog = newDialog(newPane(), L"NewStaticDlg");
    put(dialog, L"DlgCaption", text(L"StaticDlg"));
    put(dialog, L"StaticText", text(L"Press a button: Back, Next or Cancel."));
    // -1 means no button has been pressed yet.
    EXPECT_EQ(getLong(dialog, L"LastButtonInput"), -1);

    struct Case {
        int button;
        long answer;
    } cases[] = {{kBack, 0}, {kNext, 1}, {kCancel, 2}, {IDCANCEL, 2}};
    // Back answers 0, Next 1 and Cancel 2; the cancel command gives the same 2 as the button. One
    // dialog object serves the four rounds.
    bool first = true;
    for (const Case& c : cases)
    {
        // The driver has to be started first, because GetUserResponse keeps this thread until a
        // button is pressed.
        Driver driver("StaticDlg", c.button, first ? "StaticDlg" : "",
                      [](HWND wizard) { EXPECT_EQ(windowText(GetDlgItem(wizard, kNext)), "&Next"); });
        EXPECT_EQ(getLong(dialog, L"GetUserResponse"), c.answer) << c.button;
        EXPECT_TRUE(driver.found());
        EXPECT_EQ(getLong(dialog, L"LastButtonInput"), c.answer);
        HWND wizard = FindWindowA(nullptr, "StaticDlg");
        EXPECT_TRUE(wizard && IsWindowVisible(wizard)) << "the wizard stays after the answer";
        first = false;
    }
}

TEST(StaticDlg, ButtonPropertiesAtOnceAndAtTheNextBuild)
{
    ComApartment com;
    IDispatchPtr pane = newPane();
    IDispatchPtr first = newDialog(pane, L"NewStaticDlg");
    IDispatchPtr second = newDialog(pane, L"NewStaticDlg");
    put(first, L"DlgCaption", text(L"First"));
    put(second, L"DlgCaption", text(L"Second"));
    call(first, L"Show");
    HWND wizard = FindWindowA(nullptr, "First");
    ASSERT_NE(wizard, nullptr);
    // The buttons belong to the wizard and not to a page, so these handles stay good while the two
    // dialogs take turns below.
    HWND cancel = GetDlgItem(wizard, kCancel);
    HWND back = GetDlgItem(wizard, kBack);

    // The current page: at once.
    call(first, L"SetButtonProperties", {number(2), text(L"Stop"), number(0)});
    // Button numbers match the answers, so 2 is Cancel; the last argument is the enabled state.
    // The change shows without another Show because this dialog's page is the current one.
    EXPECT_EQ(windowText(cancel), "Stop");
    EXPECT_FALSE(IsWindowEnabled(cancel));
    // A null caption (only a C++ caller has one) changes only the state.
    IStaticDlg* typed = nullptr;
    ASSERT_EQ(first->QueryInterface(__uuidof(IStaticDlg), reinterpret_cast<void**>(&typed)), S_OK);
    EXPECT_EQ(typed->SetButtonProperties(2, nullptr, 1), S_OK);
    // A raw interface pointer, so the reference from QueryInterface is released by hand.
    typed->Release();
    EXPECT_EQ(windowText(cancel), "Stop");
    EXPECT_TRUE(IsWindowEnabled(cancel));

    // A page not current: stored, shown at its next build.
    call(second, L"SetButtonProperties", {number(0), text(L"Earlier"), number(0)});
    // Still the first dialog's text, since its page is the one shown.
    EXPECT_EQ(windowText(back), "&Back");
    call(second, L"Show");
    EXPECT_EQ(windowText(wizard), "Second");
    EXPECT_EQ(windowText(back), "Earlier");
    EXPECT_FALSE(IsWindowEnabled(back));
    // "Stop" was stored for the first dialog alone, so the second brings back the default Cancel.
    EXPECT_EQ(windowText(cancel), "&Cancel");

    // The first rebuilds its page with its stored values.
    call(first, L"Show");
    EXPECT_EQ(windowText(wizard), "First");
    EXPECT_EQ(windowText(cancel), "Stop");
    EXPECT_EQ(windowText(back), "&Back");
    EXPECT_TRUE(IsWindowEnabled(back));
    call(pane, L"Hide");
}

TEST(ComboDlg, SortsItemsAndReadsTheChoiceBack)
{
    ComApartment com;
    IDispatchPtr dialog = newDialog(newPane(), L"NewComboDlg");
    put(dialog, L"DlgCaption", text(L"ComboDlg"));
    put(dialog, L"StaticText", text(L"Choose one of the items."));
    call(dialog, L"AddComboItem", {text(L"b")});
    call(dialog, L"AddComboItem", {text(L"a")});
    // Items are sorted, so after adding "b" and then "a" index 0 is "a", the text read back below.
    put(dialog, L"SelectionIndex", number(0));
    {
        Driver driver("ComboDlg", kNext, "ComboDlg", [](HWND) {});
        EXPECT_EQ(getLong(dialog, L"GetUserResponse"), 1);
    }
    EXPECT_EQ(getLong(dialog, L"SelectionIndex"), 0);
    EXPECT_EQ(getText(dialog, L"SelectionText"), "a");

    put(dialog, L"SelectionText", text(L"typed"));
    // Setting a text gives -2 until the page has run; the answer then turns it into the index of
    // the matching item, or -1 when there is none.
    EXPECT_EQ(getLong(dialog, L"SelectionIndex"), -2);
    {
        Driver driver("ComboDlg", kBack);
        EXPECT_EQ(getLong(dialog, L"GetUserResponse"), 0);
    }
    EXPECT_EQ(getLong(dialog, L"SelectionIndex"), -1) << "a text of its own selects no item";
    EXPECT_EQ(getText(dialog, L"SelectionText"), "typed");
}

TEST(ListDlg, SelectionOrNone)
{
    ComApartment com;
    IDispatchPtr pane = newPane();
    IDispatchPtr dialog = newDialog(pane, L"NewListDlg");
    put(dialog, L"DlgCaption", text(L"ListDlg"));
    put(dialog, L"StaticText", text(L"Pick an item."));
    call(dialog, L"AddListItem", {text(L"b")});
    call(dialog, L"AddListItem", {text(L"a")});
    {
        Driver driver("ListDlg", kNext, "ListDlg", [](HWND) {});
        EXPECT_EQ(getLong(dialog, L"GetUserResponse"), 1);
    }
    // Next is accepted without a selection: the index is -1 and the text empty.
    EXPECT_EQ(getLong(dialog, L"SelectionIndex"), -1);
    EXPECT_EQ(getText(dialog, L"SelectionText"), "");

    // An index of the item count or more selects the first item; another object's page in
    // between makes this one rebuild.
    call(newDialog(pane, L"NewStaticDlg"), L"Show");
    // Two items have the indexes 0 and 1, so 2 is the first value out of range. It takes effect
    // when the page is rebuilt and falls back to item 0, "a".
    put(dialog, L"SelectionIndex", number(2));
    {
        Driver driver("ListDlg", kNext);
        EXPECT_EQ(getLong(dialog, L"GetUserResponse"), 1);
    }
    EXPECT_EQ(getLong(dialog, L"SelectionIndex"), 0);
    EXPECT_EQ(getText(dialog, L"SelectionText"), "a");
}

// The page of the wizard that holds the control.
HWND pageWith(HWND wizard, int id)
{
    // GetDlgItem looks at direct children only, so the search goes through the children of control
    // 201 and asks each for the control. The result is null if no page has it.
    for (HWND child = GetWindow(GetDlgItem(wizard, 201), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, id))
            return child;
    return nullptr;
}

TEST(FileSelectDlg, BrowseCancelledKeepsTheField)
{
    ComApartment com;
    IDispatchPtr dialog = newDialog(newPane(), L"NewFileSelectDlg");
    put(dialog, L"DlgCaption", text(L"FileSelectDlg"));
    put(dialog, L"StaticText", text(L"Choose a file."));
    put(dialog, L"Filename", text(L"C:\\kept.txt"));
    // Written on the driver's thread, and declared outside the block so that it is read after the
    // driver has been joined.
    std::string browsePicture;
    {
        Driver driver("FileSelectDlg", kNext, "FileSelectDlg", [&](HWND wizard) {
            HWND page = pageWith(wizard, kBrowse);
            // A failed ASSERT leaves just this check; the driver still presses Next afterwards, so
            // GetUserResponse returns.
            ASSERT_NE(page, nullptr);
            DWORD process = GetCurrentProcessId();
            click(page, kBrowse);
            HWND open = nullptr;
            // Polls for at most 600 x 50 ms = 30 s.
            for (int i = 0; i < 600 && !open; ++i)
            {
                Sleep(50);
                HWND found = FindWindowA(nullptr, "Open");
                DWORD owner = 0;
                // Another program may have a window titled "Open", so the owning process must be
                // this one.
                if (found && IsWindowVisible(found) && GetWindowThreadProcessId(found, &owner) && owner == process)
                    open = found;
            }
            ASSERT_NE(open, nullptr) << "the open-file dialog";
            browsePicture = kvtest::takeScreenshot(open, "ui/FileSelectDlg-Browse");
            PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
            // Next is pressed as soon as the check returns, so the file dialog has to be gone by
            // then.
            for (int i = 0; i < 600 && IsWindow(open); ++i)
                Sleep(50);
        });
        EXPECT_EQ(getLong(dialog, L"GetUserResponse"), 1);
    }
    EXPECT_FALSE(browsePicture.empty());
    EXPECT_EQ(getText(dialog, L"Filename"), "C:\\kept.txt");
}

TEST(FileSelectDlg, BrowseTakesTheTrimmedChoice)
{
    ComApartment com;
    IDispatchPtr dialog = newDialog(newPane(), L"NewFileSelectDlg");
    put(dialog, L"DlgCaption", text(L"FileSelectChoice"));
    put(dialog, L"Filter", text(L"Ini files"));
    {
        Driver driver("FileSelectChoice", kNext, "", [&](HWND wizard) {
            // The wizard's modal loop on the test's thread opens the file dialog, which leaves the
            // driver free to look for it.
            click(pageWith(wizard, kBrowse), kBrowse);
            HWND open = nullptr;
            for (int i = 0; i < 600 && !open; ++i)
            {
                Sleep(50);
                HWND found = FindWindowA(nullptr, "Open");
                if (found && IsWindowVisible(found))
                    open = found;
            }
            ASSERT_NE(open, nullptr);
            // Sets the file name field of the common dialog. It is sent, not posted, so the text
            // is in place before OK arrives; its two trailing spaces must be missing from the
            // result.
            SendMessageA(open, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>("C:\\windows\\win.ini  "));
            PostMessageA(open, WM_COMMAND, IDOK, 0);
            for (int i = 0; i < 600 && IsWindow(open); ++i)
                Sleep(50);
        });
        EXPECT_EQ(getLong(dialog, L"GetUserResponse"), 1);
    }
    EXPECT_EQ(getText(dialog, L"Filename"), "C:\\windows\\win.ini");
}

TEST(ProgressDlg, ClampsAndReportsCancelOnce)
{
    ComApartment com;
    IDispatchPtr dialog = newDialog(newPane(), L"NewProgressDlg");
    put(dialog, L"DlgCaption", text(L"ProgressDlg"));
    put(dialog, L"StaticText", text(L"Working..."));
    // Values are held within 0 to 100 when set: 150 reads back as 100 and -5 as 0.
    put(dialog, L"CurrentProgress", number(150));
    EXPECT_EQ(getLong(dialog, L"CurrentProgress"), 100);
    put(dialog, L"CurrentProgress", number(-5));
    EXPECT_EQ(getLong(dialog, L"CurrentProgress"), 0);
    put(dialog, L"CurrentProgress", number(40));
    // This dialog's GetUserResponse does not wait for a button; -1 says there is no answer so far.
    EXPECT_EQ(getLong(dialog, L"GetUserResponse"), -1);
    call(dialog, L"Show");

    // Next is disabled on this page, so Cancel is the button the driver presses.
    Driver driver("ProgressDlg", kCancel, "ProgressDlg", [](HWND wizard) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(wizard, kNext)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(wizard, kCancel)));
    });
    long answer = -1;
    for (int i = 0; i < 600 && answer == -1; ++i)
    {
        MSG msg;
        // No modal call pumps messages here, so the test has to do it; otherwise the posted click
        // would stay in this thread's queue and the answer at -1.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        answer = getLong(dialog, L"GetUserResponse");
        if (answer == -1)
            Sleep(50);
    }
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(getLong(dialog, L"LastButtonInput"), 2);
    // The cancel is handed out once, then GetUserResponse is back to -1, while LastButtonInput
    // keeps the 2.
    EXPECT_EQ(getLong(dialog, L"GetUserResponse"), -1);
    call(dialog, L"Hide");
}

TEST(StaticDlg, NoBitmapFileShowsTheBuiltInPicture)
{
    ComApartment com;
    IDispatchPtr pane = newPane();
    IDispatchPtr dialog = newDialog(pane, L"NewStaticDlg");
    put(dialog, L"DlgCaption", text(L"Picture"));
    call(dialog, L"Show");
    HWND wizard = FindWindowA(nullptr, "Picture");
    ASSERT_NE(wizard, nullptr);
    // An existing file that is not a bitmap. The property keeps the path as given, and the picture
    // control must still hold an image.
    put(dialog, L"BMPFilename", text(L"C:\\windows\\win.ini"));
    EXPECT_EQ(getText(dialog, L"BMPFilename"), "C:\\windows\\win.ini");
    EXPECT_NE(SendDlgItemMessageA(wizard, 220, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // A dialog of another kind reports the same window handle, as the dialogs share the wizard.
    EXPECT_EQ(getLong(dialog, L"GetWindowHandler"), getLong(newDialog(pane, L"NewListDlg"), L"GetWindowHandler"));
    call(dialog, L"Hide");
}

} // namespace

namespace {

TEST(Library, CanUnloadOnlyWithoutObjects)
{
    ComApartment com;
    IDispatchPtr pane = newPane();
    // This adds no reference to the module, so it relies on the pane above having loaded the
    // library.
    HMODULE library = GetModuleHandleA("CKavrelUI.dll");
    ASSERT_NE(library, nullptr);
    auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    // Releases the one reference to the pane. S_OK also needs the objects of earlier tests in this
    // process to be gone, so one leaked there would show up here.
    pane = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
}

} // namespace
