/*
 * Puts a small chip database on disk before the converter tests run and gives them helpers to work
 * with it. A global gtest environment writes the fixture XML as converter.xml under a temp
 * folder's Repository and points KAVREL_APPDATA_FOLDER at that folder. After that, object() looks
 * up a UID through the database manager, entry() pairs the result with a value, and described()
 * turns entries back into text that a test can compare.
 */
#include "ConverterFixture.h"

#include "VodTestSupport.h"

#include <KavrelUtil/ObjectModel.h>

#include <cstdlib>
#include <fstream>

namespace convtest {
namespace {

class ChipDatabaseEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Kept to the end of the process: the database stays mapped while the library is loaded.
        auto* appData = new cmn::testing::TempFolder;
        const std::string repository = appData->file("Repository");
        CreateDirectoryA(repository.c_str(), nullptr);
        vod::testing::writeFile(repository + "\\converter.xml", vod::testing::database("DbConverter", kChipDatabase));
        _putenv_s("KAVREL_APPDATA_FOLDER", appData->path().c_str());
    }
};

// Registered during static initialization, so gtest runs its SetUp before the first test. gtest
// owns the object and deletes it.
testing::Environment* const chipDatabase = testing::AddGlobalTestEnvironment(new ChipDatabaseEnvironment);

std::string text(const _bstr_t& value)
{
    // An empty _bstr_t can convert to a null pointer, and a std::string must not be built from
    // one.
    return value.length() ? static_cast<const char*>(value) : "";
}

} // namespace

std::string ConverterTest::writeFile(const std::string& name, const std::string& bytes) const
{
    const std::string path = file(name);
    vod::testing::writeFile(path, bytes);
    return path;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool fileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

IKV_DatabaseObjectPtr object(const wchar_t* uid)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    IKV_DatabaseObjectPtr found;
    EXPECT_TRUE(database);
    // EXPECT_TRUE records a failure and goes on, so the pointer still has to be tested before the
    // call.
    if (database)
        EXPECT_HRESULT_SUCCEEDED(database->GetObjectByUid(_bstr_t(uid), &found)) << uid;
    return found;
}

DocumentConverter::EntryPtr entry(const wchar_t* uid, const std::string& value)
{
    return DocumentConverter::EntryPtr(new DocumentConverter::Entry{object(uid), value});
}

std::vector<std::string> described(const Entries& entries)
{
    std::vector<std::string> texts;
    for (const DocumentConverter::EntryPtr& item : entries) {
        BSTR uid = nullptr;
        // Passing false makes _bstr_t take over the BSTR from get_Uid instead of copying it, and
        // free it afterwards.
        const std::string name =
            item->object && SUCCEEDED(item->object->get_Uid(&uid)) ? text(_bstr_t(uid, false)) : "<none>";
        texts.push_back(name + "=" + item->value);
    }
    return texts;
}

std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const _com_error& error) {
        return text(error.Description());
    } catch (const std::exception& error) {
        return error.what();
    }
    return "<no error>";
}

} // namespace convtest
