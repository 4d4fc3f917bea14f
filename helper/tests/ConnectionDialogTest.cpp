// The connection settings dialog under Xvfb, opened by ProjectSettings' EditConnection and
// EditConnection2 and driven from a second thread by sent and posted messages; a screenshot of
// it is kept under build/artifacts.
#include "ConnectionFilters.h"
#include "ConnectionTestSupport.h"
#include "DialogAnswerer.h"
#include "HelperResources.h"
#include "Screenshot.h"

#include <atlcom.h>

#include <commctrl.h>

#include <chrono>
#include <fstream>

// Declares IProjectSettings2Ptr, the reference-counting pointer the fixture keeps its settings
// object in.
_COM_SMARTPTR_TYPEDEF(IProjectSettings2, IID_IProjectSettings2);

namespace {

using namespace connectiontest;

// The cast is needed because the literal exceeds the signed range of HRESULT. The top bit is set,
// so FAILED() is true for it too, and a real error has to be told apart by comparing with this
// value.
constexpr HRESULT kCanceled = static_cast<HRESULT>(0x8004120A);

// Texts beyond 1023 characters are cut, and a window without text gives "". For a window of
// another thread the call waits until that thread handles the message, so the thread must be
// pumping messages.
std::wstring windowText(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

// A visible top-level window of this process with the caption, waited for up to 20 s.
HWND waitForWindow(const wchar_t* caption)
{
    // A steady clock keeps the limit at 20 seconds even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // "#32770" is the window class of standard dialogs and message boxes. The visibility test
        // matters because a dialog can already be found before it is shown.
        HWND found = FindWindowW(L"#32770", caption);
        if (found && IsWindowVisible(found))
            return found;
        Sleep(50);
    }
    // Null means that time ran out; callers assert on it before they send anything to the window.
    return nullptr;
}

// A hidden window counts as gone, since a dialog may be hidden before it is destroyed. The result
// is false only if the window is still visible after 20 seconds.
bool waitUntilGone(HWND window)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (IsWindow(window) && IsWindowVisible(window) && std::chrono::steady_clock::now() < deadline)
        Sleep(50);
    return !IsWindow(window) || !IsWindowVisible(window);
}

// The text of a message box's message (its static control with the longest text).
std::wstring messageOf(HWND box)
{
    std::wstring message;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        const std::wstring text = windowText(child);
        // The strict comparison ignores statics without text, such as an icon, and keeps the first
        // of two equally long ones. Without any text the result is "".
        if (std::wstring(className) == L"Static" && text.size() > message.size())
            message = text;
    }
    return message;
}

// The connection dialog's controls, read and changed from the answering thread.
struct Controls {
    // Not owned: the dialog runs on the thread that called EditConnection, and each SendMessageW
    // below blocks until that thread has answered.
    HWND dialog;

    HWND item(int id) const { return GetDlgItem(dialog, id); }
    std::wstring text(int id) const { return windowText(item(id)); }
    std::wstring comboText(int id) const
    {
        const LRESULT index = SendMessageW(item(id), CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is chosen. The returned word keeps that case apart
        // from an item with an empty text.
        if (index < 0)
            return L"(none)";
        wchar_t text[512] = {};
        SendMessageW(item(id), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::vector<std::wstring> comboItems(int id) const
    {
        std::vector<std::wstring> items;
        const LRESULT count = SendMessageW(item(id), CB_GETCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index) {
            wchar_t text[512] = {};
            // CB_GETLBTEXT is not told the size of the buffer, so the items must stay below 512
            // characters.
            SendMessageW(item(id), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    // The item with that text chosen as the user would: the selection, then its notification.
    void choose(int id, const std::wstring& itemText, bool post = false) const
    {
        // Starting at -1 searches the list from its first item. The whole text has to match,
        // though not its letter case.
        const LRESULT index = SendMessageW(item(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(itemText.c_str()));
        EXPECT_GE(index, 0) << narrow(itemText);
        // Setting the selection by message does not raise CBN_SELCHANGE, so the dialog would not
        // notice the change without the command that follows.
        SendMessageW(item(id), CB_SETCURSEL, index, 0);
        const WPARAM command = MAKEWPARAM(id, CBN_SELCHANGE);
        // Posting is needed when the handler opens a modal box: a sent message would not return
        // until the box closes, and this thread is the one that has to close it.
        if (post)
            PostMessageW(dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(item(id)));
        else
            SendMessageW(dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(item(id)));
    }
    // Reads the list's own style bit. IsWindowVisible would also depend on whether the dialog
    // around it is shown.
    bool listShown() const { return (GetWindowLongPtrW(item(IDC_PROPERTY_LIST), GWL_STYLE) & WS_VISIBLE) != 0; }
    int rows() const { return ListView_GetItemCount(item(IDC_PROPERTY_LIST)); }
    std::wstring cell(int row, int column) const
    {
        wchar_t text[512] = {};
        ListView_GetItemText(item(IDC_PROPERTY_LIST), row, column, text, 512);
        return text;
    }
    // The outer height with caption and borders, useful only for comparing two states of the same
    // dialog.
    int height() const
    {
        RECT place{};
        GetWindowRect(dialog, &place);
        return place.bottom - place.top;
    }
    // A click on the row's value, new text typed into the editor, Enter.
    void editValue(int row, const std::wstring& value) const
    {
        // The click is a hand-made copy of the notification the list would send to its parent, so
        // no mouse input or screen position is involved.
        NMITEMACTIVATE click{};
        click.hdr = {item(IDC_PROPERTY_LIST), IDC_PROPERTY_LIST, static_cast<UINT>(NM_CLICK)};
        click.iItem = row;
        click.iSubItem = 1;
        SendMessageW(dialog, WM_NOTIFY, IDC_PROPERTY_LIST, reinterpret_cast<LPARAM>(&click));
        // The edit control exists only while a label is being edited, so a null handle means that
        // the click did not start an edit.
        const HWND editor = ListView_GetEditControl(item(IDC_PROPERTY_LIST));
        ASSERT_TRUE(editor);
        // The range 0 to -1 selects the whole old text, so the first typed character replaces it.
        SendMessageW(editor, EM_SETSEL, 0, -1);
        for (wchar_t c : value)
            SendMessageW(editor, WM_CHAR, c, 0);
        SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
    }
};

// A caller's filter that offers no chip of the database.
class ATL_NO_VTABLE NoDatabaseChips : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                      public IKV_DatabaseComponentFilter {
public:
    BEGIN_COM_MAP(NoDatabaseChips)
        COM_INTERFACE_ENTRY(IKV_DatabaseComponentFilter)
    END_COM_MAP()

    STDMETHODIMP Accept(IKV_DatabaseObject*, VARIANT_BOOL* accepted) override
    {
        ++asked;
        *accepted = VARIANT_FALSE;
        // Refusing a chip is a regular answer and not an error, so the call succeeds and only the
        // flag says no.
        return S_OK;
    }

    // Lets the test tell a filter that refused the chips from one that was never asked.
    int asked = 0;
};

// Extends the record tests' fixture with the COM settings object and with access to its settings
// file, which tests write before opening the dialog and read after it closes.
class ConnectionDialog : public ConnectionData {
protected:
    void SetUp() override
    {
        ConnectionData::SetUp();
        // The first test here expects ChipB from the settings file, whereas a remembered parallel
        // port connection gets ChipA selected.
        forgetParallelPortConnection();
        m_settings = helpertest::create<IProjectSettings2Ptr>(L"CKavrelHelper7.ProjectSettings");
        ASSERT_TRUE(m_settings);
    }
    void TearDown() override
    {
        // Released before the base class tears down, the reverse of the set-up order, so the
        // object does not outlive what it was created on.
        m_settings = nullptr;
        ConnectionData::TearDown();
    }

    static std::string settingsFile()
    {
        char folder[MAX_PATH] = {};
        GetEnvironmentVariableA("KAVREL_APPDATA_FOLDER", folder, MAX_PATH);
        // Creates only the last level, so the folder named by the variable must exist. An already
        // existing directory is fine, since the result is not used.
        CreateDirectoryA((std::string(folder) + "\\CKavrelHelper").c_str(), nullptr);
        return std::string(folder) + "\\CKavrelHelper\\Settings.xml";
    }
    static void writeSettings(const std::string& properties)
    {
        // The properties go in as raw XML, so callers must escape special characters themselves.
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a dialog reads it.
        std::ofstream(settingsFile(), std::ios::binary) << "<settings FormatVersion=\"1\">" << properties << "</settings>";
    }
    static std::string readSettings()
    {
        std::ifstream in(settingsFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The name is read from a short-lived project because it comes from the repository and is not
    // fixed in the tests.
    std::wstring parallelConnectorName()
    {
        IKV_ProjectPtr project;
        EXPECT_EQ(m_repository->CreateProject(&project), S_OK);
        IKV_ElectronicComponentFeaturePtr connector;
        EXPECT_EQ(KavrelUtil::GetPcComponent(project)->GetFeature(_bstr_t(kParallelConnector), &connector), S_OK);
        return propertyOf(connector, L"Name");
    }

    IProjectSettings2Ptr m_settings;
};

TEST_F(ConnectionDialog, ANewConnectionWithTheRememberedChoiceTheNoticeAnInPlaceEditAndCreate)
{
    const std::wstring parallel = parallelConnectorName();
    // ChipB is not the first chip of the database, so finding it selected shows that the
    // remembered choice was used.
    writeSettings("<property name=\"LastChip\" value=\"ChipB (no registers)\"/>"
                  "<property name=\"LastPcConnector\" value=\"" + narrow(parallel) + "\"/>"
                  "<property name=\"ShowNoRegsDlg\" value=\"true\"/>");
    // Filled by the answering thread and checked after the call has returned. Flags and results
    // start at values that fail their checks, so a step that never ran cannot pass.
    struct Seen {
        std::wstring caption, project, chip, connection, ok;
        bool listShown = true;
        int shrunkHeight = 0, fullHeight = 0, rows = 0;
        std::wstring notice, editedValue, okAfterEdit;
        std::string shot;
        bool noticeAgain = true;
    } seen;
    IKV_ProjectPtr created;
    HRESULT hr = E_FAIL;
    {
        // The function drives the dialog while EditConnection blocks below. It never presses
        // Create itself: that is the answerer's IDOK, sent once the function has returned.
        kvtest::DialogAnswerer create(IDOK, [&](HWND dialog) {
            const Controls c{dialog};
            seen.caption = windowText(dialog);
            seen.project = c.comboText(IDC_PROJECT_COMBO);
            seen.chip = c.comboText(IDC_CHIP_COMBO);
            seen.connection = c.comboText(IDC_CONNECTION_COMBO);
            seen.ok = c.text(IDOK);
            seen.listShown = c.listShown();
            seen.shrunkHeight = c.height();

            // Sending suffices for ChipA, which has registers and so opens no notice.
            c.choose(IDC_CHIP_COMBO, L"ChipA");
            seen.fullHeight = c.height();
            seen.rows = c.rows();
            // Row 1 is the connector's address, which changes from 0x37 to 0x3A.
            c.editValue(1, L"0x3A");
            seen.editedValue = c.cell(1, 1);
            seen.okAfterEdit = c.text(IDOK);
            SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            seen.shot = kvtest::takeScreenshot(dialog, "helper/ConnectionSettings");

            // The notice until its box is ticked, then never again.
            c.choose(IDC_CHIP_COMBO, L"ChipB (no registers)", true);
            const HWND notice = waitForWindow(L"Registers");
            ASSERT_TRUE(notice);
            seen.notice = messageOf(notice);
            // Ticking the box takes effect through the OK that follows; it is what turns
            // ShowNoRegsDlg to false in the settings file.
            SendMessageW(GetDlgItem(notice, IDC_DONT_SHOW_AGAIN), BM_SETCHECK, BST_CHECKED, 0);
            PostMessageW(notice, WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(waitUntilGone(notice));
            // Leaving ChipB first makes choosing it again a real change of chip, which would bring
            // the notice back if the tick had been ignored.
            c.choose(IDC_CHIP_COMBO, L"ChipA");
            c.choose(IDC_CHIP_COMBO, L"ChipB (no registers)", true);
            // Cleared only at this point, so a function that returned early leaves it true and
            // fails the check.
            seen.noticeAgain = false;
            // Absence can only be watched for a while. If the notice does appear within two
            // seconds it is closed, so the dialog is not left blocked behind it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < until)
                if (HWND again = FindWindowW(L"#32770", L"Registers"); again && IsWindowVisible(again)) {
                    seen.noticeAgain = true;
                    PostMessageW(again, WM_COMMAND, IDOK, 0);
                    break;
                }
            // Ends on ChipA, because the choice standing when Create is pressed is the one that
            // gets created.
            c.choose(IDC_CHIP_COMBO, L"ChipA");
        });
        hr = m_settings->EditConnection(0, nullptr, &created);
        EXPECT_TRUE(create.answered());
    }
    ASSERT_EQ(hr, S_OK) << narrow(takeError().description);
    ASSERT_TRUE(created);
    m_kept.push_back(created);

    EXPECT_EQ(seen.caption, L"Connection Settings");
    EXPECT_EQ(seen.project, L"New Connection");
    EXPECT_EQ(seen.chip, L"ChipB (no registers)");
    EXPECT_EQ(seen.connection, parallel + L" to I2C B");
    EXPECT_EQ(seen.ok, L"Create");
    EXPECT_FALSE(seen.listShown);
    EXPECT_GT(seen.fullHeight, seen.shrunkHeight);
    EXPECT_EQ(seen.rows, 3);
    EXPECT_EQ(seen.editedValue, L"0x3A");
    // A new connection keeps its plain "Create" after an edit; the star appears for a project that
    // already exists.
    EXPECT_EQ(seen.okAfterEdit, L"Create");
    EXPECT_FALSE(seen.shot.empty());
    EXPECT_EQ(seen.notice.rfind(L"Selected database does not contain information about registers.", 0), 0u)
        << narrow(seen.notice);
    EXPECT_FALSE(seen.noticeAgain);

    // Created: ChipA over the parallel port with the edited address; the choice is remembered.
    const std::vector<IKV_ElectronicComponentPtr> chips = chipsOf(created);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(propertyOf(chips[0], L"DBObjectUID"), L"chipA");
    EXPECT_EQ(propertyOf(connectorOf(chips[0]), L"Address"), L"0x3A");
    IKV_ElectronicComponentFeaturePtr pcConnector;
    ASSERT_EQ(KavrelUtil::GetPcComponent(created)->GetFeature(_bstr_t(kParallelConnector), &pcConnector), S_OK);
    EXPECT_EQ(propertyOf(pcConnector, L"BusId"), propertyOf(connectorOf(chips[0]), L"BusId"));
    const std::string settings = readSettings();
    // The file started with ChipB as the last chip, so this entry was rewritten when the
    // connection was created.
    EXPECT_NE(settings.find("name=\"LastChip\" value=\"ChipA\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("name=\"ShowNoRegsDlg\" value=\"false\""), std::string::npos) << settings;
}

TEST_F(ConnectionDialog, ChangingAConnectedProjectAsksFirstAndCancelKeepsTheDialogOpen)
{
    const IKV_ProjectPtr project = projectWith(L"ChipA");
    ASSERT_TRUE(project);
    // Connected on purpose: the question under test concerns changes to an active connection.
    ASSERT_EQ(project->Connect(), S_OK) << narrow(takeError().description);
    const IKV_ElectronicComponentPtr chip = chipsOf(project).at(0);
    const std::wstring busId = propertyOf(connectorOf(chip), L"BusId");
    struct Seen {
        std::wstring project, ok, okAfterEdit, question, questionText;
        bool stayedOpen = false;
    } seen;
    HRESULT hr = S_OK;
    {
        // The function presses OK itself and cancels the question. The answerer's IDCANCEL then
        // closes the settings dialog, which gives the call its canceled result.
        kvtest::DialogAnswerer cancel(IDCANCEL, [&](HWND dialog) {
            const Controls c{dialog};
            seen.project = c.comboText(IDC_PROJECT_COMBO);
            seen.ok = c.text(IDOK);
            c.editValue(1, L"0x39");
            seen.okAfterEdit = c.text(IDOK);
            // Posted, since OK opens a modal question that this thread has to answer.
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            const HWND question = waitForWindow(L"Change active connection?");
            ASSERT_TRUE(question);
            seen.question = windowText(question);
            seen.questionText = messageOf(question);
            PostMessageW(question, WM_COMMAND, IDCANCEL, 0);
            ASSERT_TRUE(waitUntilGone(question));
            // Leaves the dialog time to close if it were going to; checking at once could find it
            // open too early.
            Sleep(300);
            seen.stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        });
        IKV_ProjectPtr edited;
        hr = m_settings->EditConnection2(0, project, nullptr, &edited);
    }
    EXPECT_EQ(hr, kCanceled);
    EXPECT_EQ(takeError().description, L"Operation canceled. ConnectionSettings was canceled.");
    EXPECT_EQ(seen.project, L"Current: " + propertyOf(project, L"Name"));
    EXPECT_EQ(seen.ok, L"OK");
    EXPECT_EQ(seen.okAfterEdit, L"OK *");
    EXPECT_EQ(seen.question, L"Change active connection?");
    EXPECT_EQ(seen.questionText.rfind(L"Settings about to be changed refer to an active (connected) connection.", 0), 0u)
        << narrow(seen.questionText);
    EXPECT_TRUE(seen.stayedOpen);
    VARIANT_BOOL connected = VARIANT_FALSE;
    ASSERT_EQ(project->IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_TRUE);
    EXPECT_EQ(propertyOf(connectorOf(chip), L"BusId"), busId);
    // The 0x39 typed into the list stayed in the dialog and never reached the project.
    EXPECT_EQ(propertyOf(connectorOf(chip), L"Address"), L"0x37");
    project->Disconnect();
}

TEST_F(ConnectionDialog, AFailingApplyShowsItsErrorAndTheCallGetsItsText)
{
    // With the notice off, choosing a chip by a sent message cannot block behind a modal box.
    writeSettings("<property name=\"ShowNoRegsDlg\" value=\"false\"/>");
    std::wstring caption, message, createText;
    HRESULT hr = S_OK;
    {
        kvtest::DialogAnswerer ok(IDOK, [&](HWND dialog) {
            const Controls c{dialog};
            // ChipC is the fixture's chip whose apply fails, although the dialog offers it like
            // the others.
            c.choose(IDC_CHIP_COMBO, L"ChipC");
            createText = c.text(IDOK);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            const HWND error = waitForWindow(L"Error");
            ASSERT_TRUE(error);
            caption = windowText(error);
            message = messageOf(error);
            PostMessageW(error, WM_COMMAND, IDOK, 0);
            // The failed apply ends the dialog as well, so its closing is awaited before the
            // answerer goes on.
            waitUntilGone(dialog);
        });
        IKV_ProjectPtr edited;
        hr = m_settings->EditConnection(0, nullptr, &edited);
        EXPECT_FALSE(edited);
    }
    EXPECT_EQ(createText, L"Create");
    EXPECT_EQ(caption, L"Error");
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(FAILED(hr));
    // The caller must be able to tell a failure from a cancel, so the error keeps a code of its
    // own.
    EXPECT_NE(hr, kCanceled);
    EXPECT_EQ(takeError().description, message);
    // Nothing of the failed apply is left: no project holds ChipC.
    SAFEARRAY* projects = nullptr;
    ASSERT_EQ(m_repository->GetProjects(&projects), S_OK);
    // The failed call returns no project to look at, so every open project is searched for a
    // leftover.
    for (const IKV_ProjectPtr& open : CKavrel::takeObjects<IKV_ProjectPtr>(projects))
        for (const IKV_ElectronicComponentPtr& component : chipsOf(open))
            EXPECT_NE(propertyOf(component, L"DBObjectUID"), L"chipC");
}

TEST_F(ConnectionDialog, AnEntryWithoutChipsShowsPlaceholdersAndCancelCancels)
{
    ATL::CComObject<NoDatabaseChips>* filter = nullptr;
    ASSERT_EQ(ATL::CComObject<NoDatabaseChips>::CreateInstance(&filter), S_OK);
    // CreateInstance leaves the reference count at zero, so this pointer takes the first
    // reference. It must outlive the call and the later reading of the count through the raw
    // pointer.
    const ATL::CComPtr<IUnknown> held(filter->GetUnknown());
    struct Seen {
        std::vector<std::wstring> chips, connections;
        bool chipsEnabled = true, connectionsEnabled = true, okEnabled = true;
    } seen;
    HRESULT hr = S_OK;
    {
        kvtest::DialogAnswerer cancel(IDCANCEL, [&](HWND dialog) {
            const Controls c{dialog};
            seen.chips = c.comboItems(IDC_CHIP_COMBO);
            seen.connections = c.comboItems(IDC_CONNECTION_COMBO);
            seen.chipsEnabled = IsWindowEnabled(c.item(IDC_CHIP_COMBO)) != FALSE;
            seen.connectionsEnabled = IsWindowEnabled(c.item(IDC_CONNECTION_COMBO)) != FALSE;
            seen.okEnabled = IsWindowEnabled(c.item(IDOK)) != FALSE;
        });
        IKV_ProjectPtr edited;
        hr = m_settings->EditConnection2(0, nullptr, held, &edited);
        EXPECT_FALSE(edited);
    }
    EXPECT_EQ(hr, kCanceled);
    EXPECT_EQ(takeError().description, L"Operation canceled. ConnectionSettings was canceled.");
    // At least once for each of the database's three chips; asking more often is allowed.
    EXPECT_GE(filter->asked, 3);
    // The placeholder is the combo's only item, a text to display and not a chip to choose, which
    // is why the combo and OK are disabled.
    EXPECT_EQ(seen.chips, std::vector<std::wstring>{L"(no components)"});
    EXPECT_EQ(seen.connections, std::vector<std::wstring>{L"(no suitable connections)"});
    EXPECT_FALSE(seen.chipsEnabled);
    EXPECT_FALSE(seen.connectionsEnabled);
    EXPECT_FALSE(seen.okEnabled);
}

} // namespace
