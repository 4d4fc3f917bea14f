// Register blocks of chips in CKavrel.exe: a chip whose component has a "RegisterAccessor"
// feature gives its registers that accessor, usable from any thread through the Global
// Interface Table; a chip without one gives none, without error. This thread is a
// single-threaded apartment, as the GUI's is; the loader's workers and the checking thread are
// in the multithreaded one.
#include "ModelTestSupport.h"

#include "model/RegisterEntryCollection.h"

#include "ServerTestSupport.h"

#include <ErrorInfoHook.h>
#include <KavrelUtil/ObjectModel.h>

#include <gtest/gtest.h>

#include <thread>

using KavrelCtrls::RegisterEntry;
using KavrelCtrls::RegisterEntryCollection;
using KavrelCtrls::RegisterEntryGroup;
using ctltest::mutableObject;

namespace {

// Holds this thread's apartment open from before the first test to after the last, so that no
// interface pointer of a test outlives COM. It is kept by pointer because it begins in SetUp and
// not when the environment object is built.
class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Comes first so that the database is in place before a test starts the server or looks up
        // a block.
        ctltest::installChipDatabase();
        m_com = new comsupp::ScopedComInit(COINIT_APARTMENTTHREADED);
        ASSERT_HRESULT_SUCCEEDED(m_com->result());
    }
    void TearDown() override { delete m_com; }

private:
    comsupp::ScopedComInit* m_com = nullptr;
};

// Registered during static initialization, before the tests run. The framework owns the
// environment and deletes it, so nothing here may; the variable only gives the call a place to
// happen.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Builds one entry for a chip's "Features" collection. The uid is what other entries refer to and
// what GetFeature finds it by later; CoClass is set last, so it would replace one given among the
// properties.
IKV_DatabaseObjectPtr feature(const wchar_t* uid, const wchar_t* coClass, ctltest::Properties properties)
{
    const IKV_MutableDatabaseObjectPtr entry = mutableObject(properties);
    entry->SetUid(_bstr_t(uid));
    entry->SetProperty(_bstr_t(L"CoClass"), _bstr_t(coClass));
    return IKV_DatabaseObjectPtr(entry);
}

// Takes over the string and frees it, so the caller must not use or free it afterwards. A null
// string gives an empty text.
std::wstring text(BSTR value)
{
    const _bstr_t held(value, false);
    return held.length() ? static_cast<const wchar_t*>(held) : L"";
}

// Has to be called on the thread of the failed call and right after it: GetErrorInfo hands over
// the thread's error object and clears it, so a second call finds nothing and returns an empty
// text.
std::wstring lastErrorText()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return L"";
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    return text(description);
}

// Gives each test a repository and a project of its own. A fatal failure in SetUp keeps the test
// body from running, so the bodies use m_project without checking it.
class RegistersInServer : public testing::Test {
protected:
    void SetUp() override
    {
        m_repository = KavrelUtil::GetRepository(0x06030000);
        ASSERT_TRUE(m_repository);
        ASSERT_EQ(m_repository->CreateProject(&m_project), S_OK);
    }
    void TearDown() override
    {
        // Nothing of the server stays referenced when the process ends.
        m_project = nullptr;
        m_repository = nullptr;
    }

    // Creates a chip with the given features. A failure is recorded with the server's error text
    // but does not stop the test: the caller gets a null pointer and has to assert on it.
    IKV_ElectronicComponentPtr component(const wchar_t* uid, std::initializer_list<IKV_DatabaseObjectPtr> features)
    {
        const IKV_MutableDatabaseObjectPtr chip = mutableObject({});
        chip->SetUid(_bstr_t(uid));
        for (const IKV_DatabaseObjectPtr& entry : features)
            chip->AddToCollection(_bstr_t(L"Features"), entry);
        IKV_ElectronicComponentPtr made;
        const HRESULT hr = m_project->CreateElectronicComponent(IKV_DatabaseObjectPtr(chip), &made);
        // Read before any other COM call can replace the error object, and only after a failure,
        // as a text found after success would belong to something older.
        const std::wstring error = FAILED(hr) ? lastErrorText() : L"";
        EXPECT_EQ(hr, S_OK) << std::string(error.begin(), error.end());
        return made;
    }

    // A chip over serial-one on TcpIn with the register commands, a register cache and the
    // accessor over them.
    IKV_ElectronicComponentPtr chipWithAccessor()
    {
        // The entries refer to each other in two ways. PhysicalConnector and Dependency give a uid
        // ("tcp-connector", "stream"), while Read and Write of the accessor spell the Name of the
        // commands. Renaming one means changing both places.
        return component(
            L"accessor-chip",
            {feature(L"tcp-connector", L"Connector", {}),
             feature(L"stream", L"TcpIn", {{L"PhysicalConnector", L"tcp-connector"}, {L"address", L"127.0.0.1"}, {L"port", L"1"}}),
             feature(L"serial-one", L"SerialOneMessenger",
                     {{L"Dependency", L"stream"}, {L"FeatureType", L"Messenger"}, {L"User", L"true"}}),
             feature(L"registerreadbydbo", L"RegisterReadByDBO",
                     {{L"Name", L"RegisterReadByDBO"}, {L"FeatureType", L"Command"}, {L"WorkingMode", L"16bit"}}),
             feature(L"registerwritebydbo", L"RegisterWriteByDBO",
                     {{L"Name", L"RegisterWriteByDBO"}, {L"FeatureType", L"Command"}, {L"WorkingMode", L"16bit"}}),
             feature(L"cache", L"RegisterCache", {{L"FeatureType", L"RegisterCache"}, {L"CacheAllRegisters", L"true"}}),
             feature(L"accessor", L"RegisterAccessor",
                     {{L"FeatureType", L"RegisterAccessor"}, {L"Read", L"RegisterReadByDBO"}, {L"Write", L"RegisterWriteByDBO"}})});
    }

    IKV_ProjectRepositoryPtr m_repository;
    IKV_ProjectPtr m_project;
};

// What another thread finds behind a register's accessor: whether it is the chip's feature
// "accessor", and its "FeatureType".
struct AccessorSeen {
    // The defaults are the answer for a register without an accessor, for which the checking
    // thread returns early.
    bool present = false;
    bool isTheChipsAccessor = false;
    std::wstring featureType;
};

// Returns plain data, because interface pointers obtained on the other thread belong to its
// apartment and must not leave it. This thread pumps no messages while it waits in join, so a call
// that had to come back into its apartment would hang the test instead of failing it.
AccessorSeen seenFromAnotherThread(const ztk::auto_ptr<KavrelCtrls::Register>& reg)
{
    AccessorSeen seen;
    std::thread([&] {
        // Declared first so that it is destroyed last: the pointers below have to be released
        // before the thread leaves COM.
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        // get hands out a reference valid for the calling thread's apartment, and the false takes
        // it over without adding another.
        const IKV_RegisterAccessorPtr accessor(reg->getAccessor().get(), false);
        const IKV_ElectronicComponentPtr chip(reg->getElectronicComponent().get(), false);
        seen.present = accessor != nullptr;
        if (!accessor || !chip)
            return;
        IKV_ElectronicComponentFeaturePtr byUid;
        if (chip->GetFeature(_bstr_t(L"accessor"), &byUid) == S_OK && byUid) {
            // COM defines object identity through IUnknown alone. Pointers to other interfaces may
            // differ for one and the same object, so comparing accessor with byUid directly would
            // prove nothing.
            IUnknown* a = nullptr;
            IUnknown* b = nullptr;
            accessor->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
            byUid->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
            seen.isTheChipsAccessor = a && a == b;
            if (a)
                a->Release();
            if (b)
                b->Release();
        }
        // Another interface of the same object; the pointer is null if the accessor does not offer
        // it, and featureType then stays empty.
        const IKV_PropertiesPtr properties(accessor);
        BSTR type = nullptr;
        if (properties && properties->GetProperty(_bstr_t(L"FeatureType"), &type) == S_OK)
            seen.featureType = text(type);
    }).join();
    return seen;
}

TEST_F(RegistersInServer, RegistersOfABlockCarryTheChipsRegisterAccessor)
{
    const IKV_ElectronicComponentPtr chip = chipWithAccessor();
    ASSERT_TRUE(chip);
    RegisterEntryCollection collection;
    // The block loads through the task group of the collection, which is therefore declared first
    // and outlives this reference to the block.
    const auto block = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-output"), chip,
                                                               collection.getLoadBlocksTaskGroup());
    collection.setGroups({block});
    RegisterEntry::Rows rows;
    collection.getTopLevelRegisterEntries(rows, false);
    // Stops the test on any other result, since the lines below use rows.front().
    ASSERT_EQ(ctltest::namesOf(rows), (std::vector<std::string>{"CTRL"}));
    // Asked after the listing, which has returned the block's rows, so the outcome of the load is
    // settled by now.
    EXPECT_FALSE(block->isRegisterBlockLoadFailed()) << block->getLoadError();

    // Built on a loader worker, checked on a thread of its own.
    const AccessorSeen seen = seenFromAnotherThread(rows.front()->getRegister());
    EXPECT_TRUE(seen.present);
    EXPECT_TRUE(seen.isTheChipsAccessor);
    EXPECT_EQ(seen.featureType, L"RegisterAccessor");

    // Its bit fields, built on this thread, share it.
    const RegisterEntry::Rows& fields = rows.front()->getSubRegisters();
    // A fatal check because fields.back() is undefined on an empty list.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_TRUE(seenFromAnotherThread(fields.back()->getRegister()).isTheChipsAccessor);
    // And so does this thread.
    const IKV_RegisterAccessorPtr here(rows.front()->getRegister()->getAccessor().get(), false);
    EXPECT_TRUE(here);
}

// A listing finds the chip's accessor once and every block's registers share it and the chip,
// one table registration each.
TEST_F(RegistersInServer, BlocksMadeWithOneChipAccessShareItsRegistrations)
{
    const IKV_ElectronicComponentPtr chip = chipWithAccessor();
    ASSERT_TRUE(chip);
    // Does the search for the accessor once, up front; both blocks below are given this object in
    // place of the chip.
    const KavrelCtrls::ChipRegisterAccess access(chip);
    ASSERT_FALSE(access.accessor().empty());
    RegisterEntryCollection collection;
    const auto output = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-output"), access,
                                                                collection.getLoadBlocksTaskGroup());
    const auto timing = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-timing"), access,
                                                                collection.getLoadBlocksTaskGroup());
    collection.setGroups({output, timing});
    RegisterEntry::Rows rows;
    collection.getTopLevelRegisterEntries(rows, false);
    // The rows follow the order of setGroups: CTRL from the first block, then the two of the
    // second.
    ASSERT_EQ(ctltest::namesOf(rows), (std::vector<std::string>{"CTRL", "HTOTAL", "VTOTAL"}));
    for (const auto& row : rows) {
        // Compares the registrations and not the pointers, because separate registrations of one
        // accessor would also lead to the same object. Equal ones show that no register added an
        // entry of its own.
        EXPECT_EQ(row->getRegister()->getAccessor().registration(), access.accessor().registration());
        EXPECT_EQ(row->getRegister()->getElectronicComponent().registration(), access.component().registration());
    }
    EXPECT_TRUE(seenFromAnotherThread(rows.back()->getRegister()).isTheChipsAccessor);
    EXPECT_EQ(output->get_name(), "Output");

    // What it refuses, as a block made with the chip does.
    try {
        // The braces matter: with parentheses this would declare a function, nothing would be
        // constructed and nothing thrown.
        const KavrelCtrls::ChipRegisterAccess none{IKV_ElectronicComponentPtr()};
        ADD_FAILURE() << "a null chip was taken";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
    try {
        // The access is valid here, so the E_POINTER can only be about the missing block.
        RegisterEntryGroup::createRegisterBlock(IKV_DatabaseObjectPtr(), access, collection.getLoadBlocksTaskGroup());
        ADD_FAILURE() << "a null block was taken";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

TEST_F(RegistersInServer, AChipWithoutRegisterAccessorGivesNone)
{
    // The chip has a feature, just not an accessor, so the search runs through a collection that
    // is not empty and still finds nothing.
    const IKV_ElectronicComponentPtr chip = component(
        L"plain-chip", {feature(L"cache", L"RegisterCache", {{L"FeatureType", L"RegisterCache"}})});
    ASSERT_TRUE(chip);
    RegisterEntryCollection collection;
    const auto block = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-timing"), chip,
                                                               collection.getLoadBlocksTaskGroup());
    RegisterEntry::Rows rows;
    // The block is asked directly, without being put into the collection's groups first.
    block->get_registers(rows, true, false);
    ASSERT_EQ(ctltest::namesOf(rows), (std::vector<std::string>{"HTOTAL", "VTOTAL"}));
    EXPECT_FALSE(block->isRegisterBlockLoadFailed());
    for (const auto& row : rows) {
        // A missing accessor is not a load failure: the registers are there, their accessor is
        // empty on this and on another thread, and they still hold their chip.
        EXPECT_TRUE(row->getRegister()->getAccessor().empty());
        EXPECT_FALSE(seenFromAnotherThread(row->getRegister()).present);
        EXPECT_FALSE(row->getRegister()->getElectronicComponent().empty());
    }
}

} // namespace

namespace {

// Registers hold their chip and accessor, proxies of CKavrel.exe's objects, through the Global
// Interface Table; once they are gone the server owes this process nothing and leaves on idle.
TEST(RegistersInServerLifetime, ReleasedRegistersLeaveTheServerFree)
{
    // A server of an earlier test may still be on its way out. Waiting for it makes sure that the
    // newest one, opened below, is the one this test started.
    servertest::waitUntilNoServerRuns();
    // Declared outside the inner block, because the wait comes after that block has released each
    // reference to the server.
    HANDLE server = nullptr;
    {
        const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
        ASSERT_TRUE(repository);
        // Opened once GetRepository has brought the server up, and before the references go, while
        // it is certain to be running.
        server = servertest::openNewestServer();
        ASSERT_NE(server, nullptr);
        IKV_ProjectPtr project;
        ASSERT_EQ(repository->CreateProject(&project), S_OK);
        const IKV_MutableDatabaseObjectPtr chipEntry = mutableObject({});
        chipEntry->SetUid(_bstr_t(L"accessor-chip"));
        // The accessor feature alone is enough here; no register is read or written, so the
        // commands and the stream are left out.
        chipEntry->AddToCollection(_bstr_t(L"Features"),
                                   feature(L"accessor", L"RegisterAccessor", {{L"FeatureType", L"RegisterAccessor"}}));
        IKV_ElectronicComponentPtr chip;
        ASSERT_EQ(project->CreateElectronicComponent(IKV_DatabaseObjectPtr(chipEntry), &chip), S_OK);

        RegisterEntryCollection collection;
        const auto block = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-output"), chip,
                                                                   collection.getLoadBlocksTaskGroup());
        // And blocks that share one access to the chip.
        const KavrelCtrls::ChipRegisterAccess access(chip);
        const auto shared = RegisterEntryGroup::createRegisterBlock(ctltest::databaseObject(L"block-timing"), access,
                                                                    collection.getLoadBlocksTaskGroup());
        RegisterEntry::Rows rows;
        shared->get_registers(rows, true, false);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(seenFromAnotherThread(rows.front()->getRegister()).isTheChipsAccessor);
        // The same vector is used again: it held two rows and has one afterwards, so get_registers
        // replaces the content and the references to the timing rows go with it.
        block->get_registers(rows, true, false);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(seenFromAnotherThread(rows.front()->getRegister()).isTheChipsAccessor);
        // Asking for the bit fields also builds them, so their hold on the chip and the accessor
        // is part of what has to be released.
        EXPECT_EQ(rows.front()->getSubRegisters().size(), 3u);
    }
    // The handle is signaled when the process ends. The 30 seconds leave room for the server's
    // idle time; one forgotten reference makes the wait run out and the check fail.
    EXPECT_EQ(WaitForSingleObject(server, 30000), WAIT_OBJECT_0);
    CloseHandle(server);
}

} // namespace
