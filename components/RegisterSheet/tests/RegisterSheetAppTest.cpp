// The register documents in the real program and against the real core: AppKavrel.exe with the
// MDI shell, the document manager, RegisterSheet.zcm and the test's probe module (tests/probe)
// on the GUI board harness (CKavrel.exe, the test's own boardsim.exe): a new document of the
// ".csv" template opens a worksheet laid out as the register view's form with the six default
// columns (screenshot), Group Categories by posted WM_COMMAND marks the document modified and
// Highlight Difference does not. In the test's process, over a project of CKavrel.exe with the
// fixture chip: the component choice dialog lists the project's components, with and without
// "PC", is answered by posted messages and keeps OK disabled until a name is chosen.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ProgramHarness.h"
#include "Screenshot.h"
#include "DialogAnswerer.h"
#include "SelectComponentDlg.h"

#include "CKavrel7Pointers.h"
#include "KavrelUtil/ObjectModel.h"
#include "kcl/ScopedCoInitialize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace appkavreltest;

namespace {

constexpr int kWrapperId = 999;
constexpr int kViewId = 6008;
constexpr int kSearchBox = 18000;
constexpr int kFilterBox = 18002;
constexpr int kFilterLabel = 18004;
constexpr int kSearchLabel = 18005;
constexpr int kGridId = 1;
constexpr int kComponentList = 6001;

struct WindowSearch {
    int id;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    if (GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND descendant(HWND parent, int id)
{
    WindowSearch search{id};
    EnumChildWindows(parent, matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string textOf(HWND window)
{
    char text[512] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000,
                        nullptr);
    return text;
}

// The window's rectangle in its parent's client area.
RECT placeOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "; ";
    return text;
}

// AppKavrel.exe with the MDI shell, the document manager, the register documents and the probe
// on the fixture board; the project connects at the first idle.
class SheetProgram {
public:
    SheetProgram()
        : folders({{"MdiShell.zcm", "MdiShell"},
                   {"DocKeeper.zcm", "DocKeeper"},
                   {"RegisterSheet.zcm", "RegisterSheet"},
                   {"registersheet_probe.zcm", "SheetProbe"}})
    {
        waitForServerToLeave();
        _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
        _putenv_s("KV_REGISTERSHEET_PROBE_LOG", probeLog().c_str());
        writeChipDatabase(folders.data(), board.dataPort());
        CreateDirectoryA((folders.data() + "\\KavrelApp").c_str(), nullptr);
        {
            const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
            writeSettingsFile(folders.defaultSettingsFile());
        }
        program = std::make_unique<Program>(folders);
    }
    ~SheetProgram()
    {
        if (program->running() && frame) {
            PostMessageA(frame, WM_CLOSE, 0, 0);
            // A modified document asks whether to save it: no.
            waitFor([&] {
                if (HWND box = program->window("#32770", nullptr))
                    if (HWND no = findChildWithText(box, "&No"))
                        PostMessageA(no, BM_CLICK, 0, 0);
                return !program->running();
            }, 60);
            EXPECT_EQ(program->exitCode(), 0u);
        }
        program.reset();
        EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
    }

    std::string probeLog() const { return folders.temp() + "\\probe.log"; }

    bool findFrame()
    {
        return waitFor([&] {
            frame = program->window(nullptr, nullptr);
            return frame && (client = FindWindowExA(frame, nullptr, "MDIClient", nullptr)) != nullptr;
        });
    }

    // The probe's lines for a request, from the last line `first` (all lines for an empty one) up
    // to `last`.
    Lines ask(const char* request, const char* first, const char* last)
    {
        HWND probe = FindWindowA("RegisterSheetProbe", nullptr);
        COPYDATASTRUCT data{0, static_cast<DWORD>(std::strlen(request)), const_cast<char*>(request)};
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(probe, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000, &answer);
        const Lines lines = linesOf(probeLog());
        auto begin = first[0] ? std::find(lines.rbegin(), lines.rend(), first).base() : lines.begin();
        Lines asked;
        for (auto line = begin; line != lines.end() && *line != last; ++line)
            asked.push_back(*line);
        return asked;
    }

    unsigned id(const char* name)
    {
        for (const std::string& line : ask("ids", "", "ids end"))
            if (line.rfind(std::string("id ") + name + " ", 0) == 0)
                return static_cast<unsigned>(std::stoul(line.substr(line.rfind(' ') + 1)));
        return 0;
    }

    Lines documents() { return ask("documents", "documents begin", "documents end"); }

    // The MDI children that hold a register view.
    std::vector<HWND> registerWorksheets()
    {
        std::vector<HWND> found;
        for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (descendant(child, kWrapperId) && descendant(child, kViewId))
                found.push_back(child);
        return found;
    }

    SimulatedBoard board;
    ProgramFolders folders;
    std::unique_ptr<Program> program;
    HWND frame = nullptr;
    HWND client = nullptr;
};

} // namespace

TEST(RegisterSheetApp, NewDocumentOpensTheRegisterWorksheetAndTakesTheFrameCommands)
{
    SheetProgram app;
    ASSERT_TRUE(app.findFrame()) << "no main frame";
    const unsigned group = app.id("MID_REGISTER_GROUP_CATEGORIES");
    const unsigned highlight = app.id("MID_HIGHLIGHT_DIFFERENCE");
    ASSERT_TRUE(group && highlight);
    EXPECT_NE(app.id("MID_REGISTER_IMPORT_DOCUMENT"), 0u);
    EXPECT_NE(app.id("MID_REGISTER_EXPORT_DOCUMENT"), 0u);

    const Lines created = app.ask("new", "", "new true");
    ASSERT_TRUE(waitFor([&] { return app.registerWorksheets().size() == 1; }))
        << joined(linesOf(app.probeLog()));
    HWND worksheet = app.registerWorksheets().front();
    HWND wrapper = descendant(worksheet, kWrapperId);
    HWND view = descendant(wrapper, kViewId);
    ASSERT_TRUE(wrapper && view);
    EXPECT_EQ(GetParent(view), wrapper);
    HWND search = descendant(view, kSearchBox);
    HWND filter = descendant(view, kFilterBox);
    HWND grid = descendant(view, kGridId);
    ASSERT_TRUE(search && filter && grid);
    EXPECT_EQ(textOf(descendant(view, kSearchLabel)), "Search:");
    EXPECT_EQ(textOf(descendant(view, kFilterLabel)), "Filter:");

    // Maximised, so that the picture shows all six columns. The strip above the grid, the grid
    // below it over the whole width.
    PostMessageA(app.client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(worksheet), 0);
    ASSERT_TRUE(waitFor([&] {
        RECT area{};
        GetClientRect(app.client, &area);
        RECT shown{};
        GetClientRect(view, &shown);
        return placeOf(grid).top > 14 && shown.right >= area.right - 8;
    }, 20));
    const RECT searchPlace = placeOf(search);
    const RECT filterPlace = placeOf(filter);
    const RECT gridPlace = placeOf(grid);
    EXPECT_EQ(searchPlace.left, 58);
    EXPECT_EQ(searchPlace.top, 4);
    EXPECT_EQ(searchPlace.right - searchPlace.left, 130);
    EXPECT_EQ(filterPlace.left, 254);
    EXPECT_EQ(filterPlace.right - filterPlace.left, 130);
    const int textHeight = (searchPlace.bottom - searchPlace.top) - 6;
    EXPECT_EQ(gridPlace.top, textHeight + 14);
    RECT viewClient{};
    GetClientRect(view, &viewClient);
    EXPECT_EQ(gridPlace.left, 0);
    EXPECT_EQ(gridPlace.right, viewClient.right);
    EXPECT_EQ(gridPlace.bottom, viewClient.bottom);
    EXPECT_FALSE(kvtest::takeScreenshot(app.frame, "registersheet/new-document").empty());

    Lines documents = app.documents();
    ASSERT_EQ(documents.size(), 1u) << joined(documents);
    EXPECT_EQ(documents[0], "document |0");

    // Highlight Difference leaves the document as it is; Group Categories marks it modified.
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(highlight, 0), 0);
    EXPECT_TRUE(waitFor([&] { return app.documents() == Lines{"document |0"}; }, 10));
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(group, 0), 0);
    EXPECT_TRUE(waitFor([&] { return app.documents() == Lines{"document |1"}; }, 20)) << joined(app.documents());
}

// The component choice over a project of CKavrel.exe: the PC and the fixture chip.
TEST(RegisterSheetCore, ComponentChoiceListsTheProjectsComponentsAndAnswersByPostedMessages)
{
    cmn::testing::TempFolder data;
    waitForServerToLeave();
    _putenv_s("KAVREL_APPDATA_FOLDER", data.path().c_str());
    writeChipDatabase(data.path(), 5000);
    {
        const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
        IKV_ProjectPtr project;
        {
            const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
            ASSERT_TRUE(repository);
            ASSERT_HRESULT_SUCCEEDED(repository->CreateProject(&project));
            const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
            ASSERT_TRUE(database);
            IKV_DatabaseObjectPtr chip;
            ASSERT_HRESULT_SUCCEEDED(database->GetObject(_bstr_t(kChipUid), &chip));
            IKV_ElectronicComponentPtr component;
            ASSERT_HRESULT_SUCCEEDED(project->CreateElectronicComponent(chip, &component));
        }

        struct Case {
            bool includePC;
            UINT button;
            std::vector<std::string> listed;
            const char* chosen;
        };
        const Case cases[] = {{true, IDOK, {kChipName, "PC"}, kChipName},
                              {false, IDOK, {kChipName}, kChipName},
                              {true, IDCANCEL, {kChipName, "PC"}, ""}};
        for (const Case& item : cases) {
            std::vector<std::string> listed;
            bool disabledAtFirst = false;
            bool enabledAfterChoice = false;
            std::string title;
            RegisterDocument::SelectComponentDlg dialog(project, item.includePC);
            {
                kvtest::DialogAnswerer answer(item.button, [&](HWND box) {
                    title = textOf(box);
                    HWND list = GetDlgItem(box, kComponentList);
                    HWND ok = GetDlgItem(box, IDOK);
                    disabledAtFirst = !IsWindowEnabled(ok);
                    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
                    for (int i = 0; i < count; ++i) {
                        char text[128] = {};
                        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                        listed.push_back(text);
                    }
                    const auto chip = std::find(listed.begin(), listed.end(), kChipName);
                    SendMessageA(list, LB_SETCURSEL, chip - listed.begin(), 0);
                    SendMessageA(box, WM_COMMAND, MAKEWPARAM(kComponentList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                    enabledAfterChoice = IsWindowEnabled(ok) != FALSE;
                    if (item.includePC && item.button == IDOK)
                        kvtest::takeScreenshot(box, "registersheet/select-component");
                });
                const INT_PTR result = dialog.DoModal();
                EXPECT_EQ(result, static_cast<INT_PTR>(item.button));
                EXPECT_TRUE(answer.answered());
            }
            EXPECT_EQ(title, "Select Electronic Component");
            EXPECT_EQ(listed, item.listed);
            EXPECT_TRUE(disabledAtFirst);
            EXPECT_TRUE(enabledAfterChoice);
            EXPECT_EQ(std::string(static_cast<const char*>(dialog.chosenName())), item.chosen);
        }
        project = nullptr;
    }
    EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
}
