// The database queries against the registered chip database over fixture XML, and what they
// do when no database can be created.
#include "ChipDatabaseFixture.h"
#include "KavrelUtil/KavrelUtil.h"
#include "UtilTestSupport.h"
#include "VodTestSupport.h"

#include <ErrorInfoHook.h>

#include <atlcom.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace utiltest {

std::vector<std::wstring> uidsOf(const std::vector<IKV_DatabaseObjectPtr>& objects)
{
    std::vector<std::wstring> uids;
    for (const IKV_DatabaseObjectPtr& object : objects) {
        BSTR uid = nullptr;
        // The false makes the temporary _bstr_t adopt the BSTR that get_Uid allocated instead of
        // copying it, so the string is freed at the end of the statement. A null object stops at
        // the first operand and is never called.
        uids.push_back(object && SUCCEEDED(object->get_Uid(&uid)) ? text(_bstr_t(uid, false)) : L"<none>");
    }
    return uids;
}

} // namespace utiltest

namespace {

using utiltest::codeOf;
using utiltest::comErrorOf;
using utiltest::uidsOf;
using Uids = std::vector<std::wstring>;

class ChipDatabaseEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Kept to the end of the process: the database stays mapped while the library is loaded.
        auto* appData = new cmn::testing::TempFolder;
        // The order below matters: the folder is made first because util.xml is written into it,
        // and the variable is set last, once the fixture is complete.
        const std::string repository = appData->file("Repository");
        CreateDirectoryA(repository.c_str(), nullptr);
        vod::testing::writeFile(repository + "\\util.xml", vod::testing::database("DbUtil", utiltest::kChipDatabase));
        // Changes the environment of the test process itself; it names the parent folder, not
        // "Repository".
        _putenv_s("KAVREL_APPDATA_FOLDER", appData->path().c_str());
    }
};

// The variable exists for its initialiser, which registers the environment before main runs.
// GoogleTest then calls SetUp once ahead of the first test and owns the object, so it must not be
// deleted here.
testing::Environment* const chipDatabase = testing::AddGlobalTestEnvironment(new ChipDatabaseEnvironment);

class DatabaseQueries : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no query runs on a thread whose
    // COM initialisation failed.
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(m_com.result()); }

    // Looks up a fixture object through the database manager. A missing manager or a failed lookup
    // is recorded as a non-fatal failure and the pointer is returned as it stands, possibly null,
    // so the calling test carries on.
    IKV_DatabaseObjectPtr object(const wchar_t* uid)
    {
        const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
        IKV_DatabaseObjectPtr found;
        EXPECT_TRUE(database);
        if (database) {
            EXPECT_HRESULT_SUCCEEDED(database->GetObjectByUid(_bstr_t(uid), &found));
        }
        return found;
    }

    // Outlives the locals of a test body, so the interface pointers held there are released before
    // this member is destroyed.
    comsupp::ScopedComInit m_com;
};

TEST_F(DatabaseQueries, ComponentsAndConnectorsInRecordOrder)
{
    // Seeded with a connector on purpose: connC is absent from the expected list, which shows that
    // the query replaces the content instead of appending to it.
    KavrelUtil::DatabaseObjects components{object(L"connC")};
    KavrelUtil::GetPreloadedElectronicComponentObjects(components);
    EXPECT_EQ((Uids{L"chipA", L"chipB"}), uidsOf(components));

    // The same check the other way round, with a component that must be gone from the connector
    // list.
    KavrelUtil::DatabaseObjects connectors{object(L"chipA")};
    KavrelUtil::GetAllConnectors(connectors);
    EXPECT_EQ((Uids{L"connA", L"connB", L"connC"}), uidsOf(connectors));
}

TEST_F(DatabaseQueries, ConnectorsOfAComponent)
{
    KavrelUtil::DatabaseObjects all;
    KavrelUtil::GetAllConnectors(all);
    // Holds connC, connB, connA. Filtering it for chipA must leave connB, connA, which differs
    // from the database's order and so tells the two overloads apart.
    const KavrelUtil::DatabaseObjects reversed(all.rbegin(), all.rend());
    const IKV_DatabaseObjectPtr chipA = object(L"chipA");
    const IKV_DatabaseObjectPtr chipB = object(L"chipB");

    // The chipB entry must not survive the first call.
    KavrelUtil::DatabaseObjects out{chipB};
    // From the database: in its order, not in the collection's (connB, connA).
    KavrelUtil::GetComponentPreloadedConnectors(chipA, out);
    EXPECT_EQ((Uids{L"connA", L"connB"}), uidsOf(out));
    // From a given list: in the list's order.
    KavrelUtil::GetComponentPreloadedConnectors(chipA, reversed, out);
    EXPECT_EQ((Uids{L"connB", L"connA"}), uidsOf(out));
    // No "Features": nothing.
    KavrelUtil::GetComponentPreloadedConnectors(chipB, out);
    EXPECT_TRUE(out.empty());
    // Refilled because the previous call left it empty; otherwise the check after the next call
    // would pass even if nothing were cleared.
    out = all;
    KavrelUtil::GetComponentPreloadedConnectors(chipB, all, out);
    EXPECT_TRUE(out.empty());

    // A null component raises a _com_error in both overloads, with or without a given list.
    EXPECT_EQ(E_POINTER, codeOf(comErrorOf([&] { KavrelUtil::GetComponentPreloadedConnectors(nullptr, out); })));
    EXPECT_EQ(E_POINTER, codeOf(comErrorOf([&] { KavrelUtil::GetComponentPreloadedConnectors(nullptr, all, out); })));
}

// A component description of this process: with or without the collection "Features" (one
// member, "connA"); it needs no COM.
class ATL_NO_VTABLE FakeComponentDescription : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                               public utiltest::NoDispatch<IKV_DatabaseObject> {
public:
    // QueryInterface answers for IKV_DatabaseObject and IUnknown; a request for another interface
    // fails.
    BEGIN_COM_MAP(FakeComponentDescription)
        COM_INTERFACE_ENTRY(IKV_DatabaseObject)
    END_COM_MAP()

    static IKV_DatabaseObjectPtr create(bool withFeatures)
    {
        ATL::CComObject<FakeComponentDescription>* created = nullptr;
        // CreateInstance hands back an object with a reference count of zero. The smart pointer
        // built on return takes the first reference, and releasing the last one deletes the
        // object.
        ATL::CComObject<FakeComponentDescription>::CreateInstance(&created);
        created->m_features = withFeatures;
        return IKV_DatabaseObjectPtr(created);
    }

    // The collection name is ignored: the flag given to create() decides the answer for whatever
    // is asked.
    STDMETHODIMP HasCollection(BSTR, VARIANT_BOOL* present) override
    {
        *present = m_features ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP GetCollection(BSTR, SAFEARRAY** uids) override
    {
        *uids = SafeArrayCreateVector(VT_VARIANT, 0, 1);
        LONG first = 0;
        _variant_t uid(L"connA");
        // SafeArrayPutElement stores a copy of the variant, so the local one can free its string
        // on return. The array itself passes to the caller, who has to destroy it.
        return SafeArrayPutElement(*uids, &first, &uid);
    }
    // From here on the methods just fail, so a query that came to depend on one of them would not
    // get a usable answer from this fake.
    STDMETHODIMP get_Uid(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetProperty(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetProperties(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP HasProperty(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetReference(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetReferencedObject(BSTR, IKV_DatabaseObject**) override { return E_NOTIMPL; }
    STDMETHODIMP GetReferences(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP HasReference(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCollectionObjects(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCollectionNames(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectorFeatures(BSTR, BSTR, SAFEARRAY**) override { return E_NOTIMPL; }

private:
    // Written once by create(), before the object is handed out.
    bool m_features = false;
};

// A thread that never initialises COM, in a process without a multithreaded apartment at
// that time, cannot create the database: as on a machine where it is not registered.
TEST(DatabaseQueriesWithoutDatabase, NullManagerAndEPointerQueries)
{
    // Runs on a thread of its own, outside the DatabaseQueries fixture, so no ScopedComInit
    // applies to it. The join keeps the test open until the expectations inside have been
    // recorded.
    std::thread([] {
        EXPECT_FALSE(KavrelUtil::GetDatabaseManager());

        const IKV_DatabaseObjectPtr kept = FakeComponentDescription::create(false);
        KavrelUtil::DatabaseObjects components{kept};
        EXPECT_EQ(E_POINTER, codeOf(comErrorOf([&] { KavrelUtil::GetPreloadedElectronicComponentObjects(components); })));
        // Together with the connector query below this pins down a difference between the two: on
        // the same failure one leaves the caller's list alone, the other has already emptied it.
        EXPECT_EQ(1u, components.size()) << "replaced only on success";

        KavrelUtil::DatabaseObjects connectors{kept};
        EXPECT_EQ(E_POINTER, codeOf(comErrorOf([&] { KavrelUtil::GetAllConnectors(connectors); })));
        EXPECT_TRUE(connectors.empty()) << "cleared first";

        // Without "Features" the database is not needed; with them it is.
        KavrelUtil::DatabaseObjects out{kept};
        KavrelUtil::GetComponentPreloadedConnectors(FakeComponentDescription::create(false), out);
        EXPECT_TRUE(out.empty());
        // The fake now reports a collection holding "connA", and turning that uid into an object
        // takes the database, hence E_POINTER although the component itself is valid.
        EXPECT_EQ(E_POINTER, codeOf(comErrorOf([&] {
                      KavrelUtil::GetComponentPreloadedConnectors(FakeComponentDescription::create(true), out);
                  })));
    }).join();
}

} // namespace
