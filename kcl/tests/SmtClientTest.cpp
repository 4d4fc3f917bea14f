// The SMT client over a scripted messenger: what it sends, how it waits, resends and fails.
#include <kcl/ByteArray.h>
#include <kcl/SmtClient.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <algorithm>
#include <random>

namespace {

using kcl::smt::Bytes;

// A receive that fails with this code makes the client send the same bytes again instead of giving
// up, until its overall time limit passes.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);

// A messenger whose receives answer from a script: each entry is a reply, a failure code, or a
// pause before the reply. Without a script entry it answers as a willing chip would.
class ScriptedMessenger : public IKV_Messenger {
public:
    // The scripts fill this by braces, so the member order matters: {reply} alone is a prompt
    // success, {{}, kTimeOut} a failure, and {reply, S_OK, 5100} a late success.
    struct Answer {
        Bytes reply;
        HRESULT code = S_OK;
        DWORD delayMs = 0;
    };

    // One entry is used per receive, not per transaction, so replies to the open and close
    // messages take entries too. A script that runs out leaves the rest to willingReply.
    std::deque<Answer> script;
    // Grows over transactions; a test that runs a second one clears it first so that its indexes
    // start at the open message again.
    std::vector<Bytes> sent;
    std::vector<long> receiveTimeouts;
    // Three bytes of each data message are header, so 64 leaves room for 61 bytes of request.
    long maxSend = 64;
    long maxReceive = 64;
    unsigned char handle = 5;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKV_Messenger) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_count; }
    // Reaching zero deletes nothing, because the messenger is a member of the fixture and not a
    // heap object.
    STDMETHODIMP_(ULONG) Release() override { return --m_count; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    STDMETHODIMP SendMessage(IKV_Transaction*, long, SAFEARRAY* message) override
    {
        // The array stays the caller's, so its bytes are copied into the record.
        const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(message);
        sent.emplace_back(bytes->data(), bytes->data() + bytes->size());
        return S_OK;
    }
    STDMETHODIMP ReceiveMessage(IKV_Transaction*, long timeout, SAFEARRAY** message) override
    {
        // Noted before the script is looked at, so receives that fail are counted as well.
        receiveTimeouts.push_back(timeout);
        Answer answer;
        if (!script.empty()) {
            answer = script.front();
            script.pop_front();
        } else {
            // Needs an earlier SendMessage, since the reply is built from the last message sent.
            answer.reply = willingReply(sent.back());
        }
        // The pause takes no notice of the timeout asked for. That lets a script deliver a good
        // reply later than the client was willing to wait.
        if (answer.delayMs)
            Sleep(answer.delayMs);
        if (FAILED(answer.code))
            return answer.code;
        *message = kcl::toSafeArray(answer.reply.data(), static_cast<int>(answer.reply.size()));
        return S_OK;
    }
    STDMETHODIMP MaxSendSize(long* size) override { *size = maxSend; return S_OK; }
    STDMETHODIMP MaxReceiveSize(long* size) override { *size = maxReceive; return S_OK; }

    // Bit 0 of the second byte marks a control message, whose third byte is its kind: 0 opens and
    // is answered by kind 1 with the handle, anything else is taken as a close and answered by
    // kind 3. A data message gets an empty data reply for the handle it named, with the "more" bit
    // clear.
    Bytes willingReply(const Bytes& request) const
    {
        if (request[1] & 1)
            return request[2] == 0 ? Bytes{0xFE, 0x01, 0x01, handle} : Bytes{0xFE, 0x01, 0x03, request[3]};
        return {0xFE, 0x00, request[2]};
    }

    // The kinds of what was sent: "open", "close 5", "data 61 more", "data 4", "continue".
    std::vector<std::string> sentKinds() const
    {
        std::vector<std::string> kinds;
        for (const Bytes& message : sent) {
            // A message FE 06 05 with 61 bytes after it has size 64 and bit 4 set, so it reads
            // "data 61 more". The alternating bit 2 is not shown, and an empty request also reads
            // "continue" because it is just three bytes; tests that care about either compare the
            // raw bytes.
            if (message[1] & 1)
                kinds.push_back(message[2] == 0 ? "open" : "close " + std::to_string(message[3]));
            else if (message.size() == 3 && !(message[1] & 4))
                kinds.push_back("continue");
            else
                kinds.push_back("data " + std::to_string(message.size() - 3) + (message[1] & 4 ? " more" : ""));
        }
        return kinds;
    }

private:
    ULONG m_count = 1;
};

struct ArrayDeleter {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using Array = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// Each byte holds its own offset (modulo 256), so the first data byte of a chunk tells where in
// the request the chunk began. The array must outlive the call it is passed to; as a temporary it
// lasts to the end of that statement.
Array requestOf(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return Array(kcl::toSafeArray(bytes.data(), static_cast<int>(bytes.size())));
}

Bytes bytesOf(const ztk::auto_ptr<ztk::buffer>& buffer)
{
    return Bytes(buffer->data(), buffer->data() + buffer->size());
}

class SmtClientTest : public ::testing::Test {
protected:
    SmtClientTest() { m_client.setMessenger(&m_messenger); }
    // Detaches while both members still exist; the client, declared last, is then destroyed before
    // the messenger.
    ~SmtClientTest() override { m_client.setMessenger(nullptr); }

    // The failure of a transaction of `count` bytes on port 8.
    kcl::Exception failureOf(size_t count = 1)
    {
        // Only kcl::Exception counts as the expected failure; another type escapes and fails the
        // test. A transaction that succeeds is recorded with ADD_FAILURE, because the fatal
        // assertions can't be used in a function that returns a value.
        try {
            m_client.transact(requestOf(count).get(), nullptr, 8);
        } catch (const kcl::Exception& failure) {
            return failure;
        }
        ADD_FAILURE() << "the transaction did not fail";
        return kcl::Exception();
    }

    ScriptedMessenger m_messenger;
    kcl::SmtClient m_client;
};

TEST_F(SmtClientTest, ARequestTravelsInChunksWithAlternatingToggles)
{
    // 122 is exactly two chunks of 61, so no empty third chunk may follow.
    const ztk::auto_ptr<ztk::buffer> reply = m_client.transact(requestOf(122).get(), nullptr, 8);
    EXPECT_EQ(reply->size(), 0u);
    EXPECT_EQ(m_messenger.sentKinds(), (std::vector<std::string>{"open", "data 61 more", "data 61", "close 5"}));
    ASSERT_EQ(m_messenger.sent.size(), 4u);
    EXPECT_EQ(m_messenger.sent[0], (Bytes{0xFE, 0x01, 0x00, 0x00, 0x08}));
    // 0x06 is the toggle bit 2 plus the "more" bit 4. The second bytes of the four messages are
    // 01, 06, 00 and 03, so the toggle runs 0, 1, 0, 1 through control and data messages alike.
    EXPECT_EQ(m_messenger.sent[1][1], 0x06);
    EXPECT_EQ(m_messenger.sent[1][2], 5);
    EXPECT_EQ(m_messenger.sent[1][3], 0);
    EXPECT_EQ(m_messenger.sent[2][1], 0x00);
    EXPECT_EQ(m_messenger.sent[2][3], 61);
    EXPECT_EQ(m_messenger.sent[3], (Bytes{0xFE, 0x03, 0x02, 5}));

    // The counter runs on over transactions; an empty request is one data message.
    m_messenger.sent.clear();
    m_client.transact(requestOf(0).get(), nullptr, 0x0108);
    ASSERT_EQ(m_messenger.sent.size(), 3u);
    // Four messages went before, so the toggle is back at 0 here. The port travels high byte
    // first: 0x0108 becomes 01 08.
    EXPECT_EQ(m_messenger.sent[0], (Bytes{0xFE, 0x01, 0x00, 0x01, 0x08}));
    EXPECT_EQ(m_messenger.sent[1], (Bytes{0xFE, 0x02, 5}));
    EXPECT_EQ(m_messenger.sent[2], (Bytes{0xFE, 0x01, 0x02, 5}));
}

TEST_F(SmtClientTest, ChunksFitTheMessengersSendLimit)
{
    m_messenger.maxSend = 20;
    // Set apart from the send limit on purpose: chunks sized by this value would carry all 40
    // bytes at once, while 20 - 3 = 17 gives 17, 17 and 6.
    m_messenger.maxReceive = 200;
    m_client.transact(requestOf(40).get(), nullptr, 8);
    EXPECT_EQ(m_messenger.sentKinds(), (std::vector<std::string>{"open", "data 17 more", "data 17 more", "data 6", "close 5"}));
}

TEST_F(SmtClientTest, AReplyWithMoreDataIsGatheredByContinueMessages)
{
    // Bit 4 in 0x04 and 0x06 announces more data. In 0xF8 bits 1, 2 and 4 are all clear, so it is
    // a last data reply and its high bits must be ignored. The close finds the script empty and
    // gets a willing reply.
    m_messenger.script = {{{0xFE, 0x01, 0x01, 9}}, {{0xFE, 0x04, 9, 0x11, 0x12}}, {{0xFE, 0x06, 9, 0x13}},
                          {{0xFE, 0xF8, 9, 0x14}}};
    const ztk::auto_ptr<ztk::buffer> reply = m_client.transact(requestOf(3).get(), nullptr, 8);
    EXPECT_EQ(bytesOf(reply), (Bytes{0x11, 0x12, 0x13, 0x14}));
    EXPECT_EQ(m_messenger.sentKinds(), (std::vector<std::string>{"open", "data 3", "continue", "continue", "close 9"}));
    // A continue message is a bare data header, and it takes its turn in the toggle: 0 here, 1 in
    // the next.
    EXPECT_EQ(m_messenger.sent[2], (Bytes{0xFE, 0x00, 9}));
    EXPECT_EQ(m_messenger.sent[3], (Bytes{0xFE, 0x02, 9}));
}

TEST_F(SmtClientTest, TimeOutsAndWaitRepliesResendTheSameBytes)
{
    // After the open come a timed-out receive and two wait replies, whose last two bytes are a
    // time in milliseconds, low byte first: F4 01 is 500 and 10 00 is 16. Each of the three makes
    // the client send the data again.
    m_messenger.script = {{{0xFE, 0x01, 0x01, 5}}, {{}, kTimeOut}, {{0xFE, 0x01, 0x04, 5, 0xF4, 0x01}},
                          {{0xFE, 0x01, 0x06, 5, 0x10, 0x00}}};
    m_client.transact(requestOf(2).get(), nullptr, 8);
    EXPECT_EQ(m_messenger.sentKinds(), (std::vector<std::string>{"open", "data 2", "data 2", "data 2", "data 2", "close 5"}));
    // Equal bytes mean an equal toggle, so a resend must not advance it.
    EXPECT_EQ(m_messenger.sent[1], m_messenger.sent[2]);
    EXPECT_EQ(m_messenger.sent[1], m_messenger.sent[4]);
    // The time from a wait reply becomes the timeout of the next receive only; the close is back
    // at 250.
    EXPECT_EQ(m_messenger.receiveTimeouts, (std::vector<long>{250, 250, 250, 500, 16, 250}));

    // A wait reply for another transaction is refused; its close still goes out.
    m_messenger.sent.clear();
    m_messenger.script = {{{0xFE, 0x01, 0x01, 5}}, {{0xFE, 0x01, 0x04, 6, 0x00, 0x00}}};
    const kcl::Exception failure = failureOf();
    EXPECT_EQ(failure.code(), static_cast<HRESULT>(0x8004569A));
    EXPECT_EQ(std::wstring(failure.message()), L"SMT party replied with unexpected transaction id");
    EXPECT_EQ(m_messenger.sentKinds().back(), "close 5");
}

TEST_F(SmtClientTest, ErrorRepliesRaiseTheirErrors)
{
    struct Case {
        unsigned char code;
        HRESULT hr;
        const wchar_t* text;
    };
    // Code 4 is absent because it is retried instead of raised at once. Codes 0 and 7 lie on
    // either side of the known ones and share the general error.
    const Case cases[] = {
        {1, static_cast<HRESULT>(0x80045696), L"The sent SMT message has an invalid transaction id"},
        {2, static_cast<HRESULT>(0x80045695), L"The sent SMT message has an invalid checksum"},
        {3, static_cast<HRESULT>(0x80045694), L"The sent SMT message is corrupt"},
        {5, static_cast<HRESULT>(0x80045692), L"Unrecognized SMT port"},
        {6, static_cast<HRESULT>(0x80045691), L"SMT port is disabled"},
        {0, static_cast<HRESULT>(0x80045697), L"The sent smt message has an unknown problem"},
        {7, static_cast<HRESULT>(0x80045697), L"The sent smt message has an unknown problem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_messenger.sent.clear();
        m_messenger.script = {{{0xFE, 0x01, 0x05, c.code}}};
        const kcl::Exception failure = failureOf();
        EXPECT_EQ(failure.code(), c.hr);
        EXPECT_EQ(std::wstring(failure.message()), c.text);
        // No handle was granted: nothing is closed, so no other client's transaction is.
        EXPECT_EQ(m_messenger.sentKinds(), std::vector<std::string>{"open"});
    }
    // During the exchange the close follows.
    m_messenger.sent.clear();
    m_messenger.script = {{{0xFE, 0x01, 0x01, 5}}, {{0xFE, 0x01, 0x05, 3}}};
    EXPECT_EQ(failureOf().code(), static_cast<HRESULT>(0x80045694));
    EXPECT_EQ(m_messenger.sentKinds(), (std::vector<std::string>{"open", "data 1", "close 5"}));
}

TEST_F(SmtClientTest, MalformedAndUnexpectedReplies)
{
    struct Case {
        Bytes reply;
        bool duringOpen;
        HRESULT hr;
    };
    const HRESULT invalid = static_cast<HRESULT>(0x80045690);
    const HRESULT unexpected = static_cast<HRESULT>(0x80045698);
    // In order: shorter than a header, a wrong first byte, an open reply without its handle, a
    // wait reply with half its time, then three well-formed replies of a kind that doesn't fit the
    // step.
    const Case cases[] = {
        {{0xFE, 0x00}, true, invalid},
        {{0xFD, 0x01, 0x01, 5}, true, invalid},
        {{0xFE, 0x01, 0x01}, true, invalid},
        {{0xFE, 0x01, 0x04, 5, 0x00}, true, invalid},
        {{0xFE, 0x00, 5, 1}, true, unexpected},
        {{0xFE, 0x01, 0x03, 5}, true, unexpected},
        {{0xFE, 0x01, 0x01, 7}, false, unexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        m_messenger.sent.clear();
        m_messenger.script.clear();
        // A granted handle first, so that the reply under test meets the data message instead of
        // the open.
        if (!c.duringOpen)
            m_messenger.script.push_back({{0xFE, 0x01, 0x01, 5}});
        m_messenger.script.push_back({c.reply});
        EXPECT_EQ(failureOf().code(), c.hr);
    }
    // A close answered by a data reply is refused, once more tried, then reported.
    m_messenger.sent.clear();
    // The second entry answers the data message properly, so the exchange itself succeeds and the
    // failure comes from the close alone.
    m_messenger.script = {{{0xFE, 0x01, 0x01, 5}}, {{0xFE, 0x00, 5}}, {{0xFE, 0x00, 5}}, {{0xFE, 0x00, 5}}};
    const kcl::Exception failure = failureOf();
    EXPECT_EQ(failure.code(), unexpected);
    EXPECT_EQ(std::wstring(failure.message()), L"Unexpected SMT answer");
    EXPECT_EQ(m_messenger.sentKinds(), (std::vector<std::string>{"open", "data 1", "close 5", "close 5"}));
}

TEST_F(SmtClientTest, NoFreeTransactionRetriesUntilTheTimeOut)
{
    // Eight entries outlast the six tries allowed below; if they ran out, a willing reply would
    // let the transaction succeed.
    for (int i = 0; i < 8; ++i)
        m_messenger.script.push_back({{0xFE, 0x01, 0x05, 4}});
    const DWORD start = GetTickCount();
    const kcl::Exception failure = failureOf();
    // Unsigned subtraction gives the right span even if the tick count wraps in between.
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(failure.code(), static_cast<HRESULT>(0x80045699));
    EXPECT_EQ(std::wstring(failure.message()), L"Timeout executing SMT command");
    EXPECT_GE(took, 4900u); // the tick count is coarser than the client's clock
    EXPECT_LT(took, 7500u);
    const std::vector<std::string> kinds = m_messenger.sentKinds();
    // The scripted replies come at once, so five or six opens in about 5000 ms mean that the
    // client itself pauses about a second between tries.
    EXPECT_GE(kinds.size(), 5u);
    EXPECT_LE(kinds.size(), 6u);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "open"), static_cast<long>(kinds.size()));
    for (const Bytes& message : m_messenger.sent)
        EXPECT_EQ(message, m_messenger.sent[0]);
}

TEST_F(SmtClientTest, ASilentChipTimesOutAsSmtAndALateAnswerIsKept)
{
    // These receives fail at once instead of after 250 ms, so far more than 5000 / 250 = 20 tries
    // fit into the limit. The entries must last until the client gives up.
    for (int i = 0; i < 400; ++i)
        m_messenger.script.push_back({{}, kTimeOut});
    const kcl::Exception failure = failureOf();
    EXPECT_EQ(failure.code(), static_cast<HRESULT>(0x80045699));
    EXPECT_GT(m_messenger.sent.size(), 50u);

    // An answer that arrives after the 5000 ms is the answer.
    m_messenger.sent.clear();
    // Assigning the script also drops the time-outs left over from above.
    m_messenger.script = {{{0xFE, 0x01, 0x01, 5}}, {{0xFE, 0x00, 5, 0x42}, S_OK, 5100}};
    const ztk::auto_ptr<ztk::buffer> reply = m_client.transact(requestOf(1).get(), nullptr, 8);
    EXPECT_EQ(bytesOf(reply), Bytes{0x42});
}

TEST_F(SmtClientTest, RandomRepliesAnswerOrFailCleanly)
{
    // The fixed seed gives the same replies on every run, so a failing round can be repeated.
    std::mt19937 random(20);
    for (int round = 0; round < 300; ++round) {
        m_messenger.sent.clear();
        m_messenger.script.clear();
        const int answers = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < answers; ++i) {
            Bytes reply(random() % 8);
            for (unsigned char& byte : reply)
                byte = static_cast<unsigned char>(random());
            // Three of four non-empty replies get the right first byte, and half of the longer
            // ones a small kind, so that many get past the first checks and reach the deeper ones.
            if (!reply.empty() && random() % 4)
                reply[0] = 0xFE;
            if (reply.size() > 2 && random() % 2)
                reply[2] = static_cast<unsigned char>(random() % 8);
            if (reply.size() > 3 && reply[2] == 5 && reply[3] == 4)
                reply[3] = 3; // a waited-out code would only make the run slow
            m_messenger.script.push_back({reply});
        }
        // Nothing is asserted about the result: the round passes if the call returns or throws one
        // of these two types. Requests of up to 99 bytes take one or two chunks.
        try {
            m_client.transact(requestOf(random() % 100).get(), nullptr, 8);
        } catch (const kcl::Exception&) {
        } catch (const _com_error&) {
        }
    }
}

} // namespace
