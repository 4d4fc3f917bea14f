// The help tests run on a single-threaded apartment (the view's thread) over the fixture database.
#include "HintFixture.h"

#include <KavrelUtil/ObjectModel.h>
#include <cmn/testing/TempFolder.h>
#include <kcl/ScopedCoInitialize.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hinttest {

void installFolders()
{
    // Kept to the end of the process: the database stays mapped while the library is loaded.
    auto* folders = new cmn::testing::TempFolder;
    const std::string repository = folders->file("Repository");
    CreateDirectoryA(repository.c_str(), nullptr);
    std::ofstream(repository + "\\hint.xml", std::ios::binary) << kChipDatabase;
    _putenv_s("KAVREL_APPDATA_FOLDER", folders->path().c_str());
    _putenv_s("KAVREL_APPTEMP_FOLDER", folders->file("temp").c_str());
}

IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    IKV_DatabaseObjectPtr found;
    EXPECT_TRUE(database);
    if (database) {
        EXPECT_EQ(database->GetObjectByUid(_bstr_t(uid), &found), S_OK) << static_cast<const char*>(_bstr_t(uid));
    }
    return found;
}

std::string contentOf(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

namespace {

class HintEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        installFolders();
        m_com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED);
    }
    void TearDown() override { delete m_com; }

private:
    kcl::ScopedCoInitialize* m_com = nullptr;
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new HintEnvironment);

} // namespace

} // namespace hinttest

#include "HintTesting.h"

#include "Zfw/Mfc/Interfaces.h"

namespace hinttest {

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return done();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void pumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    pumpUntil([&] { return GetTickCount() - start >= milliseconds; }, milliseconds + 1000);
}

ztk::auto_ptr<Zcm::Interface> ShellFactory::createInterface(unsigned long id)
{
    if (id == FrameCommon::IAppSettings::ID)
        return ztk::auto_ptr<Zcm::Interface>(new FakeAppSettings(settings));
    if (id == Zfw::Mfc::IBarManager::ID)
        return barManager;
    return {};
}

} // namespace hinttest
