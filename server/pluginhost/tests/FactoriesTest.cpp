// The factories' Create and CreateFromCache, the auto-connect cache, and the device ids.
#include "PluginHostTestSupport.h"

#include "DDCFactoryImp.h"
#include "DeviceIdReply.h"
#include "I2CFactoryImp.h"
#include "PluginDDCImp.h"
#include "properties/Properties.h"
#include "StreamFactoryImp.h"

#include <cstdio>
#include <random>

using namespace hosttest;

namespace {

// Reads in binary mode, so that "\r\n" reaches the comparison unchanged. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string fileText(const std::wstring& path)
{
    std::string text;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        // The character is kept as an int so that a 0xFF byte is not mistaken for EOF.
        for (int c = fgetc(file); c != EOF; c = fgetc(file))
            text += static_cast<char>(c);
        fclose(file);
    }
    return text;
}

// Builds a plug-in with one device and two protocols, loads it and makes one factory for each
// protocol. The tests then drive a factory and compare the plug-in's call log with what they
// expect.
class FactoriesTest : public HostTest {
protected:
    FactoriesTest()
    {
        // The control lines must come before load, and their order counts: a connectionProperty
        // belongs to the protocol above it, and the protocols get the indexes 0 and 1 that
        // createFactory uses below. The log is emptied so that tests see only their own calls.
        m_plugin.control(L"device DEV {bus}");
        m_plugin.control(L"protocol Stream {596846D1-169C-4b7c-B1E8-FA523D4FD221}");
        m_plugin.control(L"connectionProperty Baud Rate=9600");
        m_plugin.control(L"connectionProperty A=0");
        m_plugin.control(L"protocol DDC {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA}");
        m_plugin.control(L"connectionProperty I2CAddress=0x6e");
        load({m_plugin.path()});
        m_plugin.takeLog();
        m_stream = createFactory<CKavrel::StreamFactoryImp>(0);
        m_ddc = createFactory<CKavrel::DDCFactoryImp>(1);
    }

    CKavrel::StreamFactoryImp& streamFactory()
    {
        // The query yields the right interface of the object before the downcast; an IUnknown
        // pointer could not be cast straight to the class. The temporary pointer gives up its
        // reference on return, and m_stream keeps the object alive for the caller.
        return *static_cast<CKavrel::StreamFactoryImp*>(
            static_cast<IKV_ElectronicComponentFeature*>(ATL::CComQIPtr<IKV_ElectronicComponentFeature>(m_stream).p));
    }
    std::wstring cacheFile() { return CKavrel::autoconnectFolder() + streamFactory().getAutoconnectFileName(); }

    // Declared before the factories, so it is destroyed after they have been released.
    TestPlugin m_plugin{m_folder, L"p.ckvp"};
    ATL::CComPtr<IUnknown> m_stream;
    ATL::CComPtr<IUnknown> m_ddc;
};

TEST_F(FactoriesTest, CacheFileNames)
{
    // Each character is mixed into the running value h as h ^ (c + 0x9E3779B9 + (h << 6) + (h >>
    // 2)), starting from 0. For "A" only the sum is left: 0x41 + 0x9E3779B9 = 0x9E3779FA. "AB"
    // repeats the step with 66 on that result, wrapping at 32 bits.
    EXPECT_EQ(CKavrel::autoconnectHash(L""), 0u);
    EXPECT_EQ(CKavrel::autoconnectHash(L"A"), 0x9E3779FAu);
    const unsigned long expectedSeed = 0x9E3779FAu ^ (66u + 0x9E3779B9u + (0x9E3779FAu << 6) + (0x9E3779FAu >> 2));
    EXPECT_EQ(CKavrel::autoconnectHash(L"AB"), expectedSeed & 0xFFFFFFFFu);
    // The name joins the hashes of plug-in path, device and protocol, so each combination has its
    // own cache file. A change to the hash or to this layout would orphan the files already
    // stored.
    EXPECT_EQ(streamFactory().getAutoconnectFileName(),
              std::to_wstring(CKavrel::autoconnectHash(m_plugin.path())) + L"_" +
                  std::to_wstring(CKavrel::autoconnectHash(L"DEV")) + L"_" +
                  std::to_wstring(CKavrel::autoconnectHash(L"Stream")) + L".txt");
}

TEST_F(FactoriesTest, CreateWritesTheCacheAndCreateFromCacheReadsIt)
{
    const ATL::CComQIPtr<IKV_StreamFactory2> factory(m_stream);
    ATL::CComPtr<IKV_Stream> stream;
    // Asked before any Create has succeeded, so there is no cache to read yet.
    EXPECT_EQ(factory->CreateFromCache(&stream), static_cast<HRESULT>(0x80045F75));
    EXPECT_EQ(lastErrorText(), L"Failed to connect: No cached autoconnect props found");
    // A null out pointer is refused before the plug-in is asked for a connection, as the log
    // shows.
    EXPECT_EQ(factory->Create(settings(L"B=2 A=1 Baud%20Rate=19200 X=a=b"), nullptr), E_INVALIDARG);
    EXPECT_EQ(m_plugin.takeLog().find(L"Allocate"), std::wstring::npos);
    ASSERT_EQ(factory->Create(settings(L"B=2 A=1 Baud%20Rate=19200 X=a=b"), &stream), S_OK);
    // The settings are stored sorted by name, one to a line, with the space still escaped as %20.
    // Only the first "=" separates name from value, so X keeps "a=b".
    EXPECT_EQ(fileText(cacheFile()), "A=1\r\nB=2\r\nBaud%20Rate=19200\r\nX=a=b\r\n");
    // CComPtr expects to be empty when its address is taken for an out value. Releasing also ends
    // the first connection, and the next takeLog drops the calls that caused.
    stream.Release();
    m_plugin.takeLog();
    ASSERT_EQ(factory->CreateFromCache(&stream), S_OK);
    // Only properties the protocol declares are passed on, under their declared index: Baud Rate
    // is 0 and A is 1. B and X stay in the cache but never reach the plug-in.
    EXPECT_EQ(m_plugin.takeLog(), L"AllocateConnection 2\nSetProperty 0 Baud Rate=19200\nSetProperty 1 A=1\nConnect 2\n");
    EXPECT_EQ(fileText(cacheFile()), "A=1\r\nB=2\r\nBaud%20Rate=19200\r\nX=a=b\r\n");
    const IKV_QueryPropertyPtr cached = streamFactory().loadAutoconnectProperties();
    BSTR value = nullptr;
    ASSERT_EQ(cached->GetProperty(_bstr_t(L"X"), &value), S_OK);
    EXPECT_EQ(std::wstring(value), L"a=b");
    SysFreeString(value);
}

TEST_F(FactoriesTest, AFailedConnectReturnsNoObjectAndReleasesTheConnection)
{
    m_plugin.control(L"fail KVP_Connect");
    ATL::CComPtr<IKV_Stream> stream;
    EXPECT_EQ(ATL::CComQIPtr<IKV_StreamFactory>(m_stream)->Create(settings(L""), &stream), static_cast<HRESULT>(0x80045F75));
    EXPECT_EQ(lastErrorText(), L"Failed to connect: Error calling plugin function KVP_Connect: test failure 7");
    EXPECT_FALSE(stream);
    // With no settings given there are no SetProperty calls, so the declared defaults are not
    // sent. The connection allocated for the failed attempt is released again.
    EXPECT_EQ(m_plugin.takeLog(), L"AllocateConnection 1\nReleaseConnection 1\n");
    // The cache is written only once a connect has succeeded, so settings that failed are not
    // offered to CreateFromCache.
    EXPECT_EQ(GetFileAttributesW(cacheFile().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FactoriesTest, FactoryFeatureConnectOnlyRecordsTheState)
{
    const ATL::CComQIPtr<IKV_ElectronicComponentFeature> feature(m_stream);
    VARIANT_BOOL connected = VARIANT_FALSE;
    EXPECT_EQ(feature->Connect(), S_OK);
    EXPECT_EQ(feature->IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_TRUE);
    EXPECT_EQ(feature->Disconnect(), S_OK);
    EXPECT_EQ(feature->IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_FALSE);
    // The empty log proves that neither call reached the plug-in; only the flag read by
    // IsConnected changed.
    EXPECT_EQ(m_plugin.takeLog(), L"");
}

TEST_F(FactoriesTest, StreamDeviceId)
{
    ATL::CComPtr<IKV_Stream> first;
    // This stream holds connection 1 throughout, so the device id request shows up in the log as
    // connection 2, opened for the request and released after it. The refused calls below use up
    // no handle.
    ASSERT_EQ(ATL::CComQIPtr<IKV_StreamFactory>(m_stream)->Create(settings(L""), &first), S_OK);
    const ATL::CComQIPtr<IKV_DeviceID> deviceId(m_stream);
    const ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(5);
    BSTR id = nullptr;
    EXPECT_EQ(deviceId->ReadDeviceId(transaction, 1, &id), static_cast<HRESULT>(0x80045601)); // not joined
    ASSERT_EQ(ATL::CComQIPtr<IKV_Resource>(m_stream)->JoinTransaction(transaction), S_OK);
    // The index travels as one byte, so 0 to 255 is the range; the values just outside it are
    // refused, and 255 is accepted further down.
    for (long refused : {256L, -1L})
        EXPECT_EQ(deviceId->ReadDeviceId(transaction, refused, &id), E_INVALIDARG);
    // The first byte counts the whole reply, checksum included: 5 + 1 = 6. The checksum brings the
    // sum to zero modulo 256: the five bytes add up to 0xFC, so it is 0x04.
    const unsigned char reply[] = {0x06, 0x30, 'A', 'B', 'C'};
    const unsigned char checksum = CKavrel::serialOneChecksum(reply, 5);
    wchar_t data[64];
    swprintf(data, 64, L"streamData 06 30 41 42 43 %02x", checksum);
    m_plugin.control(data);
    m_plugin.takeLog();
    ASSERT_EQ(deviceId->ReadDeviceId(transaction, 255, &id), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    EXPECT_EQ(std::wstring(id), L"ABC");
    SysFreeString(id);
    const std::wstring calls = m_plugin.takeLog();
    // The request for index 255 follows the same rule: 04 + 30 + ff + cd = 0x200, whose low byte
    // is zero.
    EXPECT_NE(calls.find(L"StreamWrite 2 04 30 ff cd / 0"), std::wstring::npos);
    // The length byte is read alone first; its value 6 then tells that 5 more bytes are to come.
    EXPECT_NE(calls.find(L"StreamRead 2 1 / 200\nStreamRead 2 5 / 200"), std::wstring::npos);
    EXPECT_NE(calls.find(L"ReleaseConnection 2"), std::wstring::npos);
    // The second byte goes up by one and the checksum down by one, so the sum still fits and the
    // refusal is due to the wrong 0x31 alone.
    swprintf(data, 64, L"streamData 06 31 41 42 43 %02x", static_cast<unsigned char>(checksum - 1));
    m_plugin.control(data);
    EXPECT_EQ(deviceId->ReadDeviceId(transaction, 1, &id), static_cast<HRESULT>(0x800455F4));
    EXPECT_EQ(lastErrorText(), L"Invalid response received from the board");
}

TEST_F(FactoriesTest, DDCDeviceId)
{
    ATL::CComPtr<IKV_DDC> first;
    ASSERT_EQ(ATL::CComQIPtr<IKV_DDCFactory>(m_ddc)->Create(settings(L""), &first), S_OK);
    const ATL::CComQIPtr<IKV_DeviceID> deviceId(m_ddc);
    const ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(5);
    // Payload 0x00 0x00 0x00 0x00 0x30 'Z': the id is "Z".
    unsigned char frame[] = {0x50, 0x6e, 0x86, 0x00, 0x00, 0x00, 0x00, 0x30, 'Z', 0};
    // The checksum is the XOR of the nine bytes before it, including the leading 0x50, which is
    // left out of the scripted reply: 50 ^ 6e ^ 86 ^ 30 ^ 5a = d2. The length byte 0x86 is 0x80
    // plus the six payload bytes.
    for (int i = 0; i < 9; ++i)
        frame[9] ^= frame[i];
    wchar_t reply[128];
    swprintf(reply, 128, L"ddcReply 6e 86 00 00 00 00 30 5a %02x", frame[9]);
    m_plugin.control(L"ddcReply 6e 80 be"); // a null message first: the request waits and asks again
    m_plugin.control(reply);
    BSTR id = nullptr;
    ASSERT_EQ(deviceId->ReadDeviceId(transaction, 0x10, &id), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    EXPECT_EQ(std::wstring(id), L"Z");
    SysFreeString(id);
    // The length byte 0x86 again covers six bytes, c2 to 10, and the last of them is the requested
    // index.
    EXPECT_NE(m_plugin.takeLog().find(L"DDCSend 2 51 86 c2 00 00 04 30 10"), std::wstring::npos);

    // Only null messages: the time-out.
    for (int i = 0; i < 100; ++i)
        m_plugin.control(L"ddcReply 6e 80 be");
    EXPECT_EQ(deviceId->ReadDeviceId(transaction, 0x10, &id), static_cast<HRESULT>(0x800455F0));
    EXPECT_EQ(lastErrorText(), L"Current operation has failed due to time out.");
}

TEST(DeviceIdReplyTest, Replies)
{
    EXPECT_EQ(CKavrel::streamDeviceIdRequest(0x10), (std::vector<unsigned char>{0x04, 0x30, 0x10, 0xBC}));
    struct Case {
        std::vector<unsigned char> reply;
        bool valid;
    };
    // Apart from the first case, the length is right and one thing varies: the third has a fitting
    // checksum but the wrong second byte, the fourth has 0x00 where 0x7B would bring the sum to
    // 0x100.
    const Case cases[] = {
        {{0x05, 0x30, 'Q', 0x00}, false}, // length byte disagrees
        {{0x04, 0x30, 'Q', static_cast<unsigned char>(0x100 - (0x04 + 0x30 + 'Q'))}, true},
        {{0x04, 0x31, 'Q', static_cast<unsigned char>(0x100 - (0x04 + 0x31 + 'Q'))}, false},
        {{0x04, 0x30, 'Q', 0x00}, false},
    };
    for (const Case& c : cases) {
        // A refused reply leaves the try block before its checks finish, so the catch must confirm
        // that refusal was expected; a bad reply that is accepted fails on c.valid.
        try {
            EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(CKavrel::streamDeviceId(c.reply))), L"Q");
            EXPECT_TRUE(c.valid);
        } catch (const kcl::Exception& failure) {
            EXPECT_FALSE(c.valid);
            EXPECT_EQ(failure.code(), static_cast<HRESULT>(0x800455F4));
        }
    }
    // The fifth element must be 0x30 and the id starts at the sixth, so five elements leave no id
    // and 0x31 is refused.
    EXPECT_THROW(CKavrel::ddcDeviceId({0x6e, 0x85, 0, 0, 0x30}), kcl::Exception); // five elements
    EXPECT_THROW(CKavrel::ddcDeviceId({0x6e, 0x86, 0, 0, 0x31, 'Z'}), kcl::Exception);
}

} // namespace

namespace {

// Board replies and cache files are outside input: mutated ones are read or refused cleanly.
TEST(OutsideInputTest, MutatedRepliesAndCacheTextsAreReadOrRefused)
{
    // The fixed seed gives the same mutations on every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    const std::vector<unsigned char> good = {0x06, 0x30, 'A', 'B', 'C', 0x00};
    for (int round = 0; round < 2000; ++round) {
        std::vector<unsigned char> bytes = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 3) {
            case 0:
                // Guards the modulo against zero. Six bytes and at most four edits leave between 2
                // and 10, so the guard matters only if those numbers change.
                if (!bytes.empty())
                    bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
                break;
            case 1:
                // The extra 1 lets a byte also be inserted at the very end.
                bytes.insert(bytes.begin() + static_cast<long>(random() % (bytes.size() + 1)),
                             static_cast<unsigned char>(random()));
                break;
            default:
                if (!bytes.empty())
                    bytes.erase(bytes.begin() + static_cast<long>(random() % bytes.size()));
            }
        }
        // Either a value or this one error code is accepted; another exception type would escape
        // and fail the test.
        for (auto read : {&CKavrel::streamDeviceId, &CKavrel::ddcDeviceId}) {
            try {
                read(bytes);
            } catch (const kcl::Exception& failure) {
                EXPECT_EQ(failure.code(), static_cast<HRESULT>(0x800455F4));
            }
        }
        // replyPayload takes the frame with its leading 0x50. An accepted payload is four bytes
        // shorter than the frame: 0x50, address, length and checksum.
        std::vector<unsigned char> frame = bytes;
        frame.insert(frame.begin(), 0x50);
        try {
            const ztk::auto_ptr<ztk::buffer> payload =
                CKavrel::PluginDDCImp::replyPayload(frame.data(), static_cast<int>(frame.size()));
            EXPECT_EQ(payload->size() + 4, frame.size());
        } catch (const kcl::Exception& failure) {
            EXPECT_EQ(failure.code(), static_cast<HRESULT>(0x800456A0));
        }
        // Each byte becomes one wide character from 0 to 255. After this noise comes a line with a
        // sound A=1 and two broken escapes, %2= and %ZZ; parsing must neither throw nor lose A.
        std::wstring text(bytes.begin(), bytes.end());
        const CKavrel::Properties parsed(text + L"\r\nA=1 B%2=x%ZZ");
        EXPECT_TRUE(parsed.has(L"A"));
    }
}

} // namespace
