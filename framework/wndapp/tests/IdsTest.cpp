#include <windows.h>

#include <gtest/gtest.h>

#include "Zfw/Msg.h"

using Zfw::Msg;

namespace {

struct ProbeIds {
    unsigned int fileSave, appProp, openWith;
};

ProbeIds loadProbe(const char* file)
{
    ProbeIds ids{};
    HMODULE module = LoadLibraryA(file);
    EXPECT_NE(module, nullptr) << file;
    auto read = module ? reinterpret_cast<void (*)(unsigned int*)>(GetProcAddress(module, "probeIds")) : nullptr;
    EXPECT_NE(read, nullptr) << file;
    if (read)
        read(&ids.fileSave);
    return ids;
}

void loadLibrary(const char* file)
{
    ASSERT_NE(LoadLibraryA(file), nullptr) << file << " error " << GetLastError();
}

unsigned int exported(const char* module, const char* symbol)
{
    auto value = reinterpret_cast<const unsigned int*>(GetProcAddress(GetModuleHandleA(module), symbol));
    EXPECT_NE(value, nullptr) << symbol;
    return value ? *value : 0;
}

} // namespace

// One process: a module loaded before the libraries, the libraries, a module loaded after them.
TEST(ZfwMfcIds, ModulesAndLibrariesShareIdsWhateverTheLoadOrder)
{
    const ProbeIds early = loadProbe("zfwmfctest_ids_early.dll");
    loadLibrary("ZfwMfc.dll");
    loadLibrary("ZfwMfcWndApp.dll");
    const ProbeIds late = loadProbe("zfwmfctest_ids_late.dll");

    // Requested names: one id for every module, in the framework's own block.
    EXPECT_EQ(early.appProp, late.appProp);
    EXPECT_EQ(Msg::requestExistingWindowMessage("MID_APP_PROP"), late.appProp);
    const unsigned int firstOwn = Msg::kFirstId, lastOwn = Msg::kLastId;
    EXPECT_GE(late.appProp, firstOwn);
    EXPECT_LE(late.appProp, lastOwn);
    EXPECT_EQ(early.openWith, late.openWith);

    // Reserved names keep MFC's ids, also for a module that requested the name first.
    EXPECT_EQ(late.fileSave, 57603u);
    EXPECT_EQ(Msg::requestExistingWindowMessage("MID_FILE_SAVE"), 57603u);
    EXPECT_EQ(Msg::requestExistingWindowMessage("MID_FILE_CLOSE"), 57602u);
    EXPECT_EQ(Msg::requestExistingWindowMessage("MID_FILE_SAVE_AS"), 57604u);
    EXPECT_EQ(Msg::requestExistingWindowMessage("MID_FILE_PRINT_SETUP"), 57606u);

    // The open-with block: exactly 20 ids.
    const unsigned int first = Msg::requestExistingWindowMessage("MID_MENU_FILE_OPEN_WITH_FIRST");
    EXPECT_EQ(first, late.openWith);
    EXPECT_EQ(Msg::requestExistingWindowMessage("MID_MENU_FILE_OPEN_WITH_FIRST+19"), first + 19);
    EXPECT_EQ(Msg::getStringID(first + 19), "MID_MENU_FILE_OPEN_WITH_FIRST+19");
    EXPECT_NE(Msg::getStringID(first + 20).substr(0, 29), "MID_MENU_FILE_OPEN_WITH_FIRST");

    for (const char* name : {"MID_CONTROLBAR_ACTIVATE", "MID_OPEN_BUTTON", "MID_MENU_FILE_OPEN"})
        EXPECT_NE(Msg::requestExistingWindowMessage(name), 0u) << name;

    // The exported toolbar ids are the table's.
    EXPECT_EQ(exported("ZfwMfc.dll", "_ZN3Zfw3Mfc7ToolBar5Combo21MID_CBN_ENTER_PRESSEDE"),
              Msg::requestExistingWindowMessage("MID_CBN_ENTER_PRESSED"));
    EXPECT_EQ(exported("ZfwMfc.dll", "_ZN3Zfw3Mfc7ToolBar6Slider22MID_SLIDER_THUMB_MOVEDE"),
              Msg::requestExistingWindowMessage("MID_SLIDER_THUMB_MOVED"));
    EXPECT_NE(Msg::requestExistingWindowMessage("MID_CBN_ENTER_PRESSED"), 0u);

    // The bridge's message is a Windows registered message, outside the framework's table.
    const unsigned int received = exported("ZfwMfcWndApp.dll", "_ZN3Zfw3Mfc3App3Ids21MID_ZMESSAGE_RECEIVEDE");
    EXPECT_EQ(received, RegisterWindowMessageA("MID_ZMESSAGE_RECEIVED"));
    EXPECT_GE(received, 0xC000u);
    EXPECT_EQ(Msg::requestExistingWindowMessage("MID_ZMESSAGE_RECEIVED"), 0u);
}
