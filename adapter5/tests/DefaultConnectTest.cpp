// The engine's default connection with CKavrel.exe: without any open project and without the
// default project file it is refused with its text.
#include "ErrorReportSupport.h"

#include "CKavrel5Adapter.h"
#include "engine/EngineImplementation.h"
#include "kcl/ScopedCoInitialize.h"

#include <gtest/gtest.h>

#include <atlbase.h>

namespace {

TEST(DefaultConnect, WithoutAnyProjectOrFileIsRefused)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    DeleteFileA(Kavrel::EngineImplementation::defaultProjectPath().c_str());
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"CKavrel.KavrelEngine", &clsid), S_OK);
    ATL::CComPtr<IKavrelEngine> engine;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKavrelEngine,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    ATL::CComPtr<IOptions> options;
    ASSERT_EQ(engine->get_Options(&options), S_OK);

    EXPECT_EQ(options->DefaultConnect(), E_FAIL);
    const adaptertest::ErrorReport report = adaptertest::takeError();
    EXPECT_EQ(report.description, L"Could not find default project, please use Connection Dialog.");
    EXPECT_EQ(report.guid, IID_IOptions);
    long connected = 1;
    EXPECT_EQ(options->get_IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, 0);
}

} // namespace
