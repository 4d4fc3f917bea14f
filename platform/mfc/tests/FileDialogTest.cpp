// The system's open dialog under Xvfb, driven by messages from a second thread: the chosen
// path, a multiple selection, the notifications reaching the object, the disabled owner, and
// what Wine does with a structure size it does not know.
#include "sample/SampleDialogIds.h"

#include <afxdlgs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The driver threads find the dialog by this title, so each dialog they drive must set it as its
// lpstrTitle.
const char* const kTitle = "Choose a board file";

// Polls for up to 400 * 50 ms = 20 seconds and gives null after that. Visibility is checked too,
// because the window exists before it is shown.
HWND waitForDialog()
{
    for (int i = 0; i < 400; ++i)
    {
        HWND hWnd = FindWindowA("#32770", kTitle);
        if (hWnd && IsWindowVisible(hWnd))
            return hWnd;
        Sleep(50);
    }
    return nullptr;
}

// A folder with two files, removed at the end.
class BoardFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id keeps test runs going on at the same time out of each other's folder.
        folder = std::string(temp) + "mfc_file_dialog_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        for (const char* name : {"a.hex", "b.hex"})
        {
            // Empty files are enough, since the dialog only needs them to exist. The handle is
            // closed at once so that the file can be deleted later.
            HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            CloseHandle(file);
        }
    }
    void TearDown() override
    {
        DeleteFileA((folder + "\\a.hex").c_str());
        DeleteFileA((folder + "\\b.hex").c_str());
        // RemoveDirectory takes only an empty folder, so the files have to go first.
        RemoveDirectoryA(folder.c_str());
    }

    std::string folder;
};

class CountingFileDialog : public CFileDialog
{
public:
    using CFileDialog::CFileDialog;
    // Atomic because the driver thread polls it while the dialog's thread counts. The other two
    // members are not used by the driver.
    std::atomic<int> initDone{0};
    int fileOks = 0;
    bool refuseOnce = false;

protected:
    void OnInitDone() override { ++initDone; }
    BOOL OnFileNameOK() override
    {
        ++fileOks;
        // A nonzero answer keeps the dialog open. The exchange returns the flag and clears it, so
        // the first OK is refused and the next one accepted.
        return std::exchange(refuseOnce, false);
    }
};

// Types the name into the dialog's file name box and presses OK.
void chooseFile(HWND dialog, const char* name)
{
    // Depending on the dialog's style the name box is cmb13 or edt1, so both are set. The texts
    // are sent, not posted: the pointer stays valid for the call, and the name is in place before
    // OK is handled.
    SendMessageA(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(name));
    SendMessageA(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(name));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(BoardFolder, PostedMessagesChooseAFileAndTheOwnerIsDisabledMeanwhile)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    CountingFileDialog dialog(TRUE, "hex", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                              "Hex files (*.hex)|*.hex|All files (*.*)|*.*||", &owner);
    EXPECT_EQ(dialog.m_ofn.lStructSize, sizeof(OPENFILENAMEA));
    // The filter contains NULs, so the length is given explicitly: 18 + 6 + 16 = 40 bytes cover
    // the first label, its pattern and the second label, each with its terminator.
    EXPECT_EQ(std::string(dialog.m_ofn.lpstrFilter, 40),
              std::string("Hex files (*.hex)\0*.hex\0All files (*.*)\0*.*\0\0", 40));
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = kTitle;
    // Filter indexes start at 1, so this is "All files".
    dialog.m_ofn.nFilterIndex = 2;
    dialog.refuseOnce = true;
    BOOL ownerEnabled = TRUE;
    // DoModal blocks this thread in its own message loop, so the input has to come from another
    // one. What the driver writes is read only after the join.
    std::thread driver([&] {
        HWND hWnd = waitForDialog();
        if (!hWnd)
            return;
        ownerEnabled = IsWindowEnabled(owner.m_hWnd);
        // Waits up to 10 more seconds for the dialog to finish its set-up, since a visible window
        // may not be ready for input yet.
        for (int i = 0; i < 200 && dialog.initDone == 0; ++i)
            Sleep(50);
        chooseFile(hWnd, "a.hex");  // refused once by OnFileNameOK
        // Leaves time for the first OK to be refused before the name is entered again.
        Sleep(500);
        chooseFile(hWnd, "a.hex");
    });
    INT_PTR result = dialog.DoModal();
    driver.join();
    ASSERT_EQ(result, IDOK) << "error " << CommDlgExtendedError();
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dialog.initDone, 1);
    EXPECT_EQ(dialog.fileOks, 2);
    EXPECT_STREQ(dialog.GetPathName(), (folder + "\\a.hex").c_str());
    EXPECT_STREQ(dialog.GetFileName(), "a.hex");
    EXPECT_STREQ(dialog.GetFileExt(), "hex");
    EXPECT_STREQ(dialog.GetFileTitle(), "a");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    owner.DestroyWindow();
}

TEST_F(BoardFolder, MultipleSelectionGivesEachPath)
{
    // The caller's buffer replaces the dialog's own to make room for many names. It starts zeroed,
    // so no file is proposed, and it has to outlive the path loop, which reads the selection from
    // it.
    std::vector<char> buffer(4096, '\0');
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, "Hex files|*.hex||");
    dialog.m_ofn.lpstrFile = buffer.data();
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = kTitle;
    std::thread driver([&] {
        if (HWND hWnd = waitForDialog())
        {
            // A plain CFileDialog has no counter to poll, so a fixed pause stands in for the wait.
            Sleep(500);
            chooseFile(hWnd, "\"a.hex\" \"b.hex\"");
        }
    });
    INT_PTR result = dialog.DoModal();
    driver.join();
    ASSERT_EQ(result, IDOK) << "error " << CommDlgExtendedError();
    std::vector<std::string> paths;
    // The limit of five ends the loop even if the position never becomes null.
    for (POSITION pos = dialog.GetStartPosition(); pos && paths.size() < 5;)
        paths.push_back(static_cast<LPCSTR>(dialog.GetNextPathName(pos)));
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "\\a.hex", folder + "\\b.hex"}));
}

// What the caller's own hook saw.
struct HookRecord
{
    LPARAM custData = 0;
    std::atomic<int> initDone{0};
    HWND child = nullptr;
} g_hook;

// A hook is a plain function with no object behind it, so it records into a global. Returning 0
// leaves each message to the default handling.
UINT_PTR CALLBACK callerHook(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        g_hook.custData = reinterpret_cast<const OPENFILENAMEA*>(lParam)->lCustData;
    else if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE)
    {
        // With a template the hook gets the child dialog made from it, not the system dialog,
        // which is its parent. The counter goes up last, so a driver that sees it nonzero also
        // finds the child stored and the list filled.
        g_hook.child = hWnd;
        SendDlgItemMessageA(hWnd, IDC_SAMPLE_OPEN_AS_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Register sheet"));
        ++g_hook.initDone;
    }
    return 0;
}

class ChildRecordingDialog : public CFileDialog
{
public:
    using CFileDialog::CFileDialog;
    HWND childAtInit = nullptr;
    HWND systemDialogAtInit = nullptr;

protected:
    void OnInitDone() override
    {
        childAtInit = m_hWnd;
        systemDialogAtInit = ::GetParent(m_hWnd);
    }
};

TEST(MfcFileDialog, CallersHookAndChildTemplateFromTheResourceChain)
{
    ChildRecordingDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "All files (*.*)|*.*||");
    dialog.m_ofn.lpstrTitle = kTitle;
    // The flags are added to those the constructor set, which an assignment would drop.
    dialog.m_ofn.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    dialog.m_ofn.lpfnHook = callerHook;
    dialog.m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_SAMPLE_OPEN_AS);
    dialog.m_ofn.lCustData = 0x1234;
    HWND systemDialog = nullptr;
    std::string label, entry;
    std::thread driver([&] {
        systemDialog = waitForDialog();
        for (int i = 0; i < 200 && g_hook.initDone == 0; ++i)
            Sleep(50);
        if (!systemDialog)
            return;
        // Without a child the dialog is still cancelled, so DoModal returns and the checks fail
        // instead of the test hanging.
        if (!g_hook.child)
        {
            PostMessageA(systemDialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        char text[64] = {};
        GetDlgItemTextA(g_hook.child, IDC_SAMPLE_OPEN_AS_LABEL, text, sizeof text);
        label = text;
        SendDlgItemMessageA(g_hook.child, IDC_SAMPLE_OPEN_AS_LIST, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        entry = text;
        PostMessageA(systemDialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    driver.join();
    EXPECT_EQ(g_hook.custData, 0x1234);
    EXPECT_EQ(g_hook.initDone, 1);
    EXPECT_EQ(label, "Open As:");
    EXPECT_EQ(entry, "Register sheet");
    EXPECT_EQ(dialog.childAtInit, g_hook.child);  // the object is the child dialog
    EXPECT_EQ(dialog.systemDialogAtInit, systemDialog);
    EXPECT_EQ(dialog.m_ofn.lpfnHook, &callerHook);  // given back for the next run
}

TEST(MfcFileDialog, CancelAndAnUnknownStructureSize)
{
    CFileDialog dialog(FALSE, "txt", "report.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Text (*.txt)|*.txt||");
    dialog.m_ofn.lpstrTitle = kTitle;
    std::thread driver([&] {
        if (HWND hWnd = waitForDialog())
            PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    driver.join();
    // Cancelling leaves the proposed name in place.
    EXPECT_STREQ(dialog.GetPathName(), "report.txt");

    // A 100-byte structure (a size of neither the old nor the current layout): refused at once.
    CFileDialog odd(TRUE);
    odd.m_ofn.lStructSize = 100;
    // No driver is needed, as no window opens. The result looks like a user's cancel, and only the
    // extended error tells them apart. It has to be read before another common dialog call
    // replaces it.
    EXPECT_EQ(odd.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

} // namespace
