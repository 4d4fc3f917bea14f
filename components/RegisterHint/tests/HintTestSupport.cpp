// The help tests run on a single-threaded apartment (the view's thread) over the fixture database.
#include "HintFixture.h"

#include "ApartmentEnvironment.h"
#include "ChipDatabaseFolder.h"
#include "HandleMessages.h"

#include <KavrelUtil/ObjectModel.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hinttest {

// Prepares the process for the help tests and implements their shared helpers. A static
// initializer registers an environment with the test framework and gives it installFolders, so the
// database file and the temp folder can be in place before a test asks for an object. The message
// helpers build on each other: pumpFor is pumpUntil with a condition on the clock.
void installFolders()
{
    const std::string data = kvtest::installChipDatabase("hint.xml", kChipDatabase);
    _putenv_s("KAVREL_APPTEMP_FOLDER", (data + "\\temp").c_str());
}

IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    IKV_DatabaseObjectPtr found;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; the caller
    // gets null after a failure.
    EXPECT_TRUE(database);
    if (database) {
        EXPECT_EQ(database->GetObjectByUid(_bstr_t(uid), &found), S_OK) << static_cast<const char*>(_bstr_t(uid));
    }
    return found;
}

std::string contentOf(const std::string& path)
{
    // Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an
    // empty text, like an empty one.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

namespace {

// The framework takes ownership of the environment. The variable exists so that the registration
// runs before main.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new kvtest::ApartmentEnvironment(installFolders));

} // namespace

} // namespace hinttest

#include "HintTesting.h"

#include "Zfw/Mfc/Interfaces.h"

namespace hinttest {

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    // Asks once more after a timeout, as the condition may have come true in the meantime.
    return kvtest::handleMessagesUntil(done, timeoutMs) || done();
}

void pumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32. The extra second lets the condition, not the timeout, end the wait.
    pumpUntil([&] { return GetTickCount() - start >= milliseconds; }, milliseconds + 1000);
}

ztk::auto_ptr<Zcm::Interface> ShellFactory::createInterface(unsigned long id)
{
    if (id == FrameCommon::IAppSettings::ID)
        return ztk::auto_ptr<Zcm::Interface>(new FakeAppSettings(settings));
    // An unset barManager gives null, the same answer as for an interface the shell does not
    // serve.
    if (id == Zfw::Mfc::IBarManager::ID)
        return barManager;
    return {};
}

} // namespace hinttest
