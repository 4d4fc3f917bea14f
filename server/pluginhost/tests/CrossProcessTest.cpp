// A client process of CKavrel.exe: its own settings source and dump listener, a stream made by a
// project's PC factory in the server, bytes moved to the simulated board over TCP.
#include "PluginHostTestSupport.h"
#include "DumpDispatcherImp.h"
#include "RecordingListener.h"

#include "boardsim/BoardSimProcess.h"
#include "ServerTestSupport.h"
#include "project/ProjectTestSupport.h"

#include <chrono>
#include <map>
#include <thread>

using dumptest::RecordingListener;
using namespace hosttest;

namespace {

// The client's settings: a name/value map served as IKV_QueryProperty2.
class ClientSource : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>, public IKV_QueryProperty2 {
public:
    BEGIN_COM_MAP(ClientSource)
        COM_INTERFACE_ENTRY(IKV_QueryProperty2)
        COM_INTERFACE_ENTRY(IKV_QueryProperty)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static ATL::CComPtr<IKV_QueryProperty> create(std::map<std::wstring, std::wstring> values)
    {
        // CreateInstance hands back an object with a reference count of zero, so the map is filled
        // in first and the returned CComPtr then takes the first reference; when the last one
        // goes, the object deletes itself.
        ATL::CComObject<ClientSource>* object = nullptr;
        ATL::CComObject<ClientSource>::CreateInstance(&object);
        object->m_values = std::move(values);
        return ATL::CComPtr<IKV_QueryProperty>(object);
    }

    // Late-bound calls are refused as a group; the settings can be read only through the three
    // property methods below.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // A null BSTR stands for an empty string in COM, so it is looked up as an empty name; building
    // a wstring from a null pointer would be undefined.
    STDMETHODIMP HasProperty(BSTR name, VARIANT_BOOL* has) override
    {
        *has = m_values.count(name ? name : L"") ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override
    {
        // An unknown name returns E_INVALIDARG and leaves the out value untouched. A known one is
        // copied into a new BSTR, which the caller must free.
        const auto found = m_values.find(name ? name : L"");
        if (found == m_values.end())
            return E_INVALIDARG;
        *value = SysAllocString(found->second.c_str());
        return S_OK;
    }
    STDMETHODIMP GetPropertyNames(SAFEARRAY** names) override
    {
        // The map iterates in sorted order, so the names come out by name and not in the order
        // given to create: "address" before "port".
        std::vector<_variant_t> texts;
        for (const auto& [name, value] : m_values)
            texts.emplace_back(name.c_str());
        *names = variantArray(texts);
        return S_OK;
    }

private:
    std::map<std::wstring, std::wstring> m_values;
};

TEST(PluginHostServer, AClientMovesBytesThroughAPcFactoryOfTheServerAndHearsThem)
{
    // Declared first so that it is destroyed last, after the COM pointers below have been
    // released. In the multithreaded apartment the server's calls into the source and the listener
    // arrive on RPC threads, so they get through while this thread is blocked in a call or a wait.
    comsupp::ScopedComInit com{COINIT_MULTITHREADED};
    boardsim::BoardSimProcess board;
    IKV_CKavrelPtr app;
    // CLSCTX_LOCAL_SERVER rules out an in-process object, so the calls below cross a process
    // boundary and their arguments are marshaled.
    ASSERT_EQ(CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                               reinterpret_cast<void**>(&app)),
              S_OK);
    IKV_ProjectRepositoryPtr repository;
    ASSERT_EQ(app->GetRepository(0x07040000, &repository), S_OK);
    IKV_ProjectPtr project;
    ASSERT_EQ(repository->CreateProject(&project), S_OK);
    const std::vector<IKV_ElectronicComponentPtr> components = projecttest::componentsOf(project);
    ASSERT_FALSE(components.empty());
    IKV_ElectronicComponentFeaturePtr feature;
    ASSERT_EQ(components[0]->GetFeature(_bstr_t(L"TCP_PLUGIN-STREAM-FACTORY-UID-DEV0-PRT0"), &feature), S_OK);
    // Building one smart pointer from another queries for the interface and gives null if the
    // feature does not offer it, hence the check that follows.
    const IKV_StreamFactory2Ptr factory(feature);
    ASSERT_TRUE(factory);

    const ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
    // The same feature object also dispatches dumps. The listener is added before the stream
    // exists, so no transfer of that stream can go by unheard.
    const IKV_DumpDispatcherPtr dispatcher(feature);
    ASSERT_EQ(dispatcher->AddDumpListener(listener), S_OK);
    IKV_StreamPtr stream;
    // The source stays in this process, so the server has to call back here for its values. The
    // port is asked of the running board rather than fixed.
    const ATL::CComPtr<IKV_QueryProperty> source = ClientSource::create(
        {{L"address", L"127.0.0.1"}, {L"port", std::to_wstring(board.dataPort())}});
    ASSERT_EQ(factory->Create(source, &stream), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    // The board may notice the connection slightly after Create returns, so it is polled every 5
    // ms before the echo is switched on. After 5 seconds the loop just ends without failing; a
    // missing connection then shows in the transfers below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (board.query("pipe connected") != "1" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    board.query("pipe echo on");

    ASSERT_EQ(project->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    IKV_TransactionPtr transaction;
    ASSERT_EQ(IKV_TransactionManagerPtr(project)->CreateTransaction(10000, &transaction), S_OK);
    // The stream has to be part of the transaction before the transaction is used for its
    // transfers.
    ASSERT_EQ(IKV_ResourcePtr(stream)->JoinTransaction(transaction), S_OK);
    const Array sent(byteArray({1, 2, 3}));
    ASSERT_EQ(stream->Write(transaction, 1000, sent.get()), S_OK);
    SAFEARRAY* echoed = nullptr;
    // The time-out comes before the count: up to 2000 ms for 3 bytes.
    ASSERT_EQ(stream->Read(transaction, 2000, 3, &echoed), S_OK);
    EXPECT_EQ(bytesOf(Array(echoed).get()), (std::vector<unsigned char>{1, 2, 3}));
    // The bytes sent, then the echo received.
    const std::vector<dumptest::Heard> heard = RecordingListener::of(listener).waitFor(2);
    // The dumps come from another process, so they are waited for and not read at once. The count
    // is asserted because the lines below index both entries.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].direction, CKavrel::kDumpSent);
    EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(heard[1].direction, CKavrel::kDumpReceived);
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{1, 2, 3}));

    // The server kept the client's settings: a second stream from the cache reaches the board too.
    transaction->Close();
    // The first stream is let go before the second is made, so the second cannot lean on a
    // connection that is still open.
    stream = nullptr;
    IKV_StreamPtr cached;
    // This call takes no source, so the address and port can come only from what the server stored
    // during the earlier Create.
    EXPECT_EQ(factory->CreateFromCache(&cached), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    cached = nullptr;

    EXPECT_EQ(dispatcher->RemoveDumpListener(listener), S_OK);
    EXPECT_EQ(project->Disconnect(), S_OK);
}

TEST(PluginHostServer, I2CThroughTheParallelPortPluginOfTheServer)
{
    comsupp::ScopedComInit com{COINIT_MULTITHREADED};
    // A server that is already running would have started without the variable set below, and
    // would be used again without the simulated board.
    servertest::waitUntilNoServerRuns();
    // The simulated bus lives in the server's process; it gets its board from the environment.
    SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP",
                            "reset;port 378 absent;port 278 absent;port 3bc absent;port 2bc absent;port 378 board;"
                            "i2c add registers 40");
    IKV_CKavrelPtr app;
    const HRESULT created = CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                             reinterpret_cast<void**>(&app));
    // Removed before the result is asserted, so that a failed creation does not leave the variable
    // behind for later tests in this process.
    SetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", nullptr);
    ASSERT_EQ(created, S_OK);
    IKV_ProjectRepositoryPtr repository;
    ASSERT_EQ(app->GetRepository(0x07040000, &repository), S_OK);
    IKV_ProjectPtr project;
    ASSERT_EQ(repository->CreateProject(&project), S_OK);
    IKV_ElectronicComponentFeaturePtr feature;
    ASSERT_EQ(projecttest::componentsOf(project).at(0)->GetFeature(
                  _bstr_t(L"PARALLEL_I2C_PLUGIN-I2C-FACTORY-UID-DEV0-PRT1"), &feature),
              S_OK);
    const IKV_I2CFactoryPtr factory(feature);
    ASSERT_TRUE(factory);
    IKV_I2CPtr i2c;
    // The temporary source lives until the end of the full expression, which covers the whole
    // Create call.
    ASSERT_EQ(factory->Create(ClientSource::create({{L"I2CAddress", L"0x80"}, {L"Frequency", L"400000"}}), &i2c), S_OK)
        << std::string(lastErrorText().begin(), lastErrorText().end());
    ASSERT_EQ(project->Connect(), S_OK);
    IKV_TransactionPtr transaction;
    ASSERT_EQ(IKV_TransactionManagerPtr(project)->CreateTransaction(10000, &transaction), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(i2c)->JoinTransaction(transaction), S_OK);
    // The first byte selects the register and the rest is data: 0x11 goes to register 0x10 and
    // 0x22 to 0x11. WriteThenRead below sends only 0x10 and reads two bytes back from there.
    const Array written(byteArray({0x10, 0x11, 0x22}));
    ASSERT_EQ(i2c->Write(transaction, written.get()), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    const Array pointer(byteArray({0x10}));
    SAFEARRAY* read = nullptr;
    ASSERT_EQ(i2c->WriteThenRead(transaction, pointer.get(), 2, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (std::vector<unsigned char>{0x11, 0x22}));
    // Teardown runs from the inside out: the transaction, then the bus object that joined it, then
    // the project's connection.
    transaction->Close();
    i2c = nullptr;
    EXPECT_EQ(project->Disconnect(), S_OK);
}

} // namespace
