// The SMT features over a scripted user messenger that speaks SMT as the chip does: the "In"
// feature of the chip in front, its forwarding feature, and the pass-through feature of a chip
// behind it across a connector.
#include "DDCFakes.h"
#include "MessengerCreationStrings.h"

#include "factory/CreationStrings.h"
#include "features/ElectronicComponentImp.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

using namespace chaintest;

namespace {

using Bytes = std::vector<unsigned char>;
using Properties = std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>;

// In these tests JoinTransaction of the In feature gives this code while the feature is not
// connected. Connect of the forwarding and the pass-through feature gives it when the feature each
// one builds on is not connected.
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x800455F5);
// The forwarding and pass-through features answer with this code from JoinTransaction or Send
// while they have no inner feature, and the pass-through feature's Connect does so when its
// connector finds nothing.
constexpr HRESULT kI2CInNotConnected = static_cast<HRESULT>(0x80045F33);

// A real component with two pointers to one object: `chip` for calls on the class itself, `holder`
// for the reference. CreateInstance hands the object over with a count of zero, so `holder` must
// take it before anything else does.
struct Component {
    Component()
    {
        ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&chip);
        holder = static_cast<IKV_ElectronicComponent*>(chip);
    }
    // Runs while `holder` still has its reference, so Dispose meets a live object.
    ~Component() { IKV_DisposablePtr(holder)->Dispose(); }

    // Builds the feature from its creation string, so the program's creation strings must be
    // installed before the call. An unknown key fails the expectation with the key as its text.
    IKV_ElectronicComponentFeaturePtr add(const wchar_t* key, const wchar_t* uid, Properties properties)
    {
        IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(key)));
        EXPECT_TRUE(feature != nullptr) << key;
        feature->put_Uid(_bstr_t(uid));
        add(feature, properties);
        return feature;
    }
    void add(IKV_ElectronicComponentFeature* feature, Properties properties)
    {
        // The component receives the feature with its properties already filled in.
        for (const auto& [name, value] : properties)
            setProperty(feature, name, value);
        EXPECT_EQ(chip->AddFeature(feature), S_OK);
    }

    ATL::CComObject<CKavrel::ElectronicComponentImp>* chip = nullptr;
    IKV_ElectronicComponentPtr holder;
};

class SmtFeaturesTest : public ::testing::Test {
protected:
    // Builds the chain a request takes: m_pass on the chip behind, the connector, m_out and m_in
    // on the chip in front, then the messenger. Nothing is connected here, so each test can first
    // look at the failures of unconnected features.
    SmtFeaturesTest()
    {
        CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings());
        m_messenger = makeFeature<ScriptedMessenger>(L"messenger", m_messengerHolder);
        // Lets the scripted chip accept what it is sent and answer with 00 42, the response the
        // successful sends below expect.
        m_messenger->peer = [](const Bytes& sent) { return willingSmtChip(sent, {0x00, 0x42}); };
        m_front.add(m_messengerHolder, {{L"FeatureType", L"Messenger"}, {L"User", L"true"}});
        m_in = m_front.add(L"SmtInUsingMessenger", L"smt-in", {{L"FeatureType", L"SMT"}, {L"ProtocolDirection", L"In"}});
        m_out = m_front.add(L"SmtOutForward", L"smt-out", {{L"FeatureType", L"SMT"}, {L"ProtocolDirection", L"Out"}});
        IKV_ElectronicComponentFeaturePtr connectorHolder;
        m_connector = makeFeature<FakeConnector>(L"conn", connectorHolder);
        // This link joins the two components: the connector on the chip behind hands out the
        // forwarding feature of the chip in front.
        m_connector->factory = m_out;
        m_connector->filter = L"ProtocolDirection Out FeatureType SMT Connected true ";
        m_behind.add(connectorHolder, {});
        m_pass = m_behind.add(L"SmtInPassThrough", L"smt-pass", {{L"PhysicalConnector", L"conn"}});
    }
    ~SmtFeaturesTest() override
    {
        // Goes from the outer feature to the inner one, so none is disconnected while one that
        // uses it is still connected. The components are members and still alive here.
        for (IKV_ElectronicComponentFeature* feature : {m_pass.GetInterfacePtr(), m_out.GetInterfacePtr(), m_in.GetInterfacePtr()})
            feature->Disconnect();
        CKavrel::setProgramCreationStrings({});
    }

    // Connects from the inside out, because m_out refuses while m_in is unconnected, and m_pass
    // refuses while m_out is. The final take drops whatever connecting logged, so a test compares
    // only its own calls. A failed ASSERT leaves this method but not the test that called it.
    void connectAll()
    {
        m_messenger->Connect();
        for (IKV_ElectronicComponentFeature* feature : {m_in.GetInterfacePtr(), m_out.GetInterfacePtr(), m_pass.GetInterfacePtr()})
            ASSERT_EQ(feature->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
        m_messenger->take();
    }

    // The response of a Send, or the failure's code in `hr`.
    Bytes send(IKV_ElectronicComponentFeature* feature, long port, const Bytes& request, HRESULT* hr = nullptr)
    {
        // With `hr` the caller gets the code and judges it; without it a failure fails the test. A
        // failed Send gives an empty vector, so a caller that expects failure must look at `hr`.
        const Array array(byteArray(request));
        SAFEARRAY* response = nullptr;
        const HRESULT result = IKV_SMTPtr(feature)->Send(m_transaction, port, array.get(), &response);
        if (hr)
            *hr = result;
        else
            EXPECT_EQ(result, S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
        return SUCCEEDED(result) ? bytesOf(Array(response).get()) : Bytes{};
    }

    // Declared first, so COM is initialized before the components are made and stays so until
    // every interface pointer below is released.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    Component m_front, m_behind;
    // Plain pointers without a reference: the messenger lives through m_messengerHolder, and the
    // connector, whose holder is local to the constructor, through m_behind.
    ATL::CComObject<ScriptedMessenger>* m_messenger = nullptr;
    ATL::CComObject<FakeConnector>* m_connector = nullptr;
    IKV_ElectronicComponentFeaturePtr m_messengerHolder, m_in, m_out, m_pass;
    ATL::CComPtr<IKV_Transaction> m_transaction = chaintest::transaction();
};

TEST_F(SmtFeaturesTest, TheInFeatureRunsTransactionsOverTheUserMessenger)
{
    HRESULT hr = S_OK;
    // This Send fails, yet it has an effect on the packets expected further down.
    send(m_in, 8, {0x33}, &hr);
    EXPECT_EQ(hr, E_POINTER) << "no messenger before the first Connect";
    EXPECT_EQ(IKV_ResourcePtr(m_in)->JoinTransaction(m_transaction), kNotConnected);
    EXPECT_EQ(lastErrorText(), L"The feature is not connected");
    // With User at "false" the component's one messenger no longer counts, so Connect finds none
    // and the feature stays unconnected.
    setProperty(m_messengerHolder, L"User", L"false");
    EXPECT_EQ(m_in->Connect(), static_cast<HRESULT>(0x80045F30));
    EXPECT_EQ(lastErrorText(), L"Could not retrieve a communication feature to work with");
    EXPECT_EQ(property(m_in, L"Connected"), L"false");
    setProperty(m_messengerHolder, L"User", L"true");

    connectAll();
    EXPECT_EQ(property(m_in, L"Connected"), L"true");
    EXPECT_EQ(send(m_in, 8, {0x33, 0x80, 1}), (Bytes{0x00, 0x42}));
    // The open request built by the Send before Connect took the first toggle.
    EXPECT_EQ(m_messenger->take(), L"Send FE 03 00 00 08\nReceive\nSend FE 00 05 33 80 01\nReceive\nSend FE 03 02 05\nReceive\n");
    ASSERT_EQ(IKV_ResourcePtr(m_in)->JoinTransaction(m_transaction), S_OK);
    EXPECT_EQ(m_messenger->take(), L"Join\n");

    // The chip's refusal is the SMT error; after Disconnect nothing reaches the messenger.
    m_messenger->replies = {{0xFE, 0x01, 0x05, 6}};
    // The last byte of the scripted reply picks the error: 6 gives 0x80045691 here, while 5 gives
    // 0x80045692 in the pass-through test.
    send(m_in, 8, {0x33}, &hr);
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80045691));
    EXPECT_EQ(lastErrorText(), L"SMT port is disabled");
    ASSERT_EQ(m_in->Disconnect(), S_OK);
    EXPECT_EQ(property(m_in, L"Connected"), L"false");
    // Clears what the refused Send logged; otherwise the empty log expected below would prove
    // nothing about the Send after Disconnect.
    m_messenger->take();
    send(m_in, 8, {0x33, 0x80, 1}, &hr);
    EXPECT_EQ(hr, E_POINTER);
    EXPECT_EQ(m_messenger->take(), L"");
    EXPECT_EQ(IKV_ResourcePtr(m_in)->JoinTransaction(m_transaction), kNotConnected);
}

TEST_F(SmtFeaturesTest, TheForwardingFeatureWrapsRequestsForTheRoute)
{
    EXPECT_EQ(property(m_out, L"Route"), L"0");
    HRESULT hr = S_OK;
    send(m_out, 8, {0x35}, &hr);
    EXPECT_EQ(hr, E_POINTER);
    EXPECT_EQ(IKV_ResourcePtr(m_out)->JoinTransaction(m_transaction), kI2CInNotConnected);
    EXPECT_EQ(lastErrorText(), L"I2CIn feature is not connected.");
    EXPECT_EQ(m_out->Connect(), kNotConnected) << "the In feature is not connected yet";
    EXPECT_EQ(lastErrorText(), L"Inner feature is not connected");

    // Setting the property alone is not enough: LoadFromProperties brings the route into the
    // feature. Hexadecimal text is accepted, and "0x3" becomes the byte 03 in the packet below.
    setProperty(m_out, L"Route", L"0x3");
    ASSERT_EQ(m_out->LoadFromProperties(), S_OK);
    connectAll();
    EXPECT_EQ(send(m_out, 8, {0x35, 0x6E}), (Bytes{0x00, 0x42}));
    // After 41 come the route 03, the port as 00 08 and a byte that follows the request's length:
    // 07 for the two bytes 35 6E, 05 for the empty request below.
    EXPECT_NE(m_messenger->take().find(L"Send FE 02 05 41 03 00 08 07 FE 02 00 35 6E\n"), std::wstring::npos);
    // Two different port bytes show the order, high byte first: 0x0102 travels as 01 02.
    send(m_out, 0x0102, {});
    const std::wstring calls = m_messenger->take();
    EXPECT_EQ(calls.rfind(L"Send FE 03 00 01 02\n", 0), 0u) << "opened on the same port";
    // The search skips the packet's first two bytes, since the second one changes between packets.
    EXPECT_NE(calls.find(L" 05 41 03 01 02 05 FE 02 00\n"), std::wstring::npos);
    ASSERT_EQ(IKV_ResourcePtr(m_out)->JoinTransaction(m_transaction), S_OK);
    EXPECT_EQ(m_messenger->take(), L"Join\n");

    // A route beyond one byte fails where the request becomes bytes.
    setProperty(m_out, L"Route", L"256");
    // Loading succeeds, because 256 fits the 32-bit value the text is converted to; only the Send
    // fails.
    ASSERT_EQ(m_out->LoadFromProperties(), S_OK);
    send(m_out, 8, {0x35}, &hr);
    EXPECT_TRUE(FAILED(hr));

    setProperty(m_out, L"Route", L"0x10");
    ASSERT_EQ(m_out->LoadFromProperties(), S_OK);
    // Saving writes the number in decimal, so "0x10" comes back as "16".
    ASSERT_EQ(m_out->SaveToProperties(), S_OK);
    EXPECT_EQ(property(m_out, L"Route"), L"16");
    setProperty(m_out, L"Route", L"");
    EXPECT_TRUE(FAILED(m_out->LoadFromProperties()));
    EXPECT_NE(lastErrorText().find(L"Converting null or empty string to 32-bit unsigned value."), std::wstring::npos);

    ASSERT_EQ(m_out->Disconnect(), S_OK);
    EXPECT_EQ(property(m_out, L"Connected"), L"false");
    send(m_out, 8, {0x35}, &hr);
    EXPECT_EQ(hr, E_POINTER);
}

TEST_F(SmtFeaturesTest, ThePassThroughFeatureReachesTheForwardingFeatureAcrossItsConnector)
{
    HRESULT hr = S_OK;
    send(m_pass, 8, {0x35}, &hr);
    EXPECT_EQ(hr, kI2CInNotConnected);
    EXPECT_EQ(lastErrorText(), L"I2CIn feature is not connected.");
    // Here the connector does find the forwarding feature, but unconnected. With no feature to
    // find, a few lines below, the code is a different one.
    EXPECT_EQ(m_pass->Connect(), kNotConnected) << "the forwarding feature is not connected yet";
    EXPECT_EQ(lastErrorText(), L"Inner feature is not connected");
    m_connector->factory = nullptr;
    EXPECT_EQ(m_pass->Connect(), kI2CInNotConnected);
    // Put back before connectAll, whose Connect of m_pass would fail without it.
    m_connector->factory = m_out;

    connectAll();
    EXPECT_EQ(send(m_pass, 8, {0x35, 0x6E}), (Bytes{0x00, 0x42}));
    // The route byte is 00 because this test leaves Route at its default.
    EXPECT_NE(m_messenger->take().find(L"Send FE 02 05 41 00 00 08 07 FE 02 00 35 6E\n"), std::wstring::npos)
        << "wrapped once, by the forwarding feature";
    ASSERT_EQ(IKV_ResourcePtr(m_pass)->JoinTransaction(m_transaction), S_OK);
    EXPECT_EQ(m_messenger->take(), L"Join\n");

    // The failure and its text are the chip's, unchanged.
    m_messenger->replies = {{0xFE, 0x01, 0x05, 5}};
    send(m_pass, 8, {0x35}, &hr);
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80045692));
    EXPECT_EQ(lastErrorText(), L"Unrecognized SMT port");

    // Connected once, a second Connect does not search again.
    m_connector->factory = nullptr;
    // An empty connector made Connect fail earlier in this test, so S_OK shows that the feature
    // found before is still in use.
    EXPECT_EQ(m_pass->Connect(), S_OK);
    ASSERT_EQ(m_pass->Disconnect(), S_OK);
    send(m_pass, 8, {0x35}, &hr);
    EXPECT_EQ(hr, kI2CInNotConnected);
}

} // namespace
