// "Import Document..." in the real program: AppKavrel.exe with the MDI shell, the document
// manager, RegisterSheet.zcm and the probe on the board harness, a chip of the test's own in the
// chip database beside the board's. The command posted to the main frame shows the convert
// dialog; a ".kvd" source typed in asks for a chip (screenshot); Cancel converts nothing. (The
// conversion itself is driven in registersheet_load_tests.)
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ProgramHarness.h"
#include "Screenshot.h"

#include "kcl/ScopedCoInitialize.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace appkavreltest;

namespace {

constexpr int kSourceBox = 6008;
constexpr int kTargetBox = 6010;
constexpr int kChipList = 6012;

const char* const kImportChip = R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="DbImport" version="1" file_version="2" ckavrel_version="7">
  <object uid="chipX"><property name="ObjectType">ElectronicComponent</property><property name="Name">CHIP-X</property>
    <collection name="Registers"><object_ref uid="x-ctrl"/></collection></object>
  <object uid="x-ctrl"><property name="ObjectType">Register</property><property name="Name">CTRL</property>
    <property name="Address">0x10</property><object_ref name="ParentElectronicComponent" uid="chipX"/></object>
</database>
)";

unsigned probedId(const std::string& log, const char* name)
{
    HWND probe = nullptr;
    waitFor([&] { return (probe = FindWindowA("RegisterSheetProbe", nullptr)) != nullptr; }, 30);
    const char request[] = "ids";
    COPYDATASTRUCT data{0, static_cast<DWORD>(std::strlen(request)), const_cast<char*>(request)};
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(probe, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000, &answer);
    for (const std::string& line : linesOf(log))
        if (line.rfind(std::string("id ") + name + " ", 0) == 0)
            return static_cast<unsigned>(std::stoul(line.substr(line.rfind(' ') + 1)));
    return 0;
}

void setText(HWND window, const std::string& text)
{
    SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 10000, nullptr);
}

} // namespace

TEST(RegisterSheetApp, ImportDocumentShowsTheConvertDialog)
{
    ProgramFolders folders({{"MdiShell.zcm", "MdiShell"},
                            {"DocKeeper.zcm", "DocKeeper"},
                            {"RegisterSheet.zcm", "RegisterSheet"},
                            {"registersheet_probe.zcm", "SheetProbe"}});
    waitForServerToLeave();
    SimulatedBoard board;
    const std::string probeLog = folders.temp() + "\\probe.log";
    _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
    _putenv_s("KV_REGISTERSHEET_PROBE_LOG", probeLog.c_str());
    writeChipDatabase(folders.data(), board.dataPort());
    std::ofstream(folders.data() + "\\Repository\\import.xml", std::ios::binary) << kImportChip;
    CreateDirectoryA((folders.data() + "\\KavrelApp").c_str(), nullptr);
    {
        const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
        writeSettingsFile(folders.defaultSettingsFile());
    }
    const std::string source = folders.temp() + "\\old.kvd";
    std::ofstream(source, std::ios::binary) << "DUMMY 000 CTRL 10 RW 5\r\n";
    const std::string target = folders.temp() + "\\converted.csv";

    Program program(folders);
    HWND frame = nullptr;
    ASSERT_TRUE(waitFor([&] { return (frame = program.window(nullptr, nullptr)) != nullptr; })) << "no main frame";
    const unsigned import = probedId(probeLog, "MID_REGISTER_IMPORT_DOCUMENT");
    ASSERT_NE(import, 0u);

    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(import, 0), 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = program.window("#32770", "Import Register Document")) != nullptr; }, 30));
    setText(GetDlgItem(dialog, kSourceBox), source);
    setText(GetDlgItem(dialog, kTargetBox), "converted");
    HWND chips = GetDlgItem(dialog, kChipList);
    const auto number = [](HWND window, UINT message) {
        DWORD_PTR value = 0;
        SendMessageTimeoutA(window, message, 0, 0, SMTO_ABORTIFHUNG, 10000, &value);
        return static_cast<long long>(static_cast<LONG_PTR>(value));
    };
    // A ".kvd" file needs a chip: the list offers "<select chip>" and the database's chips, and
    // OK waits for a choice.
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(chips) != FALSE; }, 10));
    EXPECT_GE(number(chips, CB_GETCOUNT), 2);
    EXPECT_EQ(number(chips, CB_GETCURSEL), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_FALSE(kvtest::takeScreenshot(dialog, "registersheet/import-document").empty());
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }, 20));
    // Cancel converts nothing and says nothing.
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(program.window("#32770", nullptr), nullptr);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.exitCode(), 0u);
    EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
}
