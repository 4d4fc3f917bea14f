// The memory-in features and the initializer in a project of this process, over the memory
// protocol of an AUX plug-in to the simulated DisplayPort sink's address space behind the AMD
// display library stand-in: the project connects the chip's features through its connector.
#include "AccessCreationStrings.h"
#include "CommandCreationStrings.h"
#include "AuxTestSupport.h"
#include "DatabaseEntry.h"
#include "PcPluginFeatures.h"
#include "PluginHostTestSupport.h"
#include "RecordingListener.h"
#include "ServerTestSupport.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"

#include <kcl/VariantArray.h>

#include <atomic>
#include <thread>

using dumptest::RecordingListener;
using streamtest::DatabaseObject;

namespace {

// Each wchar_t is cut down to a char, so only ASCII text survives. The tests use it for failure
// messages and not for comparisons.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A failed lookup is recorded with EXPECT, since ASSERT needs a void function. The caller then
// gets a null pointer and runs on, so the first failure printed is the one to look at.
IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr found;
    EXPECT_EQ(component->GetFeature(_bstr_t(uid), &found), S_OK) << narrow(uid);
    return found;
}

// Fixture for tests that run the whole path: a feature named "mem" on a chip, its connector, the
// PC's plug-in connector on the same bus, the AUX plug-in, and the sink's bytes. A test builds its
// chip first and connects the project second, then joins a transaction and transfers. Results are
// checked from the far end through m_sink, so a feature that only echoed its own data would fail.
class MemoryInOnAux : public hosttest::HostTest {
protected:
    // Both settings are global to the process and must be in place before SetUp loads the plug-in
    // and creates the project. The first supplies the table that CoClass keys are looked up in,
    // the second the function that builds the plug-in features of the PC.
    MemoryInOnAux()
    {
        CKavrel::setProgramCreationStrings(CKavrel::accessCreationStrings());
        CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures);
    }
    // Goes backwards through the setup: the project is disconnected and released while the
    // creation strings and the feature build are still set, and only then are both cleared for the
    // next test. The base fixture's destructor runs after this one.
    ~MemoryInOnAux() override
    {
        // The pointer is null when SetUp stopped at an ASSERT before CreateProject. A test may
        // have disconnected the project already; the result of this second call is ignored.
        if (m_project)
            m_project->Disconnect();
        m_project = nullptr;
        CKavrel::setPcFeatureBuild(nullptr);
        CKavrel::setProgramCreationStrings({});
    }
    // The sink is reset first so that bytes left by an earlier test cannot satisfy this one. The
    // plug-in is loaded before the project is created, because addChip expects its connector on
    // the project's first component.
    void SetUp() override
    {
        ASSERT_EQ(m_sink("reset"), "ok");
        ASSERT_TRUE(load({servertest::besideTestProgram(L"DpAmd.ckvp")}));
        ASSERT_EQ(projecttest::localRepository()->CreateProject(&m_project), S_OK);
    }

    // A chip whose memory feature "mem" of `key` reaches the sink through its connector, with
    // more features beside it; its connector on the PC connector's bus.
    IKV_ElectronicComponentPtr addChip(const wchar_t* key, std::vector<DatabaseObject> more = {})
    {
        DatabaseObject chip(L"aux-chip");
        // PhysicalConnector names the connector by its uid, "chip-conn", so the two strings must
        // stay the same. `key` becomes the CoClass of "mem", which is how one chip layout serves
        // the different memory features.
        chip.property(L"Name", L"Chip")
            .feature(DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
            .feature(DatabaseObject(L"mem").property(L"CoClass", key).property(L"PhysicalConnector", L"chip-conn"));
        for (const DatabaseObject& feature : more)
            chip.feature(feature);
        IKV_ElectronicComponentPtr component;
        EXPECT_EQ(m_project->CreateElectronicComponent(chip.object(), &component), S_OK) << narrow(hosttest::lastErrorText());
        // Component 0 of the project is the PC itself; the connector's uid is the one its AUX
        // plug-in feature carries there.
        const IKV_ElectronicComponentFeaturePtr pcConnector =
            featureOf(projecttest::componentsOf(m_project)[0], L"AUXAMD_PLUGIN-CONNECTOR-UID-0");
        // The shared BusId pairs the chip's connector with the PC's. LoadFromProperties follows
        // each SetProperty so that the connector takes up the new value, and all of this must
        // happen before the project connects, which is why it belongs to addChip and not to the
        // tests.
        for (const IKV_ElectronicComponentFeaturePtr& connector : {pcConnector, featureOf(component, L"chip-conn")}) {
            IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-aux"));
            connector->LoadFromProperties();
        }
        return component;
    }
    // The project object is itself the transaction manager, reached through another interface.
    // These are real transactions, so closing one lets go of what it joined, which the
    // two-transaction test relies on.
    IKV_TransactionPtr newTransaction()
    {
        IKV_TransactionPtr transaction;
        EXPECT_EQ(IKV_TransactionManagerPtr(m_project)->CreateTransaction(60000, &transaction), S_OK);
        return transaction;
    }

    // Body shared by the tests of "MemoryIn" and "AuxMemIn"; `key` is the CoClass for "mem". An
    // ASSERT in here leaves only this function, so a caller should have nothing after the call
    // that depends on it.
    void transfersReachTheSink(const wchar_t* key);

    kvp_test::StandInControl m_sink{L"atiadlxx.dll"};
    IKV_ProjectPtr m_project;
};

// Write then read under one joined transaction: the sink's bytes, one dump record for each
// transfer (direction 2 for the write, 1 for the read, data only); after the project's
// Disconnect the feature's own error.
void MemoryInOnAux::transfersReachTheSink(const wchar_t* key)
{
    const IKV_ElectronicComponentPtr chip = addChip(key);
    ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
    const IKV_MemoryAccessorPtr memory(featureOf(chip, L"mem"));
    const ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
    // Listening starts before the first transfer, so the write is record 0 and the read record 1.
    ASSERT_EQ(IKV_DumpDispatcherPtr(memory)->AddDumpListener(listener), S_OK);
    const IKV_TransactionPtr transaction = newTransaction();
    ASSERT_EQ(IKV_ResourcePtr(memory)->JoinTransaction(transaction), S_OK) << narrow(hosttest::lastErrorText());

    const hosttest::Array written(hosttest::byteArray({0x11, 0x22, 0x33}));
    ASSERT_EQ(memory->Write(transaction, 0x200, written.get()), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(m_sink("aux get 200 3"), "ok 11 22 33");
    // The bytes to read are placed by the control line at another address than the write, so the
    // read is proved without leaning on the write before it.
    ASSERT_EQ(m_sink("aux set 210 a5 5a"), "ok");
    SAFEARRAY* read = nullptr;
    ASSERT_EQ(memory->Read(transaction, 0x210, 2, &read), S_OK) << narrow(hosttest::lastErrorText());
    // The temporary Array lives to the end of the full expression, long enough for bytesOf to copy
    // the bytes out.
    EXPECT_EQ(hosttest::bytesOf(hosttest::Array(read).get()), (std::vector<unsigned char>{0xA5, 0x5A}));
    // Waits for the records instead of looking at once. The ASSERT on the size guards the indexing
    // below.
    const auto heard = RecordingListener::of(listener).waitFor(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].direction, 2);
    EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{0x11, 0x22, 0x33}));
    EXPECT_EQ(heard[1].direction, 1);
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{0xA5, 0x5A}));

    // Zero bytes go to the plug-in as they are; the AUX plug-in refuses an empty buffer, and its
    // answer comes back unchanged.
    read = nullptr;
    EXPECT_EQ(memory->Read(transaction, 0x210, 0, &read), static_cast<HRESULT>(0x80045F6D));
    EXPECT_NE(hosttest::lastErrorText().find(L"KVP_MemoryRead: Provided argument is null"), std::wstring::npos)
        << narrow(hosttest::lastErrorText());
    // The failed read left the out pointer alone, so there is no array to free.
    EXPECT_EQ(read, nullptr);

    EXPECT_EQ(IKV_DumpDispatcherPtr(memory)->RemoveDumpListener(listener), S_OK);
    ASSERT_EQ(m_project->Disconnect(), S_OK);
    read = nullptr;
    // The feature object outlives the disconnect because `memory` still holds it, and the
    // transaction is still open. The refusal therefore comes from the feature's own connection
    // check, with a different code from the plug-in's answer above.
    EXPECT_EQ(memory->Read(transaction, 0x210, 1, &read), static_cast<HRESULT>(0x80045F33));
    EXPECT_EQ(hosttest::lastErrorText(), L"Feature is not connected.");
}

TEST_F(MemoryInOnAux, MemoryInTransfersReachTheSink)
{
    transfersReachTheSink(L"MemoryIn");
}

// "MemoryReadMemIn" and "MemoryWriteMemIn" on the same chip, their transfers through "mem".
TEST_F(MemoryInOnAux, MemoryCommandsTransferThroughMemoryIn)
{
    // The chip needs keys from two tables: access strings for "mem" and the connector, command
    // strings for the two commands. The list is static, so it is built once and outlives this
    // test's body.
    static const std::vector<CKavrel::CreationString> keys = [] {
        std::vector<CKavrel::CreationString> all;
        for (const auto part : {CKavrel::accessCreationStrings(), CKavrel::commandCreationStrings()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    // Replaces the fixture's list and has to come before addChip, since creating the component
    // already looks up the CoClass of each feature.
    CKavrel::setProgramCreationStrings(keys);
    const IKV_ElectronicComponentPtr chip =
        addChip(L"MemoryIn", {DatabaseObject(L"write").property(L"CoClass", L"MemoryWriteMemIn"),
                              DatabaseObject(L"read").property(L"CoClass", L"MemoryReadMemIn")});
    // The commands find the memory-in feature by its type, which the chip's definition gives.
    IKV_PropertiesPtr(featureOf(chip, L"mem"))->SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"MemoryIn"));
    ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
    const IKV_CommandPtr write(featureOf(chip, L"write"));
    const IKV_CommandPtr read(featureOf(chip, L"read"));
    const IKV_TransactionPtr transaction = newTransaction();
    // Only the write command joins. The read command further down runs under the same transaction
    // without a join of its own, as both reach the sink through the one "mem" feature.
    ASSERT_EQ(IKV_ResourcePtr(write)->JoinTransaction(transaction), S_OK) << narrow(hosttest::lastErrorText());

    // At "[Address]"; the plug-in's memory takes arrays from lower bound 0 only.
    const hosttest::Array bytes(hosttest::variantArray({_variant_t(static_cast<unsigned char>(0xC1)),
                                                        _variant_t(static_cast<unsigned char>(0xC2)),
                                                        _variant_t(static_cast<unsigned char>(0xC3))}));
    // The variant gets its own copy of the array. _variant_t frees what it holds and `bytes` frees
    // its array too, so sharing one pointer would free it twice. Setting the pointer to null first
    // keeps the variant valid if the copy fails.
    _variant_t data;
    V_VT(&data) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&data) = nullptr;
    SafeArrayCopy(bytes.get(), &V_ARRAY(&data));
    // The write command takes the data first and the address second; the read command below takes
    // address, then byte count.
    const hosttest::Array writeArguments(hosttest::variantArray({data, _variant_t(0x300L)}));
    SAFEARRAY* results = nullptr;
    ASSERT_EQ(write->Execute(transaction, writeArguments.get(), &results), S_OK) << narrow(hosttest::lastErrorText());
    SafeArrayDestroy(results);
    // Each of the three variants held one byte, and they land in order from 0x300 on.
    EXPECT_EQ(m_sink("aux get 300 3"), "ok c1 c2 c3");

    ASSERT_EQ(m_sink("aux set 310 0a 0b"), "ok");
    const hosttest::Array readArguments(hosttest::variantArray({_variant_t(0x310L), _variant_t(2L)}));
    results = nullptr;
    ASSERT_EQ(read->Execute(transaction, readArguments.get(), &results), S_OK) << narrow(hosttest::lastErrorText());
    const hosttest::Array held(results);
    const kcl::detail::VariantArrayReader list(results);
    // A read gives back one result however many bytes it covers: a single variant holding the byte
    // array. The check comes before at(0) so that an empty list is not indexed.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(hosttest::bytesOf(V_ARRAY(&list.at(0))), (std::vector<unsigned char>{0x0A, 0x0B}));
}

// With a single transaction at a time the aux feature must behave just like plain memory-in, down
// to the dump records and the error after Disconnect.
TEST_F(MemoryInOnAux, AuxMemInTransfersReachTheSink)
{
    transfersReachTheSink(L"AuxMemIn");
}

// Exclusive access shown with two transactions: the second one's join blocks in another thread
// until the first is closed, while the first can still transfer.
TEST_F(MemoryInOnAux, AuxMemInLetsASecondTransactionInOnlyAfterTheFirst)
{
    const IKV_ElectronicComponentPtr chip = addChip(L"AuxMemIn");
    ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
    const IKV_MemoryAccessorPtr memory(featureOf(chip, L"mem"));
    ATL::CComPtr<ISupportErrorInfo> info;
    memory->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info));
    ASSERT_TRUE(info);
    // S_FALSE says that the feature does not promise error information for calls on this
    // interface.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IKV_Disposable), S_FALSE);

    const IKV_TransactionPtr first = newTransaction();
    ASSERT_EQ(IKV_ResourcePtr(memory)->JoinTransaction(first), S_OK) << narrow(hosttest::lastErrorText());
    const IKV_TransactionPtr second = newTransaction();
    // Written by the waiter and read by the test thread, hence atomic.
    std::atomic<bool> joined{false};
    // The thread captures locals by reference, and destroying a std::thread that is still joinable
    // ends the process. So between here and waiter.join() only EXPECT may be used, since a failing
    // ASSERT would return early.
    std::thread waiter([&] {
        // COM is initialised per thread, so the waiter needs its own call before it touches the
        // interfaces, and a matching CoUninitialize at the end.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(IKV_ResourcePtr(memory)->JoinTransaction(second), S_OK);
        joined = true;
        CoUninitialize();
    });
    const hosttest::Array block(hosttest::byteArray({1, 2, 3, 4}));
    // The holder is not held up by the one waiting: its write goes through while the second join
    // is pending.
    EXPECT_EQ(memory->Write(first, 0x300, block.get()), S_OK) << narrow(hosttest::lastErrorText());
    // Gives the waiter time to reach the join and, if the feature let it through, to set the flag.
    Sleep(300);
    EXPECT_FALSE(joined.load());
    // Closing the first transaction is what releases the waiter; without it waiter.join() would
    // not come back while the second join is blocked.
    first->Close();
    waiter.join();
    EXPECT_TRUE(joined.load());
    SAFEARRAY* read = nullptr;
    // Reading under the second transaction shows that its join took effect, and the first one's
    // bytes are there.
    ASSERT_EQ(memory->Read(second, 0x300, 4, &read), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(hosttest::bytesOf(hosttest::Array(read).get()), (std::vector<unsigned char>{1, 2, 3, 4}));
}

// An AUX plug-in offers no batch entry points: the plug-in accessor has no batch interface, so
// the batch feature connects but holds nothing to forward to.
TEST_F(MemoryInOnAux, BatchMemoryInOverAPluginWithoutBatchesRefusesTransfers)
{
    const IKV_ElectronicComponentPtr chip = addChip(L"BatchMemoryIn");
    ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
    const IKV_BatchMemoryAccessorPtr batch(featureOf(chip, L"mem"));
    // The batch interface is offered even with nothing behind it, so having the pointer does not
    // mean that batches work.
    ASSERT_TRUE(batch);
    const IKV_TransactionPtr transaction = newTransaction();
    // Requests are a flat list of address and length pairs; this is one request for 2 bytes at
    // 0x200.
    const hosttest::Array requests(hosttest::variantArray({_variant_t(0x200L), _variant_t(2L)}));
    SAFEARRAY* result = nullptr;
    EXPECT_EQ(batch->ReadBatches(transaction, requests.get(), &result), static_cast<HRESULT>(0x80045F33));
    // Single reads are refused along with the batches, although the AUX plug-in can do them: this
    // feature forwards to the batch accessor only.
    EXPECT_EQ(batch->Read(transaction, 0x200, 2, &result), static_cast<HRESULT>(0x80045F33));
    EXPECT_EQ(hosttest::lastErrorText(), L"Feature is not connected.");
}

TEST_F(MemoryInOnAux, TheInitializerWritesItsValueWhenTheProjectConnects)
{
    // Dependency names the memory feature by its uid, and RunAtConnect makes the project's Connect
    // trigger the write with no command from the test. Address and value are given as hexadecimal
    // text.
    const IKV_ElectronicComponentPtr chip =
        addChip(L"MemoryIn", {DatabaseObject(L"init")
                                  .property(L"CoClass", L"InitializationFeature")
                                  .property(L"Dependency", L"mem")
                                  .property(L"FeatureType", L"Initializer")
                                  .property(L"RunAtConnect", L"true")
                                  .property(L"RegisterAddress", L"0x100")
                                  .property(L"RegisterValue", L"0x1F2")});
    // Five filler bytes, one more than the register is wide, so the fifth shows where the write
    // stops.
    ASSERT_EQ(m_sink("aux set 100 aa aa aa aa aa"), "ok");
    ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
    // 0x1F2 is written as four bytes, lowest first: f2 01 00 00. The byte at 0x104 keeps its aa.
    EXPECT_EQ(m_sink("aux get 100 5"), "ok f2 01 00 00 aa");

    // Disconnected itself, it still writes through the memory feature it holds.
    const IKV_ElectronicComponentFeaturePtr init = featureOf(chip, L"init");
    ASSERT_EQ(init->Disconnect(), S_OK);
    // Cleared first, so the value found below can only come from the second run.
    ASSERT_EQ(m_sink("aux set 100 00 00 00 00"), "ok");
    const IKV_TransactionPtr transaction = newTransaction();
    ASSERT_EQ(IKV_ResourcePtr(init)->JoinTransaction(transaction), S_OK) << narrow(hosttest::lastErrorText());
    // No arguments are needed: address and value come from the feature's properties.
    const hosttest::Array none(hosttest::variantArray({}));
    SAFEARRAY* results = nullptr;
    ASSERT_EQ(IKV_CommandPtr(init)->Execute(transaction, none.get(), &results), S_OK) << narrow(hosttest::lastErrorText());
    if (results)
        SafeArrayDestroy(results);
    EXPECT_EQ(m_sink("aux get 100 4"), "ok f2 01 00 00");
}

// A register block in the sink's address space, read and written by the register commands over
// memory-in: the bytes in the component's byte order, a bit field merged into its register.
TEST_F(MemoryInOnAux, RegistersInTheMemorySpace)
{
    std::vector<CKavrel::CreationString> keys;
    for (const auto part : {CKavrel::accessCreationStrings(), CKavrel::commandCreationStrings()})
        keys.insert(keys.end(), part.begin(), part.end());
    // Must precede CreateElectronicComponent, which looks up the register commands' keys.
    CKavrel::setProgramCreationStrings(keys);
    // Built by hand because addChip has no way to give the component itself a property, and
    // Endianness belongs to the chip and not to a feature.
    DatabaseObject chipEntry(L"aux-chip");
    chipEntry.property(L"Name", L"Chip")
        .property(L"Endianness", L"BigEndian")
        .feature(DatabaseObject(L"chip-conn").property(L"CoClass", L"Connector"))
        .feature(DatabaseObject(L"mem")
                     .property(L"CoClass", L"MemoryIn")
                     .property(L"PhysicalConnector", L"chip-conn")
                     .property(L"FeatureType", L"MemoryIn"))
        .feature(DatabaseObject(L"read").property(L"CoClass", L"RegisterReadMemIn"))
        .feature(DatabaseObject(L"write").property(L"CoClass", L"RegisterWriteMemIn"));
    IKV_ElectronicComponentPtr chip;
    ASSERT_EQ(m_project->CreateElectronicComponent(chipEntry.object(), &chip), S_OK) << narrow(hosttest::lastErrorText());
    // The same pairing of the two connectors over BusId as in addChip.
    for (const IKV_ElectronicComponentFeaturePtr& connector :
         {featureOf(projecttest::componentsOf(m_project)[0], L"AUXAMD_PLUGIN-CONNECTOR-UID-0"), featureOf(chip, L"chip-conn")}) {
        IKV_PropertiesPtr(connector)->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-aux"));
        connector->LoadFromProperties();
    }
    ASSERT_EQ(m_project->Connect(), S_OK) << narrow(hosttest::lastErrorText());
    const IKV_CommandPtr read(featureOf(chip, L"read"));
    const IKV_CommandPtr write(featureOf(chip, L"write"));
    const IKV_TransactionPtr transaction = newTransaction();
    ASSERT_EQ(IKV_ResourcePtr(read)->JoinTransaction(transaction), S_OK) << narrow(hosttest::lastErrorText());

    ASSERT_EQ(m_sink("aux set 300 12 34 ff"), "ok");
    // Makes a register description as the database would hold it: address and width are text, the
    // width in bits.
    const auto registerAt = [](const wchar_t* address, const wchar_t* bitSize) {
        return DatabaseObject(L"R").property(L"ObjectType", L"Register").property(L"Address", address)
            .property(L"BitSize", bitSize).property(L"Name", L"R").object();
    };
    // Runs a command on a list of arguments and fetches the first result if `value` is given. The
    // vector holds bare VARIANT copies without references of their own; they stay valid because
    // the caller's _variant_t objects last until the call returns, and SafeArrayPutElement makes
    // full copies for the array.
    const auto execute = [&](IKV_Command* command, std::vector<VARIANT> arguments, unsigned long* value) {
        const hosttest::Array list([&] {
            SAFEARRAYBOUND bound{static_cast<ULONG>(arguments.size()), 0};
            SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
            for (LONG i = 0; i < static_cast<LONG>(arguments.size()); ++i)
                SafeArrayPutElement(array, &i, &arguments[i]);
            return array;
        }());
        SAFEARRAY* results = nullptr;
        const HRESULT hr = command->Execute(transaction, list.get(), &results);
        const hosttest::Array held(results);
        // Results are looked at only after success, and only for reads; writes pass a null
        // `value`.
        if (SUCCEEDED(hr) && value) {
            const kcl::detail::VariantArrayReader reader(results);
            *value = V_UI4(&reader.at(0));
        }
        return hr;
    };
    const IKV_DatabaseObjectPtr r300 = registerAt(L"0x300", L"16");
    _variant_t object(static_cast<IDispatch*>(r300));
    unsigned long value = 0;
    // Big-endian: the byte at the lower address is the high one, so 12 34 reads as 0x1234.
    ASSERT_EQ(execute(read, {object}, &value), S_OK) << narrow(hosttest::lastErrorText());
    EXPECT_EQ(value, 0x1234u);
    ASSERT_EQ(execute(write, {object, _variant_t(0xABCDUL)}, nullptr), S_OK) << narrow(hosttest::lastErrorText());
    // 0xABCD goes out high byte first. The ff at 0x302 is outside the 16 bits and stays, and the
    // next step uses it.
    EXPECT_EQ(m_sink("aux get 300 3"), "ok ab cd ff");
    // Field 4..6 of the byte 0xFF at 0x302, written 0.
    const IKV_DatabaseObjectPtr r302 = registerAt(L"0x302", L"8");
    const IKV_DatabaseObjectPtr field = DatabaseObject(L"F")
                                            .property(L"ObjectType", L"Bitfield")
                                            .property(L"StartBit", L"4")
                                            .property(L"EndBit", L"6")
                                            .property(L"Name", L"F")
                                            .object();
    // The field has no address of its own. It finds its byte through this reference, which is an
    // object and so cannot be given as a text property.
    IKV_MutableDatabaseObjectPtr(field)->SetReference(_bstr_t(L"Register"), r302);
    ASSERT_EQ(execute(write, {_variant_t(static_cast<IDispatch*>(field)), _variant_t(0UL)}, nullptr), S_OK)
        << narrow(hosttest::lastErrorText());
    // Bits 4 to 6, both ends included, are the mask 0x70. Clearing them in 0xFF leaves 0x8F, so
    // bits 0 to 3 and bit 7 were read and written back.
    EXPECT_EQ(m_sink("aux get 302 1"), "ok 8f");
    // Puts the access strings back before the local `keys` goes out of scope.
    CKavrel::setProgramCreationStrings(CKavrel::accessCreationStrings());
}

} // namespace
