// The plug-in connection objects: the connect sequence, the connection's properties, the
// transfer admission, and the stream, I2C, DDC and memory transfers with their dumps.
#include "PluginHostTestSupport.h"
#include "RecordingListener.h"

#include "DDCFactoryImp.h"
#include "EarlyInput.h"
#include "I2CFactoryImp.h"
#include "MemoryAccessorFactoryImp.h"
#include "PluginI2CImp.h"
#include "StreamFactoryImp.h"

#include <kcl/VariantArray.h>

using dumptest::RecordingListener;
using namespace hosttest;

namespace {

// What a refused transfer returns: kInvalid under a transaction the object has not joined,
// kExpired under the joined one once it is no longer open.
constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80045601);
constexpr HRESULT kExpired = static_cast<HRESULT>(0x80045600);

class ConnectionObjectsTest : public HostTest {
protected:
    // The order of these lines fixes the numbers the tests use: I2C is protocol 0, Stream 1, DDC 2
    // and Memory 3. A connectionProperty belongs to the protocol line above it and is numbered
    // within it, so I2C has I2CAddress at 0, Frequency at 1 and Mode at 2.
    ConnectionObjectsTest()
    {
        m_plugin.control(L"name TEST_PLUGIN");
        m_plugin.control(L"device DEV {bus}");
        m_plugin.control(L"protocol I2C {CD6E7074-BD96-4f54-910F-503DB2CE336D}");
        m_plugin.control(L"connectionProperty I2CAddress=0x6e");
        m_plugin.control(L"connectionProperty Frequency=100000");
        m_plugin.control(L"connectionProperty Mode=slow");
        m_plugin.control(L"protocol Stream {596846D1-169C-4b7c-B1E8-FA523D4FD221}");
        m_plugin.control(L"protocol DDC {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA}");
        m_plugin.control(L"connectionProperty I2CAddress=0x6e");
        m_plugin.control(L"protocol Memory {2F9F282B-71DB-4c9a-A68A-392267817A78}");
        load({m_plugin.path()});
        // Drops the calls made while loading, so that each test's log starts with its own calls.
        m_plugin.takeLog();
    }

    // Creates the object through a new factory, which stays in m_factory because listen() and the
    // dump tests need the dispatcher of that same factory. A failed Create is recorded here but
    // does not stop the test, so the result can be null.
    template <class Factory, class Interface>
    ATL::CComPtr<Interface> create(int protocol, const std::wstring& wanted = L"")
    {
        m_factory = createFactory<Factory>(protocol);
        ATL::CComPtr<Interface> object;
        ATL::CComQIPtr<typename FactoryOf<Interface>::type> factory(m_factory);
        EXPECT_EQ(factory->Create(settings(wanted), &object), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
        return object;
    }

    // Maps an interface to the factory interface that creates it. It has no general definition, so
    // create() for an interface without a specialization below does not compile.
    template <class I>
    struct FactoryOf;

    // A listener on the last factory's dump dispatcher.
    ATL::CComPtr<IKV_DumpListener> listen()
    {
        ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
        EXPECT_EQ(ATL::CComQIPtr<IKV_DumpDispatcher>(m_factory)->AddDumpListener(listener), S_OK);
        return listener;
    }

    // Transfers are admitted only under a transaction the object has joined, so the transfer tests
    // call this first. The id shows up in traces and in the text of the expired error.
    ATL::CComPtr<IKV_Transaction> joined(IUnknown* object, long id = 1)
    {
        ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(id);
        EXPECT_EQ(ATL::CComQIPtr<IKV_Resource>(object)->JoinTransaction(transaction), S_OK);
        return transaction;
    }

    TestPlugin m_plugin{m_folder, L"p.ckvp"};
    ATL::CComPtr<IUnknown> m_factory;
};

// The specializations stand at namespace scope and ahead of the tests, since each must be declared
// before create() first uses it.
template <>
struct ConnectionObjectsTest::FactoryOf<IKV_I2C> {
    using type = IKV_I2CFactory;
};
template <>
struct ConnectionObjectsTest::FactoryOf<IKV_Stream> {
    using type = IKV_StreamFactory;
};
template <>
struct ConnectionObjectsTest::FactoryOf<IKV_DDC> {
    using type = IKV_DDCFactory;
};
template <>
struct ConnectionObjectsTest::FactoryOf<IKV_MemoryAccessor> {
    using type = IKV_MemoryAccessorFactory;
};

// Of the four wanted values, I2CAddress already equals the plug-in's 0x6e and Other is no property
// of the connection, so neither leads to a SetProperty call. Frequency and Mode differ and are
// set, after the allocation and before the connect.
TEST_F(ConnectionObjectsTest, ConnectCopiesOnlyTheWantedValuesThatDiffer)
{
    // The plug-in accepts a new Mode but keeps "slow". The connect must notice this by reading the
    // value back, log it and still go on.
    m_plugin.control(L"sticky Mode");
    const ATL::CComPtr<IKV_I2C> i2c =
        create<CKavrel::I2CFactoryImp, IKV_I2C>(0, L"I2CAddress=0x6e Frequency=400000 Mode=fast Other=1");
    ASSERT_TRUE(i2c);
    EXPECT_EQ(m_plugin.takeLog(), L"AllocateConnection 1\nSetProperty 1 Frequency=400000\nSetProperty 2 Mode=fast\nConnect 1\n");
    EXPECT_EQ(logged(L"DEV:I2C").size(), 2u); // "About to connect ..." and "Trying to connect on ..."
    EXPECT_EQ(logged(L"Connection default property in place I2CAddress=0x6e").size(), 1u);
    EXPECT_EQ(logged(L"Changed connection property Frequency=400000").size(), 1u);
    EXPECT_EQ(logged(L"Failed to set the property Mode=fast. The stored value is slow").size(), 1u);
}

TEST_F(ConnectionObjectsTest, FinalReleaseDisconnectsAndReleasesOnce)
{
    {
        const ATL::CComPtr<IKV_I2C> i2c = create<CKavrel::I2CFactoryImp, IKV_I2C>(0);
        m_plugin.takeLog();
    }
    // m_factory is still alive here, so it is the end of the last reference to the object, not to
    // the factory, that frees the connection. The log taken inside the block removed the calls of
    // the connect.
    EXPECT_EQ(m_plugin.takeLog(), L"Disconnect 1\nReleaseConnection 1\n");
}

// The wanted Mode has to differ from the stored "slow", or KVP_SetProperty would not be called and
// could not fail. The create() helper does not fit, as it expects S_OK.
TEST_F(ConnectionObjectsTest, ARefusedSettingStopsTheConnectAndReleasesTheConnection)
{
    m_plugin.control(L"fail KVP_SetProperty");
    m_factory = createFactory<CKavrel::I2CFactoryImp>(0);
    ATL::CComPtr<IKV_I2C> object;
    EXPECT_EQ(ATL::CComQIPtr<IKV_I2CFactory>(m_factory)->Create(settings(L"Mode=fast"), &object),
              static_cast<HRESULT>(0x80045F75));
    EXPECT_EQ(lastErrorText(), L"Failed to connect: Error calling plugin function KVP_SetProperty: test failure 7");
    EXPECT_FALSE(object);
    // The connection was allocated but never connected, so it is released without a Disconnect.
    EXPECT_EQ(m_plugin.takeLog(), L"AllocateConnection 1\nReleaseConnection 1\n");
}

TEST_F(ConnectionObjectsTest, ConnectionPropertiesAsIKV_Properties)
{
    const ATL::CComPtr<IKV_I2C> i2c = create<CKavrel::I2CFactoryImp, IKV_I2C>(0);
    const IKV_PropertiesPtr properties(i2c.p);
    VARIANT_BOOL has = VARIANT_FALSE;
    EXPECT_EQ(properties->HasProperty(_bstr_t(L"Mode"), &has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    // Property names are matched with their case: "Mode" is found, "mode" is not, and that is an
    // answer rather than an error.
    EXPECT_EQ(properties->HasProperty(_bstr_t(L"mode"), &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    SAFEARRAY* all = nullptr;
    ASSERT_EQ(properties->GetProperties(&all), S_OK);
    // The array is flat, with a name and a value for each of the three I2C properties: 3 * 2 = 6.
    EXPECT_EQ(kcl::detail::VariantArrayReader(all).count(), 6);
    SafeArrayDestroy(all);
    BSTR value = nullptr;
    EXPECT_EQ(properties->GetProperty(_bstr_t(L"Nope"), &value), static_cast<HRESULT>(0x80045623));
    EXPECT_EQ(lastErrorText(), L"Property not found Nope");
    EXPECT_EQ(properties->RemoveProperty(_bstr_t(L"Mode")), E_NOTIMPL);

    // An object that never got a connection.
    ATL::CComObject<CKavrel::PluginI2CImp>* bare = nullptr;
    // CreateInstance hands out an object with a reference count of 0; the smart pointer on the
    // next line takes the first reference and so also ends the object's life.
    ATL::CComObject<CKavrel::PluginI2CImp>::CreateInstance(&bare);
    const IKV_PropertiesPtr unconnected(static_cast<IKV_I2C*>(bare));
    EXPECT_EQ(unconnected->HasProperty(_bstr_t(L"Mode"), &has), static_cast<HRESULT>(0x80045F74));
    EXPECT_EQ(lastErrorText(), L"Invalid connection");
    // The flag query succeeds even without a connection, while HasProperty and Address each fail
    // with a code of their own.
    EXPECT_EQ(unconnected->HasPropertyFlag(_bstr_t(L"Mode"), _bstr_t(L"x"), &has), S_OK);
    long address = 0;
    EXPECT_EQ(ATL::CComQIPtr<IKV_I2C>(unconnected.GetInterfacePtr())->Address(&address), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(lastErrorText(), L"Object not connected");
}

TEST_F(ConnectionObjectsTest, TransfersAreAdmittedOnlyUnderTheJoinedOpenTransaction)
{
    const ATL::CComPtr<IKV_I2C> i2c = create<CKavrel::I2CFactoryImp, IKV_I2C>(0);
    const Array data(byteArray({1}));
    const ATL::CComPtr<IKV_Transaction> stranger = FakeTransaction::create(9);
    // Nothing is joined yet, and a transaction is refused then just as a foreign one is after the
    // join below.
    EXPECT_EQ(i2c->Write(stranger, data.get()), kInvalid);
    EXPECT_EQ(lastErrorText(), L"Transaction is invalid");
    const ATL::CComPtr<IKV_Transaction> owner = joined(i2c, 42);
    EXPECT_EQ(i2c->Write(stranger, data.get()), kInvalid);
    EXPECT_EQ(i2c->Write(owner, data.get()), S_OK);
    // The transaction stays joined; only its status changes. That turns the answer from invalid to
    // expired, and the text then names the id 42.
    FakeTransaction::setStatus(owner, 2);
    EXPECT_EQ(i2c->Write(owner, data.get()), kExpired);
    EXPECT_EQ(lastErrorText(), L"Transaction has expired id=42");
    m_plugin.takeLog();
    // The log is emptied of the one admitted write first, so that the empty log after this call
    // proves that the refusal comes before the plug-in is reached.
    EXPECT_EQ(i2c->Write(owner, data.get()), kExpired);
    EXPECT_EQ(m_plugin.takeLog(), L""); // no plug-in call
}

// Four transfers' worth of bytes move but only three are heard: the plain Read is not reported.
// The Write gives one sent entry, and WriteThenRead gives a sent one followed by a received one.
TEST_F(ConnectionObjectsTest, I2CTransfersDumpWhatWasSentAndWriteThenRead)
{
    const ATL::CComPtr<IKV_I2C> i2c = create<CKavrel::I2CFactoryImp, IKV_I2C>(0);
    const ATL::CComPtr<IKV_DumpListener> listener = listen();
    const ATL::CComPtr<IKV_Transaction> transaction = joined(i2c);
    m_plugin.control(L"i2cRead aa bb cc");
    const Array written(byteArray({1, 2}));
    EXPECT_EQ(i2c->Write(transaction, written.get()), S_OK);
    SAFEARRAY* read = nullptr;
    EXPECT_EQ(i2c->Read(transaction, 2, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (std::vector<unsigned char>{0xaa, 0xbb}));
    EXPECT_EQ(i2c->WriteThenRead(transaction, written.get(), 3, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (std::vector<unsigned char>{0xaa, 0xbb, 0xcc}));
    const std::vector<dumptest::Heard> heard = RecordingListener::of(listener).waitFor(3);
    ASSERT_EQ(heard.size(), 3u);
    // Direction 2 is sent and 1 is received. A dump of the plain Read would stand second with
    // direction 1, so the order here also shows that there is none.
    EXPECT_EQ(heard[0].direction, 2);
    EXPECT_EQ(heard[1].direction, 2);
    EXPECT_EQ(heard[2].direction, 1);
    EXPECT_EQ(heard[2].bytes, (std::vector<unsigned char>{0xaa, 0xbb, 0xcc}));
    EXPECT_EQ(ATL::CComQIPtr<IKV_DumpDispatcher>(m_factory)->RemoveDumpListener(listener), S_OK);
}

TEST_F(ConnectionObjectsTest, I2CSettings)
{
    const ATL::CComPtr<IKV_I2C> i2c = create<CKavrel::I2CFactoryImp, IKV_I2C>(0);
    const ATL::CComPtr<IKV_Transaction> transaction = joined(i2c);
    long value = 0;
    EXPECT_EQ(i2c->Address(&value), S_OK);
    // The plug-in keeps the address as hexadecimal text, and the getter parses it: 6 * 16 + 14 =
    // 110.
    EXPECT_EQ(value, 110); // "0x6e"
    // The values just outside one byte, 0 to 255, on either side.
    for (long refused : {256L, -1L}) {
        EXPECT_EQ(i2c->SetAddress(transaction, refused), static_cast<HRESULT>(0x80045F35));
        EXPECT_EQ(lastErrorText(), L"Invalid I2C address");
    }
    m_plugin.takeLog();
    EXPECT_EQ(i2c->SetAddress(transaction, 0x6F), S_OK);
    EXPECT_EQ(i2c->SetFrequency(transaction, 400000), S_OK);
    // The setters write decimal text, so 0x6F goes out as 111, under the property numbers 0 and 1
    // from the fixture. The refused addresses left no call, since the log was emptied only after
    // them and the object still works with the old value until here.
    EXPECT_EQ(m_plugin.takeLog(), L"SetProperty 0 I2CAddress=111\nSetProperty 1 Frequency=400000\n");
    EXPECT_EQ(i2c->Frequency(&value), S_OK);
    EXPECT_EQ(value, 400000);
    EXPECT_EQ(i2c->Address(nullptr), E_INVALIDARG);
}

TEST_F(ConnectionObjectsTest, StreamReadAndWrite)
{
    const ATL::CComPtr<IKV_Stream> stream = create<CKavrel::StreamFactoryImp, IKV_Stream>(1);
    const ATL::CComPtr<IKV_DumpListener> listener = listen();
    const ATL::CComPtr<IKV_Transaction> transaction = joined(stream);
    SAFEARRAY* read = nullptr;
    m_plugin.takeLog();
    // A count of 0 or less is refused before the plug-in is called, so the log stays empty. The
    // attempt is traced ahead of that check, which is why the trace line below is still found.
    EXPECT_EQ(stream->Read(transaction, 100, 0, &read), static_cast<HRESULT>(0x80045631));
    EXPECT_EQ(lastErrorText(), L"Invalid number of bytes to read/write");
    EXPECT_EQ(stream->Read(transaction, 100, -5, &read), static_cast<HRESULT>(0x80045631));
    EXPECT_EQ(m_plugin.takeLog(), L"");
    EXPECT_EQ(logged(L"attempt to read 0 bytes, timeout 100, transaction id 1 (test)").size(), 1u);

    m_plugin.control(L"streamData 01 02 03 04");
    EXPECT_EQ(stream->Read(transaction, 100, 4, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (std::vector<unsigned char>{1, 2, 3, 4}));
    // Three bytes for a read of four: a short read is a call error, nothing is handed out, and the
    // caller's pointer stays null.
    m_plugin.control(L"streamData 05 06 07");
    read = nullptr;
    EXPECT_EQ(stream->Read(transaction, 100, 4, &read), static_cast<HRESULT>(0x80045F6D));
    EXPECT_EQ(read, nullptr);
    // A time-out has its own code, 0x800455F0, so that a client can tell it from the call error of
    // a short read.
    m_plugin.control(L"streamTimeOut");
    EXPECT_EQ(stream->Read(transaction, 100, 4, &read), static_cast<HRESULT>(0x800455F0));

    const Array written(byteArray({9, 8}));
    EXPECT_EQ(stream->Write(transaction, 50, written.get()), S_OK);
    // An empty write is valid, reaches the plug-in and is reported as well. It is the third entry
    // heard: one good read and two writes, with none for the failed reads.
    const Array empty(byteArray({}));
    EXPECT_EQ(stream->Write(transaction, 50, empty.get()), S_OK);
    // What was read is reported received, what was written sent; failed reads report nothing.
    const std::vector<dumptest::Heard> heard = RecordingListener::of(listener).waitFor(3);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_EQ(heard[0].direction, 1);
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{9, 8}));
    EXPECT_EQ(heard[1].direction, 2);
    // The two blanks are where the written bytes would be listed: connection 1, no bytes, time-out
    // 50.
    EXPECT_NE(m_plugin.takeLog().find(L"StreamWrite 1  / 50"), std::wstring::npos);
    EXPECT_EQ(ATL::CComQIPtr<IKV_DumpDispatcher>(m_factory)->RemoveDumpListener(listener), S_OK);
}

TEST_F(ConnectionObjectsTest, StreamHandsOverWhatWaitsWithoutATimeOutError)
{
    const ATL::CComPtr<IKV_Stream> stream = create<CKavrel::StreamFactoryImp, IKV_Stream>(1);
    const ATL::CComQIPtr<CKavrel::IWaitingBytes, &CKavrel::IID_IWaitingBytes> waiting(stream);
    ASSERT_TRUE(waiting);
    // The hand-over ends at the plug-in's time-out, which is no error (the fake closes on one).
    const ATL::CComPtr<IKV_DumpListener> listener = listen();
    const ATL::CComPtr<IKV_Transaction> transaction = joined(stream);
    // With this setting a read that finds too few bytes times out instead of coming back short,
    // which is what ends the one-byte reads of the hand-over.
    m_plugin.control(L"streamTimeOutWhenShort");
    m_plugin.control(L"streamData 07 08 09");
    SAFEARRAY* taken = nullptr;
    // The limit cuts the hand-over: of 07 08 09 two bytes are taken and 09 stays for the next
    // call. That call may take 100 but returns just the one, and the third returns an empty array
    // with S_OK.
    ASSERT_EQ(waiting->TakeWaiting(transaction, 2, &taken), S_OK);
    EXPECT_EQ(bytesOf(Array(taken).get()), (std::vector<unsigned char>{7, 8}));
    taken = nullptr;
    ASSERT_EQ(waiting->TakeWaiting(transaction, 100, &taken), S_OK);
    EXPECT_EQ(bytesOf(Array(taken).get()), (std::vector<unsigned char>{9}));
    taken = nullptr;
    ASSERT_EQ(waiting->TakeWaiting(transaction, 100, &taken), S_OK);
    EXPECT_EQ(bytesOf(Array(taken).get()), (std::vector<unsigned char>{}));
    EXPECT_EQ(FakeTransaction::closedWithError(transaction), 0);
    // Connection 1, one byte, time-out 0: the bytes are fetched singly and without waiting.
    EXPECT_NE(m_plugin.takeLog().find(L"StreamRead 1 1 / 0"), std::wstring::npos);
    // The bytes handed over are reported received; an empty hand-over is no traffic.
    const std::vector<dumptest::Heard> heard = RecordingListener::of(listener).waitFor(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{7, 8}));
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{9}));
    EXPECT_EQ(heard[1].direction, 1);
    EXPECT_EQ(ATL::CComQIPtr<IKV_DumpDispatcher>(m_factory)->RemoveDumpListener(listener), S_OK);

    // Outside its transaction it hands over nothing.
    const ATL::CComPtr<IKV_Transaction> stranger = FakeTransaction::create(9);
    EXPECT_EQ(waiting->TakeWaiting(stranger, 100, &taken), kInvalid);
}

TEST_F(ConnectionObjectsTest, DDCSendFramesTheMessage)
{
    const ATL::CComPtr<IKV_DDC> ddc = create<CKavrel::DDCFactoryImp, IKV_DDC>(2);
    const ATL::CComPtr<IKV_Transaction> transaction = joined(ddc);
    const Array message(byteArray({0x01, 0x02}));
    m_plugin.takeLog();
    EXPECT_EQ(ddc->Send(transaction, message.get()), S_OK);
    const ATL::CComQIPtr<IKV_DDCSettings> settings(ddc);
    EXPECT_EQ(settings->SetI2CAddress(transaction, 0x6F), S_OK);
    EXPECT_EQ(ddc->Send(transaction, message.get()), S_OK); // 0x6f checks with 0x6e as well
    // The frame is 0x51, then 0x80 with the payload length 2, the payload and the checksum: 0x6e ^
    // 0x51 ^ 0x82 ^ 0x01 ^ 0x02 = 0xbe. The second frame ends in the same byte although the
    // address is now 111.
    EXPECT_EQ(m_plugin.takeLog(), L"DDCSend 1 51 82 01 02 be\nSetProperty 0 I2CAddress=111\nDDCSend 1 51 82 01 02 be\n");
    long value = 0;
    // Setting the algorithm is refused even for 1, the value that the getter reports.
    EXPECT_EQ(settings->SetChecksumAlgorithm(transaction, 1), static_cast<HRESULT>(0x80045F43));
    EXPECT_EQ(settings->ChecksumAlgorithm(&value), S_OK);
    EXPECT_EQ(value, 1);
    const ATL::CComQIPtr<IKV_Messenger> messenger(ddc);
    EXPECT_EQ(messenger->MaxSendSize(&value), S_OK);
    // 127 is the largest length that fits beside the 0x80 bit in the frame's length byte.
    EXPECT_EQ(value, 127);
    EXPECT_EQ(messenger->MaxReceiveSize(&value), S_OK);
    EXPECT_EQ(value, 127);
}

// A valid reply is the address byte, 0x80 plus the payload length, the payload and a checksum that
// starts from 0x50. For the payload 0x30 that is 0x50 ^ 0x6e ^ 0x81 ^ 0x30 = 0x8f, so the reply
// ending in 8f passes and the one ending in 8e fails. An empty payload is valid and gives an empty
// array.
TEST_F(ConnectionObjectsTest, DDCReplies)
{
    const ATL::CComPtr<IKV_DDC> ddc = create<CKavrel::DDCFactoryImp, IKV_DDC>(2);
    const ATL::CComPtr<IKV_Transaction> transaction = joined(ddc);
    struct Case {
        const wchar_t* reply; // as the plug-in hands it, after the virtual 0x50
        int reportedLength;   // -1: the reply's own length
        std::vector<unsigned char> payload;
        bool valid;
    };
    // 0x50 ^ 0x6e ^ 0x80 = 0xbe; with payload 0x30: 0x8e.
    const Case cases[] = {
        {L"6e 80 be", -1, {}, true},
        {L"6e 81 30 8f", -1, {0x30}, true},
        {L"6e 81 30 8e", -1, {}, false},  // checksum
        {L"6e 82 30 8f", -1, {}, false},  // length byte says 2
        {L"6e 80", -1, {}, false},        // too short
        {L"6e 80 be", 200, {}, false},    // more than the buffer holds
    };
    for (const Case& c : cases) {
        m_plugin.control(std::wstring(L"ddcReply ") + c.reply);
        // Set in every round, so that a reported length from one case does not carry over into the
        // next.
        m_plugin.control(L"ddcReportedLength " + std::to_wstring(c.reportedLength));
        SAFEARRAY* message = nullptr;
        const HRESULT hr = ddc->Receive(transaction, &message);
        if (c.valid) {
            EXPECT_EQ(hr, S_OK) << std::wstring(c.reply).size();
            EXPECT_EQ(bytesOf(Array(message).get()), c.payload);
        } else {
            EXPECT_EQ(hr, static_cast<HRESULT>(0x800456A0));
            EXPECT_EQ(lastErrorText(), L"[DDC2BI] Invalid message.");
        }
    }
    // The buffer offered holds the longest reply: address byte, length byte, 127 bytes of payload
    // and the checksum make 130. A reported length of 200 is beyond it.
    EXPECT_NE(m_plugin.takeLog().find(L"DDCReceive 1 130"), std::wstring::npos);
}

TEST_F(ConnectionObjectsTest, MemoryWindow)
{
    const ATL::CComPtr<IKV_MemoryAccessor> memory = create<CKavrel::MemoryAccessorFactoryImp, IKV_MemoryAccessor>(3);
    const ATL::CComPtr<IKV_Transaction> transaction = joined(memory);
    long value = 0;
    EXPECT_EQ(memory->get_EndMemory(&value), S_OK);
    // The window starts out reaching to the last 32-bit address, 0xFFFFFFFF, which reads as -1 in
    // a long. The one-byte read at that address is therefore allowed.
    EXPECT_EQ(value, -1);
    SAFEARRAY* read = nullptr;
    EXPECT_EQ(memory->Read(transaction, static_cast<long>(0xFFFFFFFF), 1, &read), S_OK);
    SafeArrayDestroy(read);
    // The end cannot be put to -1, although that is the value it starts with.
    EXPECT_EQ(memory->put_EndMemory(-1), E_INVALIDARG);
    ASSERT_EQ(memory->put_StartMemory(0x1000), S_OK);
    ASSERT_EQ(memory->put_EndMemory(0x1FFF), S_OK);
    struct Case {
        long address;
        long count;
        bool allowed;
    };
    // Both ends belong to the window, and the last byte touched counts: 16 bytes at 0x1FF0 end at
    // 0x1FFF and pass, while 16 bytes at 0x1FFF would end at 0x200E.
    for (const Case& c : {Case{0x1000, 16, true}, Case{0x1FF0, 16, true}, Case{0x1FFF, 1, true}, Case{0x1FFF, 16, false},
                          Case{0x2000, 1, false}, Case{0xFFF, 1, false}}) {
        // Cleared for each case, or a refused read would leave the array already destroyed in the
        // round before to be destroyed again.
        read = nullptr;
        const HRESULT hr = memory->Read(transaction, c.address, c.count, &read);
        EXPECT_EQ(hr, c.allowed ? S_OK : E_INVALIDARG) << c.address << " " << c.count;
        if (!c.allowed)
            EXPECT_EQ(lastErrorText(), L"Invalid address");
        SafeArrayDestroy(read);
    }
    const Array data(byteArray({1, 2, 3}));
    EXPECT_EQ(memory->Write(transaction, 0x1FFE, data.get()), E_INVALIDARG); // would end past the window
    // Three bytes at 0x1FFD end exactly at 0x1FFF; one address higher they would end at 0x2000.
    EXPECT_EQ(memory->Write(transaction, 0x1FFD, data.get()), S_OK);
    // The end may be put below the current start of 0x1000. A window from 0 to 0 is a real limit
    // and does not mean that there is none: address 1 is refused.
    ASSERT_EQ(memory->put_EndMemory(0), S_OK);
    ASSERT_EQ(memory->put_StartMemory(0), S_OK);
    EXPECT_EQ(memory->Read(transaction, 1, 1, &read), E_INVALIDARG);
}

TEST_F(ConnectionObjectsTest, MemoryBatches)
{
    const ATL::CComPtr<IKV_MemoryAccessor> plain = create<CKavrel::MemoryAccessorFactoryImp, IKV_MemoryAccessor>(3);
    const ATL::CComQIPtr<IKV_BatchMemoryAccessor> batch(plain);
    ASSERT_TRUE(batch); // the plug-in offers both batch entries
    const ATL::CComPtr<IKV_DumpListener> listener = listen();
    const ATL::CComPtr<IKV_Transaction> transaction = joined(plain);
    const Array written(byteArray({1, 2, 3, 4, 5}));
    ASSERT_EQ(plain->Write(transaction, 0x100, written.get()), S_OK);
    m_plugin.takeLog();

    // Pairs of address and count in one flat array. The odd 77 at the end has no partner and is
    // dropped, so two records go to the plug-in in a single call.
    const Array requests(variantArray({0x100L, 2L, 0x102L, 3L, 77L}));
    SAFEARRAY* result = nullptr;
    ASSERT_EQ(batch->ReadBatches(transaction, requests.get(), &result), S_OK);
    EXPECT_EQ(m_plugin.takeLog(), L"MemoryBatchRead 1 2\n");
    const Array owned(result);
    kcl::detail::VariantArrayReader blocks(result);
    ASSERT_EQ(blocks.count(), 2);
    EXPECT_EQ(V_VT(&blocks.at(0)), VT_ARRAY | VT_VARIANT);
    kcl::detail::VariantArrayReader second(V_ARRAY(&blocks.at(1)));
    ASSERT_EQ(second.count(), 3);
    EXPECT_EQ(V_VT(&second.at(0)), VT_I4);
    // The second block starts at 0x102, two bytes into the five written at 0x100, so it holds 3, 4
    // and 5.
    EXPECT_EQ(V_I4(&second.at(2)), 5);
    EXPECT_EQ(RecordingListener::of(listener).waitFor(3).size(), 3u); // the write and two blocks read

    // A lone address makes no pair, which leaves an empty batch and still succeeds.
    const Array noRequests(variantArray({0x100L}));
    ASSERT_EQ(batch->ReadBatches(transaction, noRequests.get(), &result), S_OK);
    SafeArrayDestroy(result);
    EXPECT_EQ(m_plugin.takeLog(), L""); // an empty batch does not reach the plug-in

    const Array addresses(variantArray({0x200L, 0x201L}));
    std::vector<_variant_t> blocks3(3);
    for (_variant_t& block : blocks3) {
        // The type and the array are set by hand, which makes the variant the owner: its
        // destructor frees the byte array.
        V_VT(&block) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&block) = byteArray({7});
    }
    const Array blocksIn(variantArray(blocks3));
    // Two addresses against three blocks: the counts must match, and the mismatch is refused
    // before anything is written.
    EXPECT_EQ(batch->WriteBatches(transaction, addresses.get(), blocksIn.get()), E_INVALIDARG);
    EXPECT_EQ(lastErrorText(), L"Internal error: invalid buffers argument.");
    EXPECT_EQ(m_plugin.takeLog(), L"");
    EXPECT_EQ(ATL::CComQIPtr<IKV_DumpDispatcher>(m_factory)->RemoveDumpListener(listener), S_OK);
}

TEST_F(ConnectionObjectsTest, PlainMemoryOnAPluginWithoutMemoryEntries)
{
    // Takes the fixture's plug-in off the list, so that the factory below is made for the bare
    // one, where Memory is protocol 0 and not 3.
    CKavrel::PluginProxy::unloadAll();
    TestPlugin bare(m_folder, L"bare.ckvp", L"nomemory");
    bare.control(L"device DEV {bus}");
    bare.control(L"protocol Memory {2F9F282B-71DB-4c9a-A68A-392267817A78}");
    load({bare.path()});
    const ATL::CComPtr<IKV_MemoryAccessor> memory = create<CKavrel::MemoryAccessorFactoryImp, IKV_MemoryAccessor>(0);
    // The batch interface is offered only when the plug-in has the batch entry points, so a client
    // can find out by asking for it.
    EXPECT_FALSE(ATL::CComQIPtr<IKV_BatchMemoryAccessor>(memory));
    const ATL::CComPtr<IKV_Transaction> transaction = joined(memory);
    SAFEARRAY* read = nullptr;
    // The object can be created without the memory entry points; the gap shows at the first
    // transfer, as a call error that names the function.
    EXPECT_EQ(memory->Read(transaction, 0, 1, &read), static_cast<HRESULT>(0x80045F6D));
    EXPECT_EQ(lastErrorText(), L"Error calling plugin function KVP_MemoryRead. Function not defined.");
}

} // namespace
