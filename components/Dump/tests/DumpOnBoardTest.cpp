// AppKavrel.exe on the simulated board (the GUI board harness) with Dump.zcm beside the test
// frame, which serves the MDI shell's worksheet interface, and the GUI probe: the task panel offers "Dump" for the connected project,
// its click opens the options dialog and then the Dump View; a device id read through
// CKavrel.exe shows as sent and received hex lines of the real dispatchers, the sent bytes those
// the board received; Clear; the options dialog, driven by posted messages, hides received
// lines; the view closed.
#include <windows.h>
#include <commctrl.h>
#include <comdef.h>

#include <gtest/gtest.h>

#include "CKavrel7Pointers.h"
#include "KavrelUtil/ObjectModel.h"
#include "PanelItems.h"
#include "ProgramHarness.h"
#include "Screenshot.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace appkavreltest;

namespace {

constexpr UINT kViewId = 204;
constexpr UINT kEditId = 202;
constexpr UINT kWrapperId = 1923;
constexpr UINT kDispatcherListId = 205;
constexpr UINT kFilterListId = 208;

std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The bytes of the lines of one dispatcher (prefix) and mark, in order.
std::string bytesOf(const std::vector<std::string>& lines, const std::string& prefix, char mark)
{
    std::string bytes;
    for (const std::string& line : lines)
        if (line.rfind(prefix + mark, 0) == 0) {
            const size_t colon = line.find(": ");
            if (colon != std::string::npos)
                bytes += line.substr(colon + 2);
        }
    return bytes;
}

std::string normalised(std::string bytes)
{
    std::string out;
    std::stringstream stream(bytes);
    for (std::string word; stream >> word;) {
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
        if (word.size() == 1)
            word = "0" + word;
        out += word + " ";
    }
    return out;
}

// The program's project in CKavrel.exe and a device id read through its chip.
std::wstring nameOf(IDispatch* object)
{
    const IKV_PropertiesPtr properties(object);
    BSTR name = nullptr;
    if (!properties || FAILED(properties->GetProperty(_bstr_t(L"Name"), &name)))
        return {};
    const _bstr_t held(name, false);
    return held.length() ? static_cast<const wchar_t*>(held) : L"";
}

class CoreClient {
public:
    CoreClient()
    {
        const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
        if (!repository)
            return;
        SAFEARRAY* projects = nullptr;
        if (FAILED(repository->GetProjects(&projects)) || !projects)
            return;
        long upper = -1;
        SafeArrayGetUBound(projects, 1, &upper);
        for (long i = 0; i <= upper && !deviceId; ++i) {
            VARIANT element;
            VariantInit(&element);
            SafeArrayGetElement(projects, &i, &element);
            const IKV_ProjectPtr candidate(V_VT(&element) == VT_DISPATCH ? V_DISPATCH(&element) : nullptr);
            VariantClear(&element);
            VARIANT_BOOL connected = VARIANT_FALSE;
            if (!candidate || FAILED(candidate->IsConnected(&connected)) || !connected)
                continue;
            findDeviceId(candidate);
        }
        SafeArrayDestroy(projects);
    }

    bool ready() const { return deviceId != nullptr; }
    // Lets CKavrel.exe go.
    void release()
    {
        deviceId = nullptr;
        project = nullptr;
    }

    // The chip's id, read in a transaction of its own; empty on failure.
    std::string readDeviceId()
    {
        const IKV_TransactionManagerPtr transactions(project);
        IKV_TransactionPtr transaction;
        if (!transactions || FAILED(transactions->CreateTransaction(10000, &transaction)))
            return {};
        const IKV_ResourcePtr resource(deviceId);
        BSTR id = nullptr;
        if (resource && SUCCEEDED(resource->JoinTransaction(transaction)))
            deviceId->ReadDeviceId(transaction, 0, &id);
        transaction->Close();
        const _bstr_t text(id, false);
        return text.length() ? static_cast<const char*>(text) : "";
    }

private:
    void findDeviceId(const IKV_ProjectPtr& candidate)
    {
        SAFEARRAYBOUND none{0, 0};
        SAFEARRAY* filter = SafeArrayCreate(VT_VARIANT, 1, &none);
        SAFEARRAY* components = nullptr;
        candidate->FindFeatures(filter, &components);
        SafeArrayDestroy(filter);
        if (!components)
            return;
        long upper = -1;
        SafeArrayGetUBound(components, 1, &upper);
        for (long i = 0; i <= upper && !deviceId; ++i) {
            VARIANT element;
            VariantInit(&element);
            SafeArrayGetElement(components, &i, &element);
            // The chip's "DeviceId" command, above its messenger and stream.
            if (V_VT(&element) == VT_DISPATCH && nameOf(V_DISPATCH(&element)) == L"DeviceId") {
                const IKV_DeviceIDPtr found(V_DISPATCH(&element));
                if (found) {
                    deviceId = found;
                    project = candidate;
                }
            }
            VariantClear(&element);
        }
        SafeArrayDestroy(components);
    }

    IKV_ProjectPtr project;
    IKV_DeviceIDPtr deviceId;
};

class ComApartment {
public:
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

} // namespace

TEST(DumpOnBoard, TheDumpViewShowsTheLiveTransfersOfTheConnectedProject)
{
    const ComApartment apartment;
    BoardProgram app({testFrame(), {"Dump.zcm", "Dump"}, guiProbe()});
    ASSERT_TRUE(app.mainWindow());
    ASSERT_TRUE(CopyFileA((binFolder() + "\\dump.ini").c_str(), (app.folders().program() + "\\modules\\dump.ini").c_str(),
                          FALSE));
    HWND panel = workspacePanel(app.mainWindow());
    ASSERT_TRUE(panel);

    // "Dump" is a link of the connected project.
    LoggedPanelEntry dump;
    ASSERT_TRUE(waitFor([&] {
        for (const LoggedPanelEntry& entry : app.loggedPanel())
            if (!entry.group && entry.caption == "Dump")
                dump = entry;
        return !dump.caption.empty();
    }, 30));
    guiprobe::click(panel, dump.centre);

    // The set-up dialog: every connected dispatcher checked, and all three directions.
    HWND options = nullptr;
    ASSERT_TRUE(waitFor([&] { return (options = app.program().window("#32770", "Options")) != nullptr; }, 30));
    const guiprobe::RemoteList dispatchers(GetDlgItem(options, kDispatcherListId));
    const guiprobe::RemoteList filters(GetDlgItem(options, kFilterListId));
    ASSERT_TRUE(dispatchers.ready());
    ASSERT_TRUE(waitFor([&] { return filters.count() == 3; }, 10));
    std::vector<std::string> names;
    for (int row = 0; row < dispatchers.count(); ++row) {
        names.push_back(dispatchers.text(row));
        EXPECT_TRUE(dispatchers.checked(row)) << names.back();
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(filters.text(0), "Send (>)");
    EXPECT_EQ(filters.text(1), "Receive (<)");
    EXPECT_EQ(filters.text(2), "User (:)");
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(filters.checked(row));
    EXPECT_NE(kvtest::takeScreenshot(options, "dump/board-options"), "");
    PostMessageA(options, WM_COMMAND, IDOK, 0);

    HWND frame = nullptr;
    ASSERT_TRUE(waitFor([&] { return (frame = app.program().window(nullptr, "Dump View")) != nullptr; }, 30));
    HWND view = GetDlgItem(GetDlgItem(frame, kWrapperId), kViewId);
    HWND edit = GetDlgItem(view, kEditId);
    ASSERT_TRUE(edit);
    EXPECT_FALSE(GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    // A device id read through CKavrel.exe: the bytes the board received are the sent lines of
    // one dispatcher, and its answer comes back as received lines.
    CoreClient core;
    ASSERT_TRUE(core.ready());
    app.board().query("pipe received");  // empties the board's record
    EXPECT_EQ(core.readDeviceId(), kChipName);
    const std::string received = normalised(app.board().query("pipe received"));
    ASSERT_FALSE(received.empty());
    std::vector<std::string> lines;
    std::string sentBy;
    ASSERT_TRUE(waitFor([&] {
        lines = textLines(guiprobe::textOf(edit));
        for (size_t n = 0; n < names.size(); ++n) {
            char prefix[8];
            snprintf(prefix, sizeof prefix, "%02u", static_cast<unsigned>(n));
            if (normalised(bytesOf(lines, prefix, '>')) == received && !bytesOf(lines, prefix, '<').empty())
                sentBy = prefix;
        }
        return !sentBy.empty();
    }, 30)) << guiprobe::textOf(edit) << "\nboard received: " << received << "\ndispatchers: " << [&] {
        std::string all;
        for (const std::string& name : names)
            all += name + "; ";
        return all;
    }();
    // In order: the request is sent before its answer comes back.
    const auto firstSent = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(sentBy + ">", 0) == 0; });
    const auto firstReceived = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(sentBy + "<", 0) == 0; });
    EXPECT_LT(firstSent - lines.begin(), firstReceived - lines.begin());
    EXPECT_NE(kvtest::takeScreenshot(frame, "dump/board-live"), "");

    // Clear, by the command.
    const UINT clear = app.probe().commandId("MID_DUMP_CLEAR");
    ASSERT_NE(clear, 0u);
    PostMessageA(frame, WM_COMMAND, clear, 0);
    ASSERT_TRUE(waitFor([&] { return guiprobe::textOf(edit).empty(); }, 20));

    // The options again, by the posted message: without "Receive (<)" a read shows its sent
    // line and no received one. The choice applies once the dialog has gone; a read made before
    // that is cleared and made again.
    const UINT openOptions = app.probe().commandId("MID_DUMP_OPEN_OPTIONDLG");
    ASSERT_NE(openOptions, 0u);
    PostMessageA(view, openOptions, 0, 0);
    ASSERT_TRUE(waitFor([&] { return (options = app.program().window("#32770", "Options")) != nullptr; }, 30));
    const guiprobe::RemoteList filters2(GetDlgItem(options, kFilterListId));
    ASSERT_TRUE(waitFor([&] { return filters2.count() == 3; }, 10));
    filters2.setChecked(1, false);
    EXPECT_FALSE(filters2.checked(1));
    PostMessageA(options, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitFor([&] { return app.program().window("#32770", "Options") == nullptr; }, 20));
    std::string after;
    EXPECT_TRUE(waitFor([&] {
        PostMessageA(frame, WM_COMMAND, clear, 0);
        if (!waitFor([&] { return guiprobe::textOf(edit).empty(); }, 20) || core.readDeviceId() != kChipName)
            return false;
        if (!waitFor([&] { return bytesOf(textLines(after = guiprobe::textOf(edit)), sentBy, '>') != ""; }, 20))
            return false;
        return after.find('<') == std::string::npos;
    }, 60)) << after;
    EXPECT_EQ(normalised(bytesOf(textLines(after), sentBy, '>')), received);

    // The user closes the Dump View: its listeners leave the core with it.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(frame); }, 20));
    core.release();
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box";
    EXPECT_TRUE(app.close());
}
