// A plain console client without MFC of its own loads the regular test DLL, asks it what it
// sees under its own module state, and unloads it.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Loads the regular test DLL into a process that has no MFC, calls its exports by name and
// compares what they report. The first test covers the probe text, the unload lock and the exit
// note, in that order, since the exit note can come only from unloading. The second makes
// initialisation fail through an environment variable.
typedef void (*ProbeFn)(char*, int);
typedef void (*LockFn)(int);
typedef void (*ExitCallback)(const char*);
typedef void (*SetExitCallbackFn)(ExitCallback);
typedef HRESULT(__stdcall* CanUnloadFn)();

std::string g_exitNote;
void noteExit(const char* note) { g_exitNote = note; }

template <class F>
F entry(HMODULE module, const char* name)
{
    // The step through void* avoids compiler warnings about casting between unrelated function
    // pointer types.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(MfcRegularDll, RunsItsApplicationUnderItsOwnStateAndUnloads)
{
    ASSERT_EQ(GetModuleHandleA("mfc.dll"), nullptr) << "the client must start without MFC";
    HMODULE dll = LoadLibraryA("mfc_test_regular.dll");
    ASSERT_NE(dll, nullptr) << GetLastError();

    char probe[1024] = {};
    entry<ProbeFn>(dll, "RegularProbe")(probe, sizeof probe);
    EXPECT_STREQ(probe,
                 "initialised=1\nown_app=1\nown_resources=1\nown_instance=1\ntext=text of the regular library\n"
                 "name=Regular Test App\noutside_app=0\noutside_resources_own=0\n");

    auto canUnload = entry<CanUnloadFn>(dll, "DllCanUnloadNow");
    auto lock = entry<LockFn>(dll, "RegularLock");
    EXPECT_EQ(canUnload(), S_OK);
    lock(1);
    EXPECT_EQ(canUnload(), S_FALSE);
    lock(0);
    EXPECT_EQ(canUnload(), S_OK);

    // The callback must be set before FreeLibrary, because ExitInstance calls it during the
    // unload; noteExit lives in the client, so it outlasts the DLL.
    entry<SetExitCallbackFn>(dll, "RegularSetExitCallback")(noteExit);
    EXPECT_TRUE(FreeLibrary(dll));
    EXPECT_EQ(GetModuleHandleA("mfc_test_regular.dll"), nullptr);
    EXPECT_EQ(g_exitNote, "exit under own state");
}

TEST(MfcRegularDll, FailingInitInstanceFailsTheLoad)
{
    SetEnvironmentVariableA("KV_MFC_TEST_FAIL_INIT", "1");
    HMODULE dll = LoadLibraryA("mfc_test_regular.dll");
    // Removed at once, since the second load below runs in the same process and would fail too.
    SetEnvironmentVariableA("KV_MFC_TEST_FAIL_INIT", nullptr);
    EXPECT_EQ(dll, nullptr);
    if (dll)
        FreeLibrary(dll);
    // A later load succeeds.
    dll = LoadLibraryA("mfc_test_regular.dll");
    ASSERT_NE(dll, nullptr);
    FreeLibrary(dll);
}

} // namespace
