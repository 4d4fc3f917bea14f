// Dialogs under Xvfb: modal dialogs closed by posted commands (also on an MTA worker without a
// parent or CWinThread), data exchange with its notification lock-out and its range message
// (read from the box by a second thread), modeless dialogs without parent and in a frame control.
#include "sample/SampleDialogs.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Waits up to 20 s for a top-level window of this process that the predicate accepts.
HWND waitForWindow(const std::function<bool(HWND)>& accept)
{
    // EnumWindows takes a plain function pointer, so its lambda cannot capture. The predicate and
    // the result travel through the LPARAM in this struct.
    struct Search
    {
        const std::function<bool(HWND)>* accept;
        HWND found;
    };
    for (int i = 0; i < 400; ++i)
    {
        Search search{&accept, nullptr};
        EnumWindows(
            [](HWND hWnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD process = 0;
                GetWindowThreadProcessId(hWnd, &process);
                // The process check comes first, so the predicate sees only visible windows of
                // this test program, even if another one has a window with the same title.
                if (process != GetCurrentProcessId() || !IsWindowVisible(hWnd) || !(*s->accept)(hWnd))
                    return TRUE;
                s->found = hWnd;
                // FALSE stops the enumeration at the first match. EnumWindows then returns FALSE
                // as well, which is why the caller looks at found and not at the return value.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(50);
    }
    return nullptr;
}

std::string windowText(HWND hWnd)
{
    // Titles longer than 255 characters are cut. A failed call leaves the zeroed buffer, which
    // gives an empty string.
    char text[256] = {};
    GetWindowTextA(hWnd, text, sizeof text);
    return text;
}

HWND waitForTitled(const std::string& title)
{
    return waitForWindow([&](HWND hWnd) { return windowText(hWnd) == title; });
}

// The text of the static control in a message box.
std::string boxMessage(HWND box)
{
    std::string message;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM param) -> BOOL {
            char className[16] = {};
            GetClassNameA(child, className, sizeof className);
            // A static without text, such as one that holds an icon, is skipped. If several have
            // text, the last one enumerated wins.
            if (lstrcmpiA(className, "Static") == 0 && GetWindowTextLengthA(child) > 0)
                *reinterpret_cast<std::string*>(param) = windowText(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&message));
    return message;
}

TEST(MfcDialog, DoModalClosedByPostedOkReturnsTheExchangedValues)
{
    sample::SettingsDialog dialog;
    dialog.name = "board 1";
    dialog.protocol = "SERIAL1";
    std::string shownName, screenshot;
    // DoModal blocks this thread until the dialog ends, so a second thread has to play the user.
    std::thread driver([&] {
        HWND hWnd = waitForTitled("Sample settings");
        if (!hWnd)
            return;
        // Read before anything is typed, this shows that the members were written to the controls
        // when the dialog opened.
        shownName = windowText(GetDlgItem(hWnd, IDC_SAMPLE_NAME));
        SetDlgItemTextA(hWnd, IDC_SAMPLE_NAME, "board 2");
        // The spaces around the number test that the exchange ignores them: " 4500 " arrives as
        // 4500.
        SetDlgItemTextA(hWnd, IDC_SAMPLE_DELAY, " 4500 ");
        SendDlgItemMessageA(hWnd, IDC_SAMPLE_PRINT, BM_SETCHECK, BST_CHECKED, 0);
        screenshot = kvtest::takeScreenshot(hWnd, "mfc_dialog");
        // Posted, not sent, so the command comes in through the modal loop and the driver does not
        // wait for the dialog to close.
        PostMessageA(hWnd, WM_COMMAND, IDOK, 0);
    });
    INT_PTR result = dialog.DoModal();
    // The driver writes shownName and screenshot; they may be read only after the join.
    driver.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shownName, "board 1");
    EXPECT_STREQ(dialog.name, "board 2");
    EXPECT_EQ(dialog.shortDelay, 4500);
    EXPECT_EQ(dialog.print, BST_CHECKED);
    EXPECT_STREQ(dialog.protocol, "SERIAL1");
    EXPECT_EQ(dialog.m_hWnd, nullptr);  // destroyed after the loop
    EXPECT_FALSE(screenshot.empty());
}

TEST(MfcDialog, DoModalWithAParentDisablesItUntilTheEnd)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    sample::SettingsDialog dialog(&owner);
    // Starts with the value the test must not find, so a driver that never saw the dialog cannot
    // make the check pass.
    BOOL ownerEnabledWhileModal = TRUE;
    HWND dialogOwner = nullptr;
    std::thread driver([&] {
        HWND hWnd = waitForTitled("Sample settings");
        if (!hWnd)
            return;
        ownerEnabledWhileModal = IsWindowEnabled(owner.m_hWnd);
        dialogOwner = GetWindow(hWnd, GW_OWNER);
        PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    driver.join();
    EXPECT_FALSE(ownerEnabledWhileModal);
    EXPECT_EQ(dialogOwner, owner.m_hWnd);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

TEST(MfcDialog, DoModalRunsOnAnMtaWorkerWithoutParentOrThreadObject)
{
    INT_PTR result = 0;
    bool hadThreadObject = true;
    CString name;
    std::thread worker([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // MFC has no thread object for a thread started by std::thread, so DoModal has to run its
        // loop without one.
        hadThreadObject = AfxGetThread() != nullptr;
        sample::SettingsDialog dialog;
        dialog.name = "worker";
        result = dialog.DoModal();
        // The dialog is local to the worker, so its value is copied out before it goes away.
        name = dialog.name;
        CoUninitialize();
    });
    // The roles are swapped here: the dialog blocks the worker, and the test thread finds and
    // closes it.
    HWND hWnd = waitForTitled("Sample settings");
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(GetWindow(hWnd, GW_OWNER), nullptr);
    PostMessageA(hWnd, WM_COMMAND, IDOK, 0);
    worker.join();
    EXPECT_FALSE(hadThreadObject);
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(name, "worker");
}

TEST(MfcDialog, EndDialogInOnInitDialogReturnsWithoutALoop)
{
    class Ending : public sample::SettingsDialog
    {
    public:
        BOOL OnInitDialog() override
        {
            sample::SettingsDialog::OnInitDialog();
            // The dialog is ended before its modal loop starts, and DoModal must still return the
            // 7 given here.
            EndDialog(7);
            return TRUE;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), 7);
    CDialog missing(9999);
    EXPECT_EQ(missing.DoModal(), -1);  // no such template
}

TEST(MfcDialog, AnExceptionFromOnInitDialogReachesTheCallerAndFreesTheOwner)
{
    class Throwing : public sample::SettingsDialog
    {
    public:
        using sample::SettingsDialog::SettingsDialog;
        // The exception leaves in the middle of creation, after the owner was passed in. The test
        // expects DoModal to destroy the window and enable the owner before the exception reaches
        // the caller.
        BOOL OnInitDialog() override { throw std::runtime_error("no board"); }
    };
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    Throwing dialog(&owner);
    EXPECT_THROW(dialog.DoModal(), std::runtime_error);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

// A modeless dialog has no loop that destroys it at the end, so the fixture does so, while the
// dialog object is still alive.
class ModelessSettings : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dialog.Create(IDD_SAMPLE_SETTINGS)); }
    void TearDown() override { dialog.DestroyWindow(); }

    sample::SettingsDialog dialog;
};

TEST_F(ModelessSettings, WithoutParentHiddenThenShownAndHidden)
{
    EXPECT_EQ(dialog.GetParent(), nullptr);
    EXPECT_FALSE(dialog.IsWindowVisible());  // the template is not WS_VISIBLE
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
    EXPECT_EQ(dialog.nameEdit.GetParent(), &dialog);  // DDX_Control in OnInitDialog subclassed it
    // The handle must lead back to the member nameEdit itself, not to a temporary wrapper, or the
    // handlers of its class would not be reached.
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.GetDlgItem(IDC_SAMPLE_NAME)->m_hWnd), &dialog.nameEdit);
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.ShowWindow(SW_HIDE);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(ModelessSettings, WritingTheControlsFiresNoChangeHandler)
{
    dialog.name = "written by UpdateData";
    // FALSE copies members to controls. Setting the edit's text would normally cause a change
    // notification, which is held back during the exchange, so the counter stays at 0.
    EXPECT_TRUE(dialog.UpdateData(FALSE));
    CString text;
    dialog.nameEdit.GetWindowText(text);
    EXPECT_STREQ(text, "written by UpdateData");
    EXPECT_EQ(dialog.nameChanges, 0);
    dialog.nameEdit.SetWindowText("typed");  // outside UpdateData the handler runs
    EXPECT_EQ(dialog.nameChanges, 1);
}

TEST_F(ModelessSettings, ComboAndListForms)
{
    struct Case
    {
        const char* value;
        bool exact;
        int selection;  // in the list: DDC2Bi3, DDC2Bi2, SERIAL1, ETHERNET1
        const char* read;
    };
    const Case cases[] = {
        {"SERIAL1", false, 2, "SERIAL1"},
        {"ETH", false, 3, "ETHERNET1"},   // the first entry that starts with it
        {"ETH", true, -1, ""},            // the exact form: none, and the list has no edit
        {"ddc2bi3", true, 0, "DDC2Bi3"},  // case does not matter
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Each case writes with one exchange object and reads back with another, since the
        // direction is fixed on construction: FALSE for member to control, TRUE for control to
        // member.
        CDataExchange write(&dialog, FALSE);
        CString value(c.value);
        if (c.exact)
            DDX_CBStringExact(&write, IDC_SAMPLE_PROTOCOL, value);
        else
            DDX_CBString(&write, IDC_SAMPLE_PROTOCOL, value);
        CDataExchange read(&dialog, TRUE);
        // -1 is a valid answer, "nothing selected", so the start value is -2 to show that the
        // index was really written.
        int index = -2;
        DDX_CBIndex(&read, IDC_SAMPLE_PROTOCOL, index);
        EXPECT_EQ(index, c.selection);
        // The old text must be replaced even when nothing is selected; for the exact "ETH" it
        // becomes empty.
        CString text("left over");
        DDX_CBString(&read, IDC_SAMPLE_PROTOCOL, text);
        EXPECT_STREQ(text, c.read);
    }
    CDataExchange read(&dialog, TRUE);
    CString missing;
    bool thrown = false;
    try
    {
        DDX_Text(&read, 999, missing);  // no such control
    }
    catch (CNotSupportedException* e)
    {
        thrown = true;
        // MFC throws its exceptions as pointers, and the handler that keeps one must free it with
        // Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(ModelessSettings, RangeCheckShowsTheRangeMessageAndKeepsTheValue)
{
    // The number reaches the member before the range check refuses it (the check reads the
    // member); a text that is no number leaves the member as it was.
    struct Case
    {
        const char* typed;
        BOOL accepted;
        int value;
        const char* message;
    };
    // The cases share one dialog and depend on their order: "12a" and "99999999999" expect -1
    // because the "-1" case left it there. The last of them is too large for an int and is refused
    // as no integer, not as out of range.
    const Case cases[] = {
        {"120001", FALSE, 120001, "Please enter an integer between 0 and 120000."},
        {"-1", FALSE, -1, "Please enter an integer between 0 and 120000."},
        {"12a", FALSE, -1, "Please enter an integer."},
        {"99999999999", FALSE, -1, "Please enter an integer."},
        {"120000", TRUE, 120000, nullptr},
        {"0", TRUE, 0, nullptr},
    };
    dialog.ShowWindow(SW_SHOW);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        dialog.SetDlgItemText(IDC_SAMPLE_DELAY, c.typed);
        std::string message;
        std::thread reader;
        // UpdateData blocks while the message box is open, so a reader thread must close it.
        // Accepted values open no box, and no thread is started for them.
        if (c.message)
            reader = std::thread([&] {
                HWND box = waitForTitled(AfxGetAppName());
                if (!box)
                    return;
                // The text has to be read before the posted OK, which destroys the box.
                message = boxMessage(box);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            });
        BOOL accepted = dialog.UpdateData(TRUE);
        if (reader.joinable())
            reader.join();
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(dialog.shortDelay, c.value);
        if (c.message)
        {
            EXPECT_EQ(message, c.message);
            // After a refusal the focus must be on the control at fault, so that the user can
            // correct it.
            EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_SAMPLE_DELAY)->m_hWnd);
        }
    }
}

TEST(MfcDialog, ModelessChildOfAFrameControl)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CStatic frame;
    ASSERT_TRUE(frame.Create("", WS_VISIBLE | SS_ETCHEDFRAME, CRect(10, 10, 250, 150), &host, 201));
    CDialog page;
    ASSERT_TRUE(page.Create(IDD_SAMPLE_CHILD, &frame));
    EXPECT_EQ(page.GetParent(), &frame);
    // The id is given after creation; the lookup through the frame then has to return the page
    // object itself.
    page.SetDlgCtrlID(205);
    EXPECT_EQ(page.GetDlgCtrlID(), 205);
    EXPECT_EQ(frame.GetDlgItem(205), &page);
    CString text;
    page.GetDlgItemText(IDC_SAMPLE_CHILD_TEXT, text);
    EXPECT_STREQ(text, "Page in a frame");
    // The object still has its window, so a second Create must fail and leave the first window
    // alone.
    EXPECT_FALSE(page.Create(IDD_SAMPLE_CHILD, &frame));  // one window per object
    page.DestroyWindow();
    // Destroying the host also destroys the frame control, which is its child window.
    host.DestroyWindow();
}

} // namespace
