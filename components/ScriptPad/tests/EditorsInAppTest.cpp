// The editors in the real program: AppKavrel.exe with the MDI shell, the document manager,
// ScriptPad.zcm, TextPane.zcm and the test's probe module (tests/probe), the shipped profiles
// beside the program. Files opened through the document manager land in the right editor (a
// ".vbs" in ScriptPad, a ".txt" and a ".log" in TextPane); Execute Script posted to the script
// view runs the script (it writes a file the test reads); a script with a syntax error shows
// one message box with the line and character. Screenshots under build/artifacts/scriptpad/.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "ProgramHarness.h"
#include "Screenshot.h"

using namespace appkavreltest;

namespace {

struct Search {
    int id;
    HWND found = nullptr;
};

BOOL CALLBACK matchId(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    if (GetDlgCtrlID(window) != search->id || !IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND descendant(HWND parent, int id)
{
    Search search{id};
    EnumChildWindows(parent, matchId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void copyFolder(const std::string& from, const std::string& to)
{
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA entry;
    const HANDLE found = FindFirstFileA((from + "\\*").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            CopyFileA((from + "\\" + entry.cFileName).c_str(), (to + "\\" + entry.cFileName).c_str(), FALSE);
    } while (FindNextFileA(found, &entry));
    FindClose(found);
}

class EditorsProgram {
public:
    EditorsProgram()
        : folders({{"MdiShell.zcm", "MdiShell"}, {"DocKeeper.zcm", "DocKeeper"}, {"ScriptPad.zcm", "ScriptPad"},
                   {"TextPane.zcm", "TextPane"}, {"scriptpad_probe.zcm", "EditorProbe"}})
    {
        copyFolder(binFolder() + "\\ScriptPad", folders.program() + "\\ScriptPad");
        copyFolder(binFolder() + "\\TextEditor", folders.program() + "\\TextEditor");
        _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
        _putenv_s("KV_EDITOR_PROBE_LOG", probeLog().c_str());
        program = std::make_unique<Program>(folders);
    }

    std::string probeLog() const { return folders.temp() + "\\probe.log"; }
    std::string file(const std::string& name) const { return folders.temp() + "\\" + name; }

    bool findFrame()
    {
        return waitFor([&] {
            frame = program->window(nullptr, nullptr);
            return frame && (client = FindWindowExA(frame, nullptr, "MDIClient", nullptr)) != nullptr &&
                   FindWindowA("EditorProbe", nullptr);
        });
    }

    // The probe's answer to a request: its lines since the request, up to "done".
    Lines ask(const std::string& request)
    {
        const size_t before = linesOf(probeLog()).size();
        COPYDATASTRUCT data{0, static_cast<DWORD>(request.size()), const_cast<char*>(request.data())};
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(FindWindowA("EditorProbe", nullptr), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, 30000, &answer);
        const Lines lines = linesOf(probeLog());
        Lines asked(lines.begin() + std::min(before, lines.size()), lines.end());
        asked.erase(std::remove(asked.begin(), asked.end(), "done"), asked.end());
        return asked;
    }

    unsigned id(const char* name)
    {
        for (const std::string& line : ask("ids"))
            if (line.rfind(std::string("id ") + name + " ", 0) == 0)
                return static_cast<unsigned>(std::stoul(line.substr(line.rfind(' ') + 1)));
        return 0;
    }

    // The active MDI child's editor pane.
    HWND activeView()
    {
        HWND child = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
        return child ? descendant(child, 0xE900) : nullptr;
    }

    ProgramFolders folders;
    std::unique_ptr<Program> program;
    HWND frame = nullptr;
    HWND client = nullptr;
};

} // namespace

TEST(EditorsInApp, FilesOpenInTheirEditorAndExecuteScriptRunsTheScript)
{
    EditorsProgram app;
    ASSERT_TRUE(app.findFrame());

    // A script: it writes a file when it runs.
    const std::string output = app.file("ran.txt");
    const std::string script = app.file("write.vbs");
    std::ofstream(script, std::ios::binary)
        << "' Writes what it computed\r\nDim fso, f\r\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
        << "Set f = fso.CreateTextFile(\"" << output << "\", True)\r\nf.Write \"ran \" & (6 * 7)\r\nf.Close\r\n";
    ASSERT_EQ(app.ask("open " + script), (Lines{"opened 1 Script " + script}));
    HWND view = nullptr;
    ASSERT_TRUE(waitFor([&] { return (view = app.activeView()) != nullptr; }, 20));
    const unsigned execute = app.id("MID_EXECUTE_SCRIPT");
    ASSERT_NE(execute, 0u);
    EXPECT_NE(kvtest::takeScreenshot(app.frame, "scriptpad/app-script"), "");
    PostMessageA(view, WM_COMMAND, execute, 0);
    EXPECT_TRUE(waitFor([&] { return contentOf(output) == "ran 42"; }, 30)) << contentOf(output);
    EXPECT_FALSE(app.program->window("#32770", nullptr)) << "a successful script shows nothing";

    // A syntax error: one message box naming the line and the character.
    const std::string broken = app.file("broken.vbs");
    std::ofstream(broken, std::ios::binary) << "Dim a\r\nIf Then\r\n";
    ASSERT_EQ(app.ask("open " + broken), (Lines{"opened 1 Script " + broken}));
    ASSERT_TRUE(waitFor([&] { return (view = app.activeView()) != nullptr; }, 20));
    PostMessageA(view, WM_COMMAND, execute, 0);
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = app.program->window("#32770", nullptr)) != nullptr; }, 30));
    const std::string shown = textsOf(box);
    EXPECT_NE(shown.find("Line: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Char: "), std::string::npos) << shown;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitFor([&] { return app.program->window("#32770", nullptr) == nullptr; }, 20));

    // Plain text: a ".txt" by its profile, a ".log" through the any-file template.
    const std::string text = app.file("notes.txt");
    std::ofstream(text, std::ios::binary) << "bench notes\r\nline two\r\n";
    EXPECT_EQ(app.ask("open " + text), (Lines{"opened 1 Text " + text}));
    const std::string log = app.file("session.log");
    std::ofstream(log, std::ios::binary) << "12:00 connected\n";
    EXPECT_EQ(app.ask("open " + log), (Lines{"opened 1 Text " + log}));
    EXPECT_NE(kvtest::takeScreenshot(app.frame, "scriptpad/app-text"), "");

    PostMessageA(app.frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.program->exitCode(), 0u);
}
