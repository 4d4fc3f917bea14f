// The memory-in, aux memory-in and batch memory-in features in process, over the plug-in host's
// memory factory on the test plug-in's memory, found through the chip's connector.
#include "AccessCreationStrings.h"
#include "ChainFakes.h"
#include "PluginHostTestSupport.h"
#include "RecordingListener.h"

#include "MemoryAccessorFactoryImp.h"
#include "transactions/ProjectTransactions.h"

#include <kcl/VariantArray.h>

#include <atomic>
#include <thread>

using dumptest::RecordingListener;
using namespace hosttest;

namespace {

constexpr wchar_t kMemoryFilter[] = L"FeatureType MemOut protocol_UID {2F9F282B-71DB-4c9a-A68A-392267817A78} ";

class MemoryInTest : public HostTest {
protected:
    MemoryInTest() { CKavrel::setProgramCreationStrings(CKavrel::accessCreationStrings()); }
    void start(const wchar_t* creationKey, const wchar_t* variant = L"full")
    {
        m_plugin = std::make_unique<TestPlugin>(m_folder, L"p.ckvp", variant);
        m_plugin->control(L"name TEST_PLUGIN");
        m_plugin->control(L"device DEV {bus}");
        m_plugin->control(L"protocol Memory {2F9F282B-71DB-4c9a-A68A-392267817A78}");
        load({m_plugin->path()});
        m_factory = createFactory<CKavrel::MemoryAccessorFactoryImp>(0);
        IKV_ElectronicComponentFeaturePtr(m_factory.p)->Connect();
        m_chip = std::make_unique<chaintest::Chip>(creationKey);
        m_chip->connector->filter = kMemoryFilter;
        m_chip->connector->factory = IKV_ElectronicComponentFeaturePtr(m_factory.p);
        ASSERT_EQ(m_chip->link->Connect(), S_OK) << narrow(errorText());
        m_memory = m_chip->link;
        m_plugin->takeLog();
    }
    ~MemoryInTest() override
    {
        m_memory = nullptr;
        m_chip.reset();
    }
    static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    ATL::CComPtr<IKV_Transaction> joined(long id = 1)
    {
        ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(id);
        EXPECT_EQ(IKV_ResourcePtr(m_memory)->JoinTransaction(transaction), S_OK) << narrow(errorText());
        return transaction;
    }
    ATL::CComPtr<IKV_DumpListener> listen()
    {
        ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
        EXPECT_EQ(IKV_DumpDispatcherPtr(m_memory)->AddDumpListener(listener), S_OK);
        return listener;
    }

    std::unique_ptr<TestPlugin> m_plugin;
    ATL::CComPtr<IUnknown> m_factory;
    std::unique_ptr<chaintest::Chip> m_chip;
    IKV_MemoryAccessorPtr m_memory;
};

TEST_F(MemoryInTest, TransfersReachThePluginAndAreDumpedOnce)
{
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
        EXPECT_EQ(m_plugin->takeLog(), L"MemoryWrite 1 256 34 12\nMemoryRead 1 256 2\n");
        const auto heard = RecordingListener::of(listener).waitFor(2);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].direction, 2);
        EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{0x34, 0x12}));
        EXPECT_EQ(heard[1].direction, 1);
        EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{0x34, 0x12}));

        // 0 bytes pass to the plug-in accessor; a null data array does not.
        read = nullptr;
        EXPECT_EQ(m_memory->Read(transaction, 0x100, 0, &read), S_OK) << narrow(errorText());
        SafeArrayDestroy(read);
        m_plugin->takeLog();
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
        EXPECT_EQ(m_memory->get_EndMemory(&end), static_cast<HRESULT>(0x80045F33));
        m_memory = nullptr;
        m_chip.reset();
        m_factory = nullptr;
        m_plugin.reset();
        CKavrel::PluginProxy::unloadAll();
    }
}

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
    IKV_ElectronicComponentFeaturePtr(m_factory.p)->Disconnect();
    EXPECT_EQ(m_chip->link->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(errorText(), L"Out feature is not connected");
    IKV_ElectronicComponentFeaturePtr(m_factory.p)->Connect();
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
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IKV_MemoryAccessor), S_OK);

    // Transactions of the project, which wait for their completion.
    CKavrel::ProjectTransactions transactions;
    const ATL::CComPtr<IKV_Transaction> first = transactions.createTransaction(60000);
    ASSERT_EQ(IKV_ResourcePtr(m_memory)->JoinTransaction(first), S_OK) << narrow(errorText());
    const ATL::CComPtr<IKV_Transaction> second = transactions.createTransaction(60000);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IKV_ResourcePtr(m_memory)->JoinTransaction(second);
        done = true;
        CoUninitialize();
    });
    Sleep(300);
    EXPECT_FALSE(done.load());
    first->Close();
    waiter.join();
    EXPECT_TRUE(done.load());
    SAFEARRAY* read = nullptr;
    EXPECT_EQ(m_memory->Read(second, 0, 1, &read), S_OK) << narrow(errorText());
    SafeArrayDestroy(read);

    ASSERT_EQ(m_chip->link->Disconnect(), S_OK);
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
    ASSERT_EQ(m_memory->Write(transaction, 0x10, written.get()), S_OK);
    m_plugin->takeLog();
    const Array requests(variantArray({0x10L, 1L, 0x11L, 2L}));
    SAFEARRAY* result = nullptr;
    ASSERT_EQ(batch->ReadBatches(transaction, requests.get(), &result), S_OK) << narrow(errorText());
    const Array owned(result);
    EXPECT_EQ(m_plugin->takeLog(), L"MemoryBatchRead 1 2\n");
    EXPECT_EQ(kcl::detail::VariantArrayReader(result).count(), 2);
    EXPECT_EQ(RecordingListener::of(listener).waitFor(2, 1000).size(), 1u); // the write only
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
    start(L"BatchMemoryIn", L"nobatch");
    const IKV_BatchMemoryAccessorPtr batch(m_memory);
    const ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(1);
    EXPECT_EQ(IKV_ResourcePtr(m_memory)->JoinTransaction(transaction), E_POINTER);
    const Array requests(variantArray({0x10L, 1L}));
    SAFEARRAY* result = nullptr;
    EXPECT_EQ(batch->ReadBatches(transaction, requests.get(), &result), static_cast<HRESULT>(0x80045F33));
    EXPECT_EQ(m_memory->Read(transaction, 0x10, 1, &result), static_cast<HRESULT>(0x80045F33));
    EXPECT_EQ(errorText(), L"Feature is not connected.");
    EXPECT_EQ(m_plugin->takeLog(), L"");
}

} // namespace
