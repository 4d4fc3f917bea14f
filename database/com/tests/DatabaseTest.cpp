// The Database class in this process, over a repository of fixture XML files in a temp
// application data folder: the first request compiles, look-ups and searches, the failures and
// their error information, database objects read from the mapping, refused installations.
#include "DatabaseTestSupport.h"

#include <ErrorInfoHook.h>

#include <cstdlib>

using namespace dbo::testing;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_appData = new cmn::testing::TempFolder;
        s_repository = s_appData->file("Repository");
        CreateDirectoryA(s_repository.c_str(), nullptr);
        vod::testing::writeFile(s_repository + "\\scaler.xml", scalerDatabase());
        vod::testing::writeFile(s_repository + "\\timer.xml", timerDatabase());
        _putenv_s("KAVREL_APPDATA_FOLDER", s_appData->path().c_str());
    }
    static void TearDownTestSuite()
    {
        // The mapping stays while the library is loaded: the folder goes with the process.
    }

    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(com.result());
        database = createDatabase();
        ASSERT_TRUE(database);
    }

    static std::string databaseFile() { return s_repository + "\\databases.vod"; }
    static std::vector<std::string> repositoryFiles()
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((s_repository + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                names.push_back(found.cFileName);
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        return names;
    }

    ATL::CComPtr<IKV_DatabaseObject> object(const wchar_t* uid)
    {
        ATL::CComPtr<IKV_DatabaseObject> found;
        EXPECT_HRESULT_SUCCEEDED(database->GetObject(ATL::CComBSTR(uid), &found)) << narrow(uid);
        return found;
    }
    Texts find(const Texts& filter)
    {
        Array pairs(filter);
        Array found;
        EXPECT_HRESULT_SUCCEEDED(database->FindObjects(pairs.get(), found.out()));
        return found.uids();
    }

    static cmn::testing::TempFolder* s_appData;
    static std::string s_repository;
    comsupp::ScopedComInit com;
    ATL::CComPtr<IKV_Database> database;
};

cmn::testing::TempFolder* DatabaseTest::s_appData = nullptr;
std::string DatabaseTest::s_repository;

TEST_F(DatabaseTest, FirstRequestCompilesTheRepositoryAndFindsTheObject)
{
    ATL::CComPtr<IKV_DatabaseObject> chip = object(L"chip1");
    ASSERT_TRUE(chip);
    EXPECT_EQ(uidOf(chip), L"chip1");
    EXPECT_TRUE(vod::is_valid_file(databaseFile()));

    EXPECT_HRESULT_SUCCEEDED(database->CheckObject(ATL::CComBSTR(L"reg3")));
    ATL::CComPtr<IKV_DatabaseObject> byUid;
    ASSERT_HRESULT_SUCCEEDED(database->GetObjectByUid(ATL::CComBSTR(L"reg3"), &byUid));
    EXPECT_EQ(uidOf(byUid), L"reg3");

    // Every request makes a new object, also for the same uid.
    ATL::CComPtr<IKV_DatabaseObject> again = object(L"chip1");
    EXPECT_NE(static_cast<IKV_DatabaseObject*>(again), static_cast<IKV_DatabaseObject*>(chip));
}

TEST_F(DatabaseTest, UidsThatNameNoObjectFailWithTheDatabaseInterfaceAsGuid)
{
    // Empty; the text of a property value; a text the file does not hold.
    for (const wchar_t* uid : {L"", L"Scaler", L"nothing"}) {
        ATL::CComPtr<IKV_DatabaseObject> found;
        EXPECT_TRUE(failed(database->GetObject(ATL::CComBSTR(uid), &found), E_FAIL, L"invalid object uid",
                           IID_IKV_Database)) << narrow(uid);
        EXPECT_FALSE(found);
        EXPECT_TRUE(failed(database->CheckObject(ATL::CComBSTR(uid)), E_FAIL, L"invalid object uid", IID_IKV_Database));
        EXPECT_TRUE(failed(database->GetObjectByUid(ATL::CComBSTR(uid), &found), E_FAIL, L"invalid object uid",
                           IID_IKV_Database));
    }
    ATL::CComPtr<ISupportErrorInfo> support;
    ASSERT_HRESULT_SUCCEEDED(database.QueryInterface(&support));
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKV_Database), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKV_DatabaseObject), S_FALSE);
}

TEST_F(DatabaseTest, FindObjectsByIndexedAndUnindexedPairs)
{
    const struct {
        Texts filter;
        Texts uids;
    } cases[] = {
        // Indexed: both chips, across the two files.
        {{L"ObjectType", L"ElectronicComponent"}, {L"chip1", L"chip2"}},
        {{L"ObjectType", L"Connector"}, {L"conn1"}},
        // An indexed pair narrowed by an unindexed one.
        {{L"ObjectType", L"ElectronicComponent", L"Name", L"Timer"}, {L"chip2"}},
        // Unindexed only: every string group is searched.
        {{L"Name", L"CTRL"}, {L"reg1", L"reg3"}},
        {{L"ObjectType", L"Register", L"Name", L"STATUS"}, {L"reg2"}},
        // A pair given twice counts twice.
        {{L"Name", L"CTRL", L"Name", L"CTRL"}, {L"reg1", L"reg3"}},
        {{L"Name", L"nothing"}, {}},
        // An empty filter finds nothing, not everything.
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.filter), c.uids) << testing::PrintToString(c.filter.size());
        Array pairs(c.filter);
        Array found;
        ASSERT_HRESULT_SUCCEEDED(database->GetObjects(pairs.get(), found.out()));
        EXPECT_EQ(found.uids(), c.uids);
    }

    Array none;
    ASSERT_HRESULT_SUCCEEDED(database->FindObjects(nullptr, none.out()));
    EXPECT_TRUE(none.elements().empty());
    ASSERT_TRUE(none.get());
}

TEST_F(DatabaseTest, OddOrMistypedFiltersFailWithUnknownReason)
{
    Array odd(Texts{L"ObjectType", L"Register", L"Name"});
    Array found;
    EXPECT_TRUE(failed(database->FindObjects(odd.get(), found.out()), E_FAIL, L"Unknown reason.", IID_IKV_Database));

    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 0);
    EXPECT_TRUE(failed(database->FindObjects(texts, found.out()), E_FAIL, L"Unknown reason.", IID_IKV_Database));
    Array uids(Texts{L"reg1"});
    EXPECT_TRUE(failed(database->FindObjectsAmong(uids.get(), texts, found.out()), E_FAIL,
                       L"failed to find preloaded objects", IID_IKV_Database));
    SafeArrayDestroy(texts);
}

TEST_F(DatabaseTest, FindObjectsAmongKeepsTheListedUidsInFoundOrder)
{
    Array filter(Texts{L"Name", L"CTRL"});
    const struct {
        Texts uids;
        Texts kept;
    } cases[] = {
        {{L"reg3", L"chip1", L"reg1"}, {L"reg1", L"reg3"}},
        {{L"reg3", L"other"}, {L"reg3"}},
        // Exact comparison.
        {{L"REG3"}, {}},
        {{L"chip1"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        Array uids(c.uids);
        Array found;
        ASSERT_HRESULT_SUCCEEDED(database->FindObjectsAmong(uids.get(), filter.get(), found.out()));
        EXPECT_EQ(found.uids(), c.kept);
    }

    Array found;
    EXPECT_TRUE(failed(database->FindObjectsAmong(nullptr, filter.get(), found.out()), E_FAIL, L"Unknown reason.",
                       IID_IKV_Database));
}

TEST_F(DatabaseTest, DatabaseObjectReadsPropertiesFromTheMapping)
{
    ATL::CComPtr<IKV_DatabaseObject> chip = object(L"chip1");
    ASSERT_TRUE(chip);
    // A flagged property answers to its stripped name and to its full name; a missing one is
    // empty, not a failure.
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        VARIANT_BOOL present;
    } properties[] = {
        {L"Name", L"Scaler", VARIANT_TRUE},
        {L"Vendor", L"Halvex", VARIANT_TRUE},
        {L"[readonly,private]Vendor", L"Halvex", VARIANT_TRUE},
        {L"Missing", L"", VARIANT_FALSE},
    };
    for (const auto& p : properties) {
        ATL::CComBSTR value;
        ASSERT_HRESULT_SUCCEEDED(chip->GetProperty(ATL::CComBSTR(p.name), &value));
        EXPECT_STREQ(value ? static_cast<const wchar_t*>(value) : L"", p.value);
        VARIANT_BOOL present = 1;
        ASSERT_HRESULT_SUCCEEDED(chip->HasProperty(ATL::CComBSTR(p.name), &present));
        EXPECT_EQ(present, p.present) << narrow(p.name);
    }
    Array pairs;
    ASSERT_HRESULT_SUCCEEDED(chip->GetProperties(pairs.out()));
    // "Columns" is the loader's: the property names of the chip's registers.
    EXPECT_EQ(pairs.texts(), (Texts{L"ObjectType", L"ElectronicComponent", L"Name", L"Scaler",
                                    L"[readonly,private]Vendor", L"Halvex", L"Columns", L"Name,ObjectType"}));
}

TEST_F(DatabaseTest, DatabaseObjectFollowsReferencesAndCollections)
{
    ATL::CComPtr<IKV_DatabaseObject> chip = object(L"chip1");
    ASSERT_TRUE(chip);

    ATL::CComBSTR bus;
    ASSERT_HRESULT_SUCCEEDED(chip->GetReference(ATL::CComBSTR(L"Bus"), &bus));
    EXPECT_STREQ(bus, L"bus1");
    ATL::CComPtr<IKV_DatabaseObject> first, second;
    ASSERT_HRESULT_SUCCEEDED(chip->GetReferencedObject(ATL::CComBSTR(L"Bus"), &first));
    ASSERT_HRESULT_SUCCEEDED(chip->GetReferencedObject(ATL::CComBSTR(L"Bus"), &second));
    EXPECT_NE(static_cast<IKV_DatabaseObject*>(first), static_cast<IKV_DatabaseObject*>(second));
    EXPECT_EQ(uidOf(first), L"bus1");
    EXPECT_EQ(uidOf(second), L"bus1");
    Array references;
    ASSERT_HRESULT_SUCCEEDED(chip->GetReferences(references.out()));
    EXPECT_EQ(references.texts(), (Texts{L"Bus", L"bus1", L"Broken", L"nowhere"}));
    VARIANT_BOOL present = 0;
    ASSERT_HRESULT_SUCCEEDED(chip->HasReference(ATL::CComBSTR(L"Broken"), &present));
    EXPECT_EQ(present, VARIANT_TRUE);
    ASSERT_HRESULT_SUCCEEDED(chip->HasReference(ATL::CComBSTR(L"Nope"), &present));
    EXPECT_EQ(present, VARIANT_FALSE);

    Array uids, members, names, features;
    ASSERT_HRESULT_SUCCEEDED(chip->GetCollection(ATL::CComBSTR(L"Registers"), uids.out()));
    EXPECT_EQ(uids.texts(), (Texts{L"reg1", L"reg2"}));
    ASSERT_HRESULT_SUCCEEDED(chip->GetCollectionObjects(ATL::CComBSTR(L"Features"), members.out()));
    EXPECT_EQ(members.uids(), (Texts{L"featDdc", L"featCache", L"featI2c"}));
    ASSERT_HRESULT_SUCCEEDED(chip->GetCollectionNames(names.out()));
    EXPECT_EQ(names.texts(), (Texts{L"Features", L"Registers"}));
    ASSERT_HRESULT_SUCCEEDED(chip->HasCollection(ATL::CComBSTR(L"Bus"), &present));
    EXPECT_EQ(present, VARIANT_FALSE);
    // The features on the connector, and the register cache whatever the connector.
    ASSERT_HRESULT_SUCCEEDED(chip->GetConnectorFeatures(ATL::CComBSTR(L"Features"), ATL::CComBSTR(L"DDC"),
                                                        features.out()));
    EXPECT_EQ(features.uids(), (Texts{L"featDdc", L"featCache"}));
}

TEST_F(DatabaseTest, DatabaseObjectFailuresCarryItsClassIdAsGuid)
{
    ATL::CComPtr<IKV_DatabaseObject> chip = object(L"chip1");
    ASSERT_TRUE(chip);
    ATL::CComBSTR uid;
    ATL::CComPtr<IKV_DatabaseObject> target;
    Array array;

    EXPECT_TRUE(failed(chip->GetReference(ATL::CComBSTR(L"Nope"), &uid), E_FAIL, L"no reference with provided name.",
                       CLSID_DatabaseObject));
    EXPECT_TRUE(failed(chip->GetReferencedObject(ATL::CComBSTR(L"Broken"), &target), E_FAIL, L"invalid object uid",
                       CLSID_DatabaseObject));
    EXPECT_TRUE(failed(chip->GetReference(ATL::CComBSTR(L"Broken"), &uid), E_FAIL, L"invalid object uid",
                       CLSID_DatabaseObject));
    // "Bus" is a reference, not a collection.
    EXPECT_TRUE(failed(chip->GetCollection(ATL::CComBSTR(L"Bus"), array.out()), E_FAIL, L"not a collection name.",
                       CLSID_DatabaseObject));
    EXPECT_TRUE(failed(chip->GetCollectionObjects(ATL::CComBSTR(L"Nope"), array.out()), E_FAIL,
                       L"not a collection name.", CLSID_DatabaseObject));
    EXPECT_TRUE(failed(chip->GetConnectorFeatures(ATL::CComBSTR(L"Nope"), ATL::CComBSTR(L"DDC"), array.out()),
                       E_FAIL, L"not a collection name.", CLSID_DatabaseObject));
    EXPECT_TRUE(failed(chip->get_Uid(nullptr), E_INVALIDARG, L"Invalid parameter.", CLSID_DatabaseObject));
}

TEST_F(DatabaseTest, InstallationsThatCannotCompleteChangeNothing)
{
    object(L"chip1"); // the compiled file exists
    const std::vector<std::string> filesBefore = repositoryFiles();
    const std::vector<uint8_t> bytesBefore = vod::testing::readBytes(databaseFile());

    cmn::testing::TempFolder source;
    vod::testing::writeFile(source.file("extra.xml"), timerDatabase());
    CreateDirectoryA(source.file("sub").c_str(), nullptr);
    const std::wstring existing = widen(source.file("extra.xml").c_str());
    const std::wstring missing = widen(source.file("missing.xml").c_str());
    const std::wstring folder = widen(source.path().c_str());

    const struct {
        Texts paths;
        const wchar_t* message;
    } cases[] = {
        {{existing, missing}, L"input database file does not exist"},
        {{missing, existing}, L"input database file does not exist"},
        // Existing paths whose names would not stay a file of the repository folder.
        {{existing, folder + L"\\sub\\.."}, L"invalid input database file name."},
        {{folder + L"\\sub\\"}, L"invalid input database file name."},
        {{folder + L"\\sub\\."}, L"invalid input database file name."},
    };
    for (const auto& c : cases) {
        Array paths(c.paths);
        EXPECT_TRUE(failed(database->InstallDatabases(paths.get()), E_FAIL, c.message, IID_IKV_Database));
        // The ignored argument changes nothing.
        for (LONG reserved : {0L, 1L, -1L})
            EXPECT_TRUE(failed(database->InstallDatabases2(paths.get(), reserved), E_FAIL, c.message,
                               IID_IKV_Database));
    }
    EXPECT_TRUE(failed(database->InstallDatabases(nullptr), E_FAIL, L"Unknown reason.", IID_IKV_Database));

    EXPECT_EQ(repositoryFiles(), filesBefore);
    EXPECT_EQ(vod::testing::readBytes(databaseFile()), bytesBefore);
}

} // namespace
