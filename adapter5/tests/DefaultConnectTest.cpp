// The engine's default connection and connection dialog with CKavrel.exe holding no project:
// the default connection is refused with its text; a cancelled dialog changes nothing.
#include "DialogAnswerer.h"
#include "ErrorReportSupport.h"

#include "CKavrel5Adapter.h"
#include "engine/EngineImplementation.h"
#include "kcl/ScopedCoInitialize.h"

#include <gtest/gtest.h>

#include <atlbase.h>

namespace {

// Creates the engine the way a client does, by its ProgID, so the adapter has to be registered on
// the machine and COM initialized by the caller. A failure is recorded and gives a null pointer,
// which callers check before use.
ATL::CComPtr<IKavrelEngine> newEngine()
{
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(L"CKavrel.KavrelEngine", &clsid), S_OK);
    ATL::CComPtr<IKavrelEngine> engine;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKavrelEngine,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    return engine;
}

TEST(DefaultConnect, WithoutAnyProjectOrFileIsRefused)
{
    // Declared before the interface pointers, so it is destroyed after they have released their
    // objects.
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    // A default project file from an earlier run would give the engine something to open. The
    // result is ignored because the file may well not exist.
    DeleteFileA(Kavrel::EngineImplementation::defaultProjectPath().c_str());
    const ATL::CComPtr<IKavrelEngine> engine = newEngine();
    ASSERT_TRUE(engine);
    ATL::CComPtr<IOptions> options;
    ASSERT_EQ(engine->get_Options(&options), S_OK);

    EXPECT_EQ(options->DefaultConnect(), E_FAIL);
    // Read straight after the failing call: error information belongs to the thread and a later
    // call may replace it.
    const adaptertest::ErrorReport report = adaptertest::takeError();
    EXPECT_EQ(report.description, L"Could not find default project, please use Connection Dialog.");
    EXPECT_EQ(report.guid, IID_IOptions);
    // Starts at 1, so the 0 below must come from the call.
    long connected = 1;
    EXPECT_EQ(options->get_IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, 0);
}

TEST(SetupDialog, CancelledItSucceedsAndLeavesTheEngineAsItWas)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    const ATL::CComPtr<IKavrelEngine> engine = newEngine();
    ASSERT_TRUE(engine);
    ATL::CComPtr<IOptions> options;
    ATL::CComPtr<IInterpreter> interpreter;
    ASSERT_EQ(engine->get_Options(&options), S_OK);
    ASSERT_EQ(engine->get_Interpreter(&interpreter), S_OK);

    HRESULT hr = E_UNEXPECTED;
    bool shown = false;
    {
        // The answerer must exist before SetupDialog is called, since that call does not return
        // until the dialog is closed. The flag proves that a dialog really appeared.
        kvtest::DialogAnswerer cancel(IDCANCEL, [&](HWND) { shown = true; });
        hr = options->SetupDialog(0);
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(hr, S_OK) << (FAILED(hr) ? std::string(_bstr_t(adaptertest::takeError().description.c_str())) : "");
    long connected = 1;
    EXPECT_EQ(options->get_IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, 0);
    long value = 0;
    // There is still no project after the cancelled dialog.
    EXPECT_EQ(interpreter->RegisterRead(0x10, &value), E_FAIL);
    EXPECT_EQ(adaptertest::takeError().description, L"No project exists");
}

} // namespace
