// The editors in the real program: AppKavrel.exe with the MDI shell, the document manager,
// ScriptPad.zcm, TextPane.zcm and the GUI probe (tools/guiprobe), the shipped profiles
// beside the program. Files opened through the document manager land in the right editor (a
// ".vbs" in ScriptPad, a ".txt" and a ".log" in TextPane); Execute Script posted to the script
// view runs the script (it writes a file the test reads); a script with a syntax error shows
// one message box with the line and character. Screenshots under build/artifacts/scriptpad/.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "ProgramHarness.h"
#include "Screenshot.h"

using namespace appkavreltest;

namespace {

// The first visible window below the parent with the id.
HWND descendant(HWND parent, int id)
{
    return guiprobe::descendantWhere(parent, [&](HWND child) { return GetDlgCtrlID(child) == id && IsWindowVisible(child); });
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
                   {"TextPane.zcm", "TextPane"}, guiProbe()}),
          probe(folders.probeLog())
    {
        copyFolder(binFolder() + "\\ScriptPad", folders.program() + "\\ScriptPad");
        copyFolder(binFolder() + "\\TextEditor", folders.program() + "\\TextEditor");
        _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
        program = std::make_unique<Program>(folders);
    }

    std::string file(const std::string& name) const { return folders.temp() + "\\" + name; }

    bool findFrame()
    {
        frame = program->mainFrame();
        client = frame ? FindWindowExA(frame, nullptr, "MDIClient", nullptr) : nullptr;
        return client && probe.present();
    }

    // The probe's answer to a request.
    Lines ask(const std::string& request) const { return probe.ask(request); }

    unsigned id(const char* name) const { return probe.commandId(name); }

    // The active MDI child's editor pane.
    HWND activeView()
    {
        HWND child = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
        return child ? descendant(child, 0xE900) : nullptr;
    }

    ProgramFolders folders;
    guiprobe::Probe probe;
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
