// The memory-in, aux memory-in and batch memory-in features in process, over the plug-in host's
// memory factory on the test plug-in's memory, found through the chip's connector.
#include "AccessCreationStrings.h"
#include "ChainFakes.h"
#include "PluginHostTestSupport.h"
#include "RecordingListener.h"

#include "MemoryAccessorFactoryImp.h"
#include "RegAccessorMemImp.h"
#include "RegisterBytes.h"
#include "TestCommands.h"
#include "transactions/ProjectTransactions.h"

#include <kcl/VariantArray.h>

#include <atomic>
#include <thread>

using dumptest::RecordingListener;
using namespace hosttest;

namespace {

// The protocol id must match the one that start() declares to the test plug-in. One test swaps the
// whole text for "nothing" to see the lookup fail.
constexpr wchar_t kMemoryFilter[] = L"FeatureType MemOut protocol_UID {2F9F282B-71DB-4c9a-A68A-392267817A78} ";

// Fixture for one memory feature on a fake chip, whose connector leads to the real memory factory
// over a scripted test plug-in. The plug-in logs the calls it gets, and the tests compare that log
// as well as the results: it shows how many calls a transfer took, and an empty log shows that a
// refusal happened before the plug-in. Each test calls start() itself, because the feature's key
// and the plug-in's variant differ.
class MemoryInTest : public HostTest {
protected:
    MemoryInTest() { CKavrel::setProgramCreationStrings(CKavrel::accessCreationStrings()); }
    // Builds the chain from the far end: plug-in, factory, chip, then the feature's Connect.
    // `variant` picks the plug-in's set of entry points ("nobatch" leaves out batches), and
    // `registers` adds a little-endian register accessor on top. An ASSERT here returns to the
    // test, which carries on with m_memory still null.
    void start(const wchar_t* creationKey, const wchar_t* variant = L"full", bool registers = false)
    {
        m_plugin = std::make_unique<TestPlugin>(m_folder, L"p.ckvp", variant);
        // The plug-in's name, device and protocol are set before load(), so that the host finds
        // them when it loads the plug-in.
        m_plugin->control(L"name TEST_PLUGIN");
        m_plugin->control(L"device DEV {bus}");
        m_plugin->control(L"protocol Memory {2F9F282B-71DB-4c9a-A68A-392267817A78}");
        load({m_plugin->path()});
        m_factory = createFactory<CKavrel::MemoryAccessorFactoryImp>(0);
        // The factory is connected before the feature, which otherwise refuses with "Out feature
        // is not connected".
        IKV_ElectronicComponentFeaturePtr(m_factory.p)->Connect();
        m_chip = std::make_unique<chaintest::Chip>(creationKey);
        m_chip->connector->filter = kMemoryFilter;
        m_chip->connector->factory = IKV_ElectronicComponentFeaturePtr(m_factory.p);
        IKV_PropertiesPtr(m_chip->link)->SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"MemoryIn"));
        ASSERT_EQ(m_chip->link->Connect(), S_OK) << narrow(errorText());
        m_memory = m_chip->link;
        if (registers)
            addRegisterAccessor(L"true");
        // Drops the lines logged during setup, so a test compares only the calls it makes itself.
        m_plugin->takeLog();
    }
    // Releases the users before what they use: register accessor, memory feature, chip. The
    // factory and the plug-in follow as members, in reverse order of declaration.
    ~MemoryInTest() override
    {
        m_registers = nullptr;
        m_memory = nullptr;
        m_chip.reset();
    }
    static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    // Joins the memory feature with a fake transaction that has just an id. It has no completion
    // to wait for, so tests where one join waits for another use project transactions.
    ATL::CComPtr<IKV_Transaction> joined(long id = 1)
    {
        ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(id);
        EXPECT_EQ(IKV_ResourcePtr(m_memory)->JoinTransaction(transaction), S_OK) << narrow(errorText());
        return transaction;
    }
    // The caller keeps the listener, both to read its records and to remove it before
    // disconnecting.
    ATL::CComPtr<IKV_DumpListener> listen()
    {
        ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
        EXPECT_EQ(IKV_DumpDispatcherPtr(m_memory)->AddDumpListener(listener), S_OK);
        return listener;
    }

    // The first call creates the accessor and adds it to the chip. A later call disconnects the
    // same object and connects it again with another byte order, so pointers and the joined
    // transaction stay in use.
    void addRegisterAccessor(const wchar_t* littleEndian)
    {
        if (m_registers) {
            IKV_ElectronicComponentFeaturePtr(m_registers)->Disconnect();
        } else {
            m_registers = IKV_RegisterAccessorPtr(CKavrel::createByCreationString(_bstr_t(L"RegAccessorMem")));
            ASSERT_TRUE(m_registers);
            // The uid is given before the feature is added to the component.
            IKV_ElectronicComponentFeaturePtr(m_registers)->put_Uid(_bstr_t(L"regs"));
            ASSERT_EQ(ATL::CComQIPtr<IKV_ElectronicComponentAccessor>(m_chip->component.GetInterfacePtr())->AddFeature(IKV_ElectronicComponentFeaturePtr(m_registers)), S_OK);
        }
        const IKV_ElectronicComponentFeaturePtr feature(m_registers);
        // The order matters: property, then LoadFromProperties to take it up, then Connect.
        IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(L"DataLittleEndian"), _bstr_t(littleEndian));
        ASSERT_EQ(feature->LoadFromProperties(), S_OK) << narrow(errorText());
        ASSERT_EQ(feature->Connect(), S_OK) << narrow(errorText());
    }
    // Writes through the memory feature and not the register accessor, so register results are
    // checked against bytes placed another way. The transaction must have joined, directly or
    // through the register accessor.
    void poke(long address, const std::vector<unsigned char>& bytes, IKV_Transaction* transaction)
    {
        const Array data(byteArray(bytes));
        ASSERT_EQ(m_memory->Write(transaction, address, data.get()), S_OK) << narrow(errorText());
    }
    std::vector<unsigned char> peek(long address, long count, IKV_Transaction* transaction)
    {
        SAFEARRAY* read = nullptr;
        EXPECT_EQ(m_memory->Read(transaction, address, count, &read), S_OK) << narrow(errorText());
        const Array owned(read);
        return chaintest::bytesOf(read);
    }

    // Declared first and so destroyed last, after the features and the factory that call into it.
    std::unique_ptr<TestPlugin> m_plugin;
    IKV_RegisterAccessorPtr m_registers;
    ATL::CComPtr<IUnknown> m_factory;
    std::unique_ptr<chaintest::Chip> m_chip;
    IKV_MemoryAccessorPtr m_memory;
};

TEST_F(MemoryInTest, TransfersReachThePluginAndAreDumpedOnce)
{
    // Three kinds of feature, one expected behaviour for single transfers. Every round builds the
    // whole chain and takes it down again.
    for (const wchar_t* key : {L"MemoryIn", L"AuxMemIn", L"BatchMemoryIn"}) {
        SCOPED_TRACE(narrow(key));
        start(key);
        const ATL::CComPtr<IKV_DumpListener> listener = listen();
        const auto transaction = joined();
        const Array written(byteArray({0x34, 0x12}));
        ASSERT_EQ(m_memory->Write(transaction, 0x100, written.get()), S_OK) << narrow(errorText());
        SAFEARRAY* read = nullptr;
        ASSERT_EQ(m_memory->Read(transaction, 0x100, 2, &read), S_OK) << narrow(errorText());
        const Array owned(read);
        EXPECT_EQ(chaintest::bytesOf(read), (std::vector<unsigned char>{0x34, 0x12}));
        // One plug-in call per transfer, with no extra reads. The log gives the address in
        // decimal, 0x100 as 256, and the written bytes in hexadecimal.
        EXPECT_EQ(m_plugin->takeLog(), L"MemoryWrite 1 256 34 12\nMemoryRead 1 256 2\n");
        const auto heard = RecordingListener::of(listener).waitFor(2);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].direction, 2);
        EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{0x34, 0x12}));
        EXPECT_EQ(heard[1].direction, 1);
        EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{0x34, 0x12}));

        // 0 bytes pass to the plug-in accessor; a null data array does not.
        read = nullptr;
        // This plug-in accepts an empty read, so the feature adds no length check of its own. The
        // log line it leaves is dropped before the next check.
        EXPECT_EQ(m_memory->Read(transaction, 0x100, 0, &read), S_OK) << narrow(errorText());
        SafeArrayDestroy(read);
        m_plugin->takeLog();
        // Refused with E_INVALIDARG, and the empty log shows that the plug-in was not called.
        EXPECT_EQ(m_memory->Write(transaction, 0x100, nullptr), E_INVALIDARG);
        EXPECT_EQ(m_plugin->takeLog(), L"");

        // Not joined: the plug-in accessor's own check answers.
        const ATL::CComPtr<IKV_Transaction> stranger = FakeTransaction::create(9);
        EXPECT_EQ(m_memory->Read(stranger, 0x100, 1, &read), static_cast<HRESULT>(0x80045601));

        EXPECT_EQ(IKV_DumpDispatcherPtr(m_memory)->RemoveDumpListener(listener), S_OK);
        ASSERT_EQ(m_chip->link->Disconnect(), S_OK);
        EXPECT_EQ(m_memory->Read(transaction, 0x100, 1, &read), static_cast<HRESULT>(0x80045F33));
        EXPECT_EQ(errorText(), L"Feature is not connected.");
        long end = 0;
        // The connection check covers the memory's properties too, not just transfers.
        EXPECT_EQ(m_memory->get_EndMemory(&end), static_cast<HRESULT>(0x80045F33));
        // Takes the chain down from the user inwards and unloads the plug-in last, so that the
        // next round's start() can load its own plug-in under the same file name, p.ckvp.
        m_memory = nullptr;
        m_chip.reset();
        m_factory = nullptr;
        m_plugin.reset();
        CKavrel::PluginProxy::unloadAll();
    }
}

// Breaks one link of the chain at a time and mends it before the next, so each error code has a
// single cause. The last Connect shows that the failed attempts left the feature usable.
TEST_F(MemoryInTest, ConnectNeedsTheConnectorAndTheMemoryOutFeature)
{
    start(L"MemoryIn");
    ASSERT_EQ(m_chip->link->Disconnect(), S_OK);
    // Before Connect the join has no inner accessor.
    EXPECT_EQ(IKV_ResourcePtr(m_memory)->JoinTransaction(FakeTransaction::create(1)), E_POINTER);
    m_chip->connector->filter = L"nothing";
    EXPECT_EQ(m_chip->link->Connect(), static_cast<HRESULT>(0x80045F75));
    EXPECT_EQ(errorText(), L"Could not find the out pair");
    m_chip->connector->filter = kMemoryFilter;
    // The filter finds the factory again, but the factory is not connected: a different error from
    // not finding it.
    IKV_ElectronicComponentFeaturePtr(m_factory.p)->Disconnect();
    EXPECT_EQ(m_chip->link->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(errorText(), L"Out feature is not connected");
    IKV_ElectronicComponentFeaturePtr(m_factory.p)->Connect();
    // A disconnected connector gives a third code, the same one that features answer when they are
    // not connected.
    m_chip->connector->Disconnect();
    EXPECT_EQ(m_chip->link->Connect(), static_cast<HRESULT>(0x80045F33));
    m_chip->connector->Connect();
    EXPECT_EQ(m_chip->link->Connect(), S_OK) << narrow(errorText());
}

TEST_F(MemoryInTest, AuxMemInHoldsOneTransactionAtATime)
{
    start(L"AuxMemIn");
    ATL::CComPtr<ISupportErrorInfo> info;
    m_memory->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IKV_Disposable), S_FALSE);
    // The counterpart to the S_FALSE above: for its memory interface the feature does promise
    // error information.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IKV_MemoryAccessor), S_OK);

    // Transactions of the project, which wait for their completion.
    CKavrel::ProjectTransactions transactions;
    const ATL::CComPtr<IKV_Transaction> first = transactions.createTransaction(60000);
    ASSERT_EQ(IKV_ResourcePtr(m_memory)->JoinTransaction(first), S_OK) << narrow(errorText());
    const ATL::CComPtr<IKV_Transaction> second = transactions.createTransaction(60000);
    std::atomic<bool> done{false};
    // As it captures locals by reference, the thread must be joined before the test can return; up
    // to waiter.join() there are only EXPECT checks, which do not leave the function.
    std::thread waiter([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IKV_ResourcePtr(m_memory)->JoinTransaction(second);
        done = true;
        CoUninitialize();
    });
    Sleep(300);
    EXPECT_FALSE(done.load());
    // Completes the first transaction and so lets the waiting join go through.
    first->Close();
    waiter.join();
    EXPECT_TRUE(done.load());
    SAFEARRAY* read = nullptr;
    // The thread does not check its join's result; this read under the second transaction does it
    // instead.
    EXPECT_EQ(m_memory->Read(second, 0, 1, &read), S_OK) << narrow(errorText());
    SafeArrayDestroy(read);

    ASSERT_EQ(m_chip->link->Disconnect(), S_OK);
    // AuxMemIn answers a join after Disconnect with the not-connected code, where plain MemoryIn
    // gives E_POINTER.
    EXPECT_EQ(IKV_ResourcePtr(m_memory)->JoinTransaction(FakeTransaction::create(3)), static_cast<HRESULT>(0x80045F33));
}

TEST_F(MemoryInTest, BatchesPassThroughWithoutDumps)
{
    start(L"BatchMemoryIn");
    const ATL::CComPtr<IKV_DumpListener> listener = listen();
    const IKV_BatchMemoryAccessorPtr batch(m_memory);
    ASSERT_TRUE(batch);
    const auto transaction = joined();
    const Array written(byteArray({1, 2, 3}));
    // A single write, which is dumped: it is the one record expected at the end, against which the
    // missing batch record shows.
    ASSERT_EQ(m_memory->Write(transaction, 0x10, written.get()), S_OK);
    m_plugin->takeLog();
    // Pairs of address and length: 1 byte at 0x10, then 2 bytes at 0x11.
    const Array requests(variantArray({0x10L, 1L, 0x11L, 2L}));
    SAFEARRAY* result = nullptr;
    ASSERT_EQ(batch->ReadBatches(transaction, requests.get(), &result), S_OK) << narrow(errorText());
    const Array owned(result);
    // Both requests travel in one plug-in call; the last number of the line is the number of
    // requests.
    EXPECT_EQ(m_plugin->takeLog(), L"MemoryBatchRead 1 2\n");
    EXPECT_EQ(kcl::detail::VariantArrayReader(result).count(), 2);
    // Asks for two records, so it waits for one that must not come before it settles for the
    // write.
    EXPECT_EQ(RecordingListener::of(listener).waitFor(2, 1000).size(), 1u); // the write only
    // A null request list is refused before the plug-in, as the empty log confirms.
    EXPECT_EQ(batch->ReadBatches(transaction, nullptr, &result), E_INVALIDARG);
    EXPECT_EQ(m_plugin->takeLog(), L"");
    EXPECT_EQ(IKV_DumpDispatcherPtr(m_memory)->RemoveDumpListener(listener), S_OK);
    ASSERT_EQ(m_chip->link->Disconnect(), S_OK);
    EXPECT_EQ(batch->ReadBatches(transaction, requests.get(), &result), static_cast<HRESULT>(0x80045F33));
}

// The factory makes a plain accessor for a plug-in without both batch entries: the feature
// connects, holds no batch accessor and so refuses every transfer.
TEST_F(MemoryInTest, APluginWithoutBatchEntriesLeavesNoBatchAccessor)
{
    // Connect succeeds inside start(), so the missing batch entries show up only when the feature
    // is used.
    start(L"BatchMemoryIn", L"nobatch");
    const IKV_BatchMemoryAccessorPtr batch(m_memory);
    const ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(1);
    // The same answer as before Connect: there is no inner accessor to pass the join to. That is
    // why the transaction is made here and not by joined(), which expects success.
    EXPECT_EQ(IKV_ResourcePtr(m_memory)->JoinTransaction(transaction), E_POINTER);
    const Array requests(variantArray({0x10L, 1L}));
    SAFEARRAY* result = nullptr;
    EXPECT_EQ(batch->ReadBatches(transaction, requests.get(), &result), static_cast<HRESULT>(0x80045F33));
    // The plug-in's single read exists but is not used as a fallback.
    EXPECT_EQ(m_memory->Read(transaction, 0x10, 1, &result), static_cast<HRESULT>(0x80045F33));
    EXPECT_EQ(errorText(), L"Feature is not connected.");
    EXPECT_EQ(m_plugin->takeLog(), L"");
}

// ---- Registers in memory ----

TEST_F(MemoryInTest, RegistersReadInTheirByteOrder)
{
    start(L"MemoryIn", L"full", true);
    const auto transaction = FakeTransaction::create(1);
    // Joining the register accessor is enough for poke and peek as well, which go to the memory
    // feature under the same transaction.
    ASSERT_EQ(IKV_ResourcePtr(m_registers)->JoinTransaction(transaction), S_OK) << narrow(errorText());
    poke(0x100, {0x34, 0x12, 0xA5}, transaction);
    const auto r16 = boardtest::databaseRegister(L"R16", L"0x100", L"16");
    _variant_t value;
    ASSERT_EQ(m_registers->ReadRegister(transaction, r16, &value), S_OK) << narrow(errorText());
    // Lowest byte first: 0x34 + (0x12 << 8) = 0x1234.
    EXPECT_EQ(static_cast<long>(value), 0x1234);
    addRegisterAccessor(L"True"); // anything but "true" is big-endian
    ASSERT_EQ(m_registers->ReadRegister(transaction, r16, &value), S_OK) << narrow(errorText());
    // The same bytes read high byte first, and without joining the transaction again after the
    // accessor's reconnect.
    EXPECT_EQ(static_cast<long>(value), 0x3412);
    m_plugin->takeLog();
    // The width is rounded up to whole bytes: 12 bits take a read of 2.
    const auto r12 = boardtest::databaseRegister(L"R12", L"0x100", L"12");
    ASSERT_EQ(m_registers->ReadRegister(transaction, r12, &value), S_OK);
    EXPECT_EQ(m_plugin->takeLog(), L"MemoryRead 1 256 2\n");

    // A field of 0xA5 written 3 (bits 4..7): 0x35.
    const auto r8 = boardtest::databaseRegister(L"R8", L"0x102", L"8");
    const auto field = boardtest::databaseBitfield(L"F", r8, 4, 7);
    // The other half of the byte is kept: (0xA5 & 0x0F) | (3 << 4) = 0x35.
    ASSERT_EQ(m_registers->WriteRegister(transaction, field, _variant_t(3L)), S_OK) << narrow(errorText());
    EXPECT_EQ(peek(0x102, 1, transaction), (std::vector<unsigned char>{0x35}));
    ASSERT_EQ(m_registers->ReadRegister(transaction, field, &value), S_OK);
    EXPECT_EQ(static_cast<long>(value), 3);

    // -1 does not convert to an unsigned number: refused before any transfer.
    m_plugin->takeLog();
    EXPECT_EQ(m_registers->WriteRegister(transaction, r16, _variant_t(-1L)), DISP_E_OVERFLOW);
    EXPECT_EQ(m_plugin->takeLog(), L"");

    // Bit 31 reads as its 32-bit pattern.
    poke(0x200, {0x80, 0, 0, 1}, transaction);
    const auto r32 = boardtest::databaseRegister(L"R32", L"0x200", L"32");
    // The accessor is still big-endian from the second addRegisterAccessor call, so 80 00 00 01
    // makes 0x80000001.
    ASSERT_EQ(m_registers->ReadRegister(transaction, r32, &value), S_OK) << narrow(errorText());
    // The value comes back as a signed 32-bit number, negative here. The cast through unsigned
    // long compares its bits.
    EXPECT_EQ(static_cast<unsigned long>(static_cast<long>(value)), 0x80000001ul);

    ASSERT_EQ(IKV_ElectronicComponentFeaturePtr(m_registers)->Disconnect(), S_OK);
    // The register accessor has its own code for this state, not the 0x80045F33 of the memory
    // features.
    EXPECT_EQ(m_registers->ReadRegister(transaction, r16, &value), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(IKV_ResourcePtr(m_registers)->JoinTransaction(transaction), E_POINTER);
}

TEST_F(MemoryInTest, RegisterListsGoInOneBatch)
{
    start(L"BatchMemoryIn", L"full", true);
    const auto transaction = FakeTransaction::create(1);
    ASSERT_EQ(IKV_ResourcePtr(m_registers)->JoinTransaction(transaction), S_OK) << narrow(errorText());
    poke(0x100, {0x34, 0x12, 0xA5}, transaction);
    const auto r16 = boardtest::databaseRegister(L"R16", L"0x100", L"16");
    const auto r8 = boardtest::databaseRegister(L"R8", L"0x102", L"8");
    const auto low = boardtest::databaseBitfield(L"L", r8, 0, 3);
    const auto high = boardtest::databaseBitfield(L"H", r8, 4, 7);
    m_plugin->takeLog();

    // A whole register and a bit field may stand in one list; the results keep the list's order.
    const Array registers(variantArray({_variant_t(IDispatchPtr(r16).GetInterfacePtr()), _variant_t(IDispatchPtr(high).GetInterfacePtr())}));
    SAFEARRAY* values = nullptr;
    ASSERT_EQ(m_registers->ReadRegisters(transaction, registers.get(), &values), S_OK) << narrow(errorText());
    const Array owned(values);
    kcl::detail::VariantArrayReader read(values);
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(V_I4(&read.at(0)), 0x1234);
    // The field comes back shifted down to bit 0: 0xA5 >> 4 = 0xA.
    EXPECT_EQ(V_I4(&read.at(1)), 0xA);
    EXPECT_EQ(m_plugin->takeLog(), L"MemoryBatchRead 1 2\n");

    // Two fields of one register merge into one value.
    const Array fields(variantArray({_variant_t(IDispatchPtr(low).GetInterfacePtr()), _variant_t(IDispatchPtr(high).GetInterfacePtr()),
                                     _variant_t(IDispatchPtr(r16).GetInterfacePtr())}));
    // Values match the registers by position: 1 for the low field, 2 for the high one, 0xBEEF for
    // R16.
    const Array written(variantArray({_variant_t(0x1L), _variant_t(0x2L), _variant_t(0xBEEFL)}));
    ASSERT_EQ(m_registers->WriteRegisters(transaction, fields.get(), written.get()), S_OK) << narrow(errorText());
    // The byte at 0x102 (258) is read only once for its two fields, and R16, written whole, needs
    // no read. All the writing is then done in one batch call.
    EXPECT_EQ(m_plugin->takeLog(), L"MemoryRead 1 258 1\nMemoryBatchWrite 1 3\n");
    // 0xBEEF is stored low byte first, and the two fields give 1 | (2 << 4) = 0x21. Neither field
    // undid the other.
    EXPECT_EQ(peek(0x100, 3, transaction), (std::vector<unsigned char>{0xEF, 0xBE, 0x21}));

    // One value for three entries: lists of different length are refused.
    const Array shortValues(variantArray({_variant_t(0x1L)}));
    EXPECT_EQ(m_registers->WriteRegisters(transaction, fields.get(), shortValues.get()), E_INVALIDARG);
}

// Checks the byte conversion by itself, without a plug-in: value to bytes, back again, and
// appending to an array that already has bytes.
TEST(RegisterBytes, ValuesInEitherOrder)
{
    struct Case {
        long count;
        unsigned value;
        bool littleEndian;
        std::vector<unsigned char> bytes;
    };
    // With a count of 5 the 32-bit value runs out and zeros fill the most significant end: last in
    // little-endian order, first in big-endian. A count of 0 gives no bytes.
    const Case cases[] = {
        {3, 0x123456, true, {0x56, 0x34, 0x12}},
        {3, 0x123456, false, {0x12, 0x34, 0x56}},
        {0, 0x12, true, {}},
        {5, 0x01020304, true, {4, 3, 2, 1, 0}},
        {5, 0x01020304, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SAFEARRAY* array = nullptr;
        // Starting from a null pointer, the function makes the array itself; the test owns it
        // afterwards.
        CKavrel::appendValueBytes(c.count, c.value, c.littleEndian, &array);
        const Array owned(array);
        EXPECT_EQ(chaintest::bytesOf(array), c.bytes) << c.count << " " << c.littleEndian;
        // Only 1 to 4 bytes fit the 32-bit value, so the way back is checked for those. The mask
        // cuts the value to the bytes kept, 0xFFFFFF for a count of 3; with 1ull a shift by 32
        // would still be defined.
        if (c.count > 0 && c.count <= 4)
            EXPECT_EQ(CKavrel::bytesToValue(array, c.littleEndian), c.value & ((1ull << (8 * c.count)) - 1));
    }
    SAFEARRAY* grown = nullptr;
    CKavrel::appendValueBytes(1, 0xAA, true, &grown);
    // The second call keeps the 0xAA and adds behind it. The byte order applies to the newly added
    // value alone: BB CC, high byte first.
    CKavrel::appendValueBytes(2, 0xBBCC, false, &grown);
    const Array owned(grown);
    EXPECT_EQ(chaintest::bytesOf(grown), (std::vector<unsigned char>{0xAA, 0xBB, 0xCC}));
}

} // namespace
