// The DDC2Bi messenger and the DDC in link over a scripted inner messenger.
#include "DDCFakes.h"
#include "EarlyInput.h"
#include "MessengerCreationStrings.h"
#include "RecordingListener.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace chaintest;

namespace {

// The link's answer whenever it holds no inner messenger: before Connect, after Disconnect, or
// over a dependency that is not a messenger.
constexpr HRESULT kNoInnerStream = static_cast<HRESULT>(0x800455F8);
// A number property whose text cannot be read; the error text then names the property and quotes
// its value.
constexpr HRESULT kInvalidText = static_cast<HRESULT>(0x80045B00);

// Uses the steady clock, so setting the system time cannot disturb a measurement. An ASSERT that
// fails inside the action leaves just the action; the test itself goes on and still gets a
// duration.
double millisecondsOf(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The creation strings must be set before a DDCChip is built, since its constructor makes the link
// from a creation key. A test's local chips are destroyed before the fixture clears the strings,
// and m_com, being a member, outlives the destructor's body.
class DDCLinksTest : public ::testing::Test {
protected:
    DDCLinksTest() { CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings()); }
    ~DDCLinksTest() override { CKavrel::setProgramCreationStrings({}); }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
};

// Follows one link through its life: unconnected, refused by a disconnected dependency, connected,
// and disconnected again. The scripted messenger shows the framed side of the traffic, the
// caller's arrays the unframed side.
TEST_F(DDCLinksTest, DDC2BiWrapsPayloadsAndStripsReplies)
{
    DDCChip chip(L"DDC2BI3");
    const IKV_MessengerPtr messenger(chip.link);
    const auto transaction = chaintest::transaction();
    const Array empty(byteArray({}));
    long size = 0;
    EXPECT_EQ(messenger->SendMessage(transaction, 100, empty.get()), kNoInnerStream);
    EXPECT_EQ(lastErrorText(), L"No inner stream");
    EXPECT_EQ(messenger->MaxSendSize(&size), kNoInnerStream);
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), kNoInnerStream);

    // The dependency must be connected first.
    chip.inner->Disconnect();
    EXPECT_EQ(chip.link->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(lastErrorText(), L"Inner feature is not connected");
    // A refused Connect must leave the link unconnected, so the same link can be connected once
    // its dependency is ready.
    EXPECT_EQ(property(chip.link, L"Connected"), L"false");
    chip.inner->Connect();

    const ATL::CComPtr<IKV_DumpListener> listener = dumptest::RecordingListener::create();
    ASSERT_EQ(IKV_DumpDispatcherPtr(chip.link)->AddDumpListener(listener), S_OK);
    ASSERT_EQ(chip.link->Connect(), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), S_OK);
    EXPECT_EQ(chip.inner->take(), L"Join\n");

    ASSERT_EQ(messenger->SendMessage(transaction, 100, empty.get()), S_OK);
    const Array payload(byteArray({0x51, 0x82, 0x01}));
    ASSERT_EQ(messenger->SendMessage(transaction, 100, payload.get()), S_OK);
    // The fourth header byte is the payload's size plus two: 0 bytes give 02, 3 bytes give 05. An
    // empty payload is still sent, as a bare header.
    EXPECT_EQ(chip.inner->take(), L"Send C2 00 00 02\nSend C2 00 00 05 51 82 01\n");
    // The types are cleared at each send, so these are the second message's alone: four header
    // elements as VT_I4, then three payload bytes as VT_UI1.
    EXPECT_EQ(chip.inner->sentTypes, (std::vector<VARTYPE>{VT_I4, VT_I4, VT_I4, VT_I4, VT_UI1, VT_UI1, VT_UI1}));

    // The header is dropped unexamined; exactly four elements give an empty payload.
    chip.inner->replies = {{0xFF, 0xEE, 0xDD, 0xCC, 0x6E, 0x88}, {1, 2, 3, 4}};
    SAFEARRAY* received = nullptr;
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 500, &received), S_OK);
    EXPECT_EQ(bytesOf(Array(received).get()), (std::vector<unsigned char>{0x6E, 0x88}));
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 500, &received), S_OK);
    EXPECT_TRUE(bytesOf(Array(received).get()).empty());

    // Two sends and two receives make four dumps. A sent message is dumped with its header, a
    // received one after the header was taken off, so the last dump is empty.
    const auto heard = dumptest::RecordingListener::of(listener).waitFor(4);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[1].direction, 2);
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{0xC2, 0, 0, 5, 0x51, 0x82, 0x01}));
    EXPECT_EQ(heard[2].direction, 1);
    EXPECT_EQ(heard[2].bytes, (std::vector<unsigned char>{0x6E, 0x88}));
    EXPECT_TRUE(heard[3].bytes.empty());
    EXPECT_EQ(IKV_DumpDispatcherPtr(chip.link)->RemoveDumpListener(listener), S_OK);

    // Short replies, sizes, an inner failure.
    for (const std::vector<unsigned char>& shortReply : {std::vector<unsigned char>{1}, {1, 2, 3}}) {
        // One and three elements are too few for the four-element header, which makes them
        // corrupt. A reply with no elements at all is another case: the link takes it as nothing
        // there yet and polls on.
        chip.inner->replies = {shortReply};
        EXPECT_EQ(messenger->ReceiveMessage(transaction, 500, &received), static_cast<HRESULT>(0x800455F4));
        EXPECT_EQ(lastErrorText(), L"Received data is corrupted");
    }
    ASSERT_EQ(messenger->MaxSendSize(&size), S_OK);
    // The inner limit of 127 less the four header elements.
    EXPECT_EQ(size, 123);
    ASSERT_EQ(messenger->MaxReceiveSize(&size), S_OK);
    EXPECT_EQ(size, 123);
    chip.inner->maxSize = 2;
    ASSERT_EQ(messenger->MaxReceiveSize(&size), S_OK);
    // The subtraction is not held at zero: an inner limit of 2 gives 2 - 4 = -2.
    EXPECT_EQ(size, -2);
    chip.inner->failNext = true;
    // The inner messenger's own failure code reaches the caller unchanged, not replaced by one of
    // the link's codes.
    EXPECT_EQ(messenger->SendMessage(transaction, 100, payload.get()), E_FAIL);
    EXPECT_EQ(messenger->SendMessage(transaction, 100, nullptr), E_INVALIDARG);

    ASSERT_EQ(chip.link->Disconnect(), S_OK);
    EXPECT_EQ(messenger->SendMessage(transaction, 100, empty.get()), kNoInnerStream);
}

// Drives the receive loop with time-outs of zero, below zero, long enough and too short. The
// time-outs recorded by the inner messenger show how often the link asked and how much time it had
// left at each asking.
TEST_F(DDCLinksTest, DDC2BiPollsUntilAReplyOrTheTimeOut)
{
    DDCChip chip(L"DDC2BI3");
    const IKV_MessengerPtr messenger(chip.link);
    const auto transaction = chaintest::transaction();
    // Hexadecimal text is accepted: 0x10 is a 16 ms interval. Setting the property alone changes
    // nothing in the link; LoadFromProperties takes it over.
    setProperty(chip.link, L"DDC2BI3PollingTime", L"0x10");
    ASSERT_EQ(chip.link->LoadFromProperties(), S_OK);
    ASSERT_EQ(chip.link->Connect(), S_OK);

    // Time-out 0 asks once (a poll): an empty reply is the time-out error, a reply is taken.
    SAFEARRAY* received = nullptr;
    EXPECT_EQ(messenger->ReceiveMessage(transaction, 0, &received), static_cast<HRESULT>(0x800455F0));
    EXPECT_EQ(lastErrorText(), L"Current operation has failed due to time out.");
    EXPECT_EQ(chip.inner->receiveTimeouts, std::vector<long>{0});
    chip.inner->replies = {{0, 0, 0, 0, 0x41}};
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 0, &received), S_OK);
    EXPECT_EQ(chaintest::bytesOf(Array(received).get()), std::vector<unsigned char>{0x41});
    EXPECT_EQ(messenger->ReceiveMessage(transaction, -1, &received), static_cast<HRESULT>(0x800455F0));
    // The two calls are those of the time-out 0 receives above; the receive with -1 added none.
    EXPECT_EQ(chip.inner->receiveTimeouts.size(), 2u) << "no inner call without time left";
    chip.inner->receiveTimeouts.clear();

    // Two empty replies, then one: asked every 16 ms with a shrinking remainder.
    chip.inner->replies = {{}, {}, {0, 0, 0, 0, 0x42}};
    const double took = millisecondsOf([&] {
        ASSERT_EQ(messenger->ReceiveMessage(transaction, 2000, &received), S_OK);
        Array held(received);
    });
    // Two empty replies cost two intervals of 16 ms, 32 ms in all; the bound of 30 leaves room for
    // timer rounding.
    EXPECT_GE(took, 30.0);
    ASSERT_EQ(chip.inner->receiveTimeouts.size(), 3u);
    EXPECT_GE(chip.inner->receiveTimeouts[0], 1990);
    EXPECT_LE(chip.inner->receiveTimeouts[0], 2000);
    // The third asking comes two intervals after the first, so its remainder is about 32 ms
    // smaller. A link that passed the full time-out on each time would fail here.
    EXPECT_LT(chip.inner->receiveTimeouts[2], chip.inner->receiveTimeouts[0] - 25);

    // Nothing ever comes: the time-out error after about the time given.
    chip.inner->receiveTimeouts.clear();
    const double waited = millisecondsOf(
        [&] { EXPECT_EQ(messenger->ReceiveMessage(transaction, 120, &received), static_cast<HRESULT>(0x800455F0)); });
    EXPECT_GE(waited, 110.0);
    EXPECT_LT(waited, 1000.0);
    // Asked again until the time ran out (how often depends on the machine's load).
    EXPECT_GE(chip.inner->receiveTimeouts.size(), 2u);

    // Load and save of the polling time.
    EXPECT_EQ(property(chip.link, L"DDC2BI3PollingTime"), L"0x10");
    ASSERT_EQ(chip.link->SaveToProperties(), S_OK);
    // Loading leaves the property's text as it was written; saving replaces it with the decimal
    // form.
    EXPECT_EQ(property(chip.link, L"DDC2BI3PollingTime"), L"16");
    setProperty(chip.link, L"DDC2BI3PollingTime", L"abc");
    EXPECT_EQ(chip.link->LoadFromProperties(), kInvalidText);
    EXPECT_EQ(lastErrorText(), L"Invalid text property.: DDC2BI3PollingTime=abc");
}

// Guards against taking a late reply for the answer to the next request. The replies carry the
// same first three bytes and differ in the last two, so only those tell a stale reply from the
// right one.
TEST_F(DDCLinksTest, DDC2BiReadsOffWhatTheChipHoldsBeforeTheRequestAfterAFailedReceive)
{
    DDCChip chip(L"DDC2BI3");
    // A short interval keeps the receives that are meant to time out brief.
    setProperty(chip.link, L"DDC2BI3PollingTime", L"1");
    ASSERT_EQ(chip.link->LoadFromProperties(), S_OK);
    ASSERT_EQ(chip.link->Connect(), S_OK);
    const IKV_MessengerPtr messenger(chip.link);
    const auto transaction = chaintest::transaction();
    const Array request(byteArray({0x06, 0x12, 0x34}));
    const std::wstring sent = L"Send C2 00 00 05 06 12 34\n";
    SAFEARRAY* received = nullptr;

    // A fault-free exchange asks the chip for nothing more.
    ASSERT_EQ(messenger->SendMessage(transaction, 100, request.get()), S_OK);
    chip.inner->replies = {{0, 0, 0, 0, 0x06, 0x12, 0x34, 0xBE, 0xEF}};
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
    Array(received).reset();
    ASSERT_EQ(messenger->SendMessage(transaction, 100, request.get()), S_OK);
    // Were the chip read off before every request, a second Receive would stand before the last
    // send.
    EXPECT_EQ(chip.inner->take(), sent + L"Receive\n" + sent);

    // The reply did not come in time: before the next request the link asks the chip until it
    // has nothing more, drops the late reply and keeps a print for the print filter.
    EXPECT_EQ(messenger->ReceiveMessage(transaction, 20, &received), static_cast<HRESULT>(0x800455F0));
    // How often the link polled during the 20 ms depends on timing, so those lines are thrown away
    // before the exact comparison.
    chip.inner->take();
    chip.inner->replies = {{0, 0, 0, 0, 0x06, 0x12, 0x34, 0x11, 0x11}, {0, 0, 0, 0, 0x0D, 'p', 0}, {}};
    ASSERT_EQ(messenger->SendMessage(transaction, 100, request.get()), S_OK);
    // Three receives for the late reply, the print and the empty answer that ends the reading;
    // only then does the request go out.
    EXPECT_EQ(chip.inner->take(), L"Receive\nReceive\nReceive\n" + sent);
    ATL::CComPtr<CKavrel::IEarlyPrints> early;
    ASSERT_EQ(chip.link->QueryInterface(CKavrel::IID_IEarlyPrints, reinterpret_cast<void**>(&early)), S_OK);
    // The print comes without its four header elements, and the late reply is not among the
    // prints.
    EXPECT_EQ(early->takeEarlyPrints(), (std::vector<std::vector<unsigned char>>{{0x0D, 'p', 0}}));
    chip.inner->replies = {{0, 0, 0, 0, 0x06, 0x12, 0x34, 0x22, 0x22}};
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
    // The value is 22 22 and not 11 11: the caller sees the answer to its own request.
    EXPECT_EQ(bytesOf(Array(received).get()), (std::vector<unsigned char>{0x06, 0x12, 0x34, 0x22, 0x22}));

    // A poll that finds nothing had no reply due: the next request goes at once.
    EXPECT_EQ(messenger->ReceiveMessage(transaction, 0, &received), static_cast<HRESULT>(0x800455F0));
    chip.inner->take();
    ASSERT_EQ(messenger->SendMessage(transaction, 100, request.get()), S_OK);
    // The receive before this one had already brought the reply, so nothing was outstanding when
    // the poll came back empty.
    EXPECT_EQ(chip.inner->take(), sent);

    // The print filter over the link gave up on the reply after a print: the next request reads
    // off first. Given up with no reply due, nothing changes.
    chip.inner->replies = {{0, 0, 0, 0, 0x0D, 'q', 0}};
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
    Array(received).reset();
    // A print is not the reply to the request, so the reply is still due here, and giving it up
    // marks the link for reading off.
    early->replyGivenUp();
    chip.inner->take();
    chip.inner->replies = {{0, 0, 0, 0, 0x06, 0x12, 0x34, 0x33, 0x33}, {}};
    ASSERT_EQ(messenger->SendMessage(transaction, 100, request.get()), S_OK);
    // One receive takes the late 33 33, the second finds nothing more, and the request follows.
    EXPECT_EQ(chip.inner->take(), L"Receive\nReceive\n" + sent);
    chip.inner->replies = {{0, 0, 0, 0, 0x06, 0x12, 0x34, 0x44, 0x44}};
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
    EXPECT_EQ(bytesOf(Array(received).get()), (std::vector<unsigned char>{0x06, 0x12, 0x34, 0x44, 0x44}));
    // The same call as before, but now the reply has been received, so there is nothing to give
    // up.
    early->replyGivenUp();
    ASSERT_EQ(messenger->SendMessage(transaction, 100, request.get()), S_OK);
    // The one Receive is the test's own call above; none was added before the request.
    EXPECT_EQ(chip.inner->take(), L"Receive\n" + sent);
}

// Connect asks just that the dependency is connected, so it succeeds over the connector. The lack
// of a messenger shows at the first send.
TEST_F(DDCLinksTest, DDC2BiOverAFeatureThatIsNoMessenger)
{
    DDCChip chip(L"DDC2BI3");
    // Replaces the "inner" that DDCChip's constructor set; it has to happen before Connect, which
    // looks the dependency up.
    setProperty(chip.link, L"Dependency", L"conn");
    ASSERT_EQ(chip.link->Connect(), S_OK);
    const Array empty(byteArray({}));
    EXPECT_EQ(IKV_MessengerPtr(chip.link)->SendMessage(chaintest::transaction(), 100, empty.get()), kNoInnerStream);
    EXPECT_FALSE(IKV_DDCSettingsPtr(chip.link));
    // The default polling time, as no LoadFromProperties has run on this link.
    EXPECT_EQ(property(chip.link, L"DDC2BI3PollingTime"), L"40");
}

// Checks that the link spaces its transfers by the default waits of 10 ms. Lower bounds are
// measured from a moment before the earlier transfer, so a slow machine can lengthen them but not
// make them fail.
TEST_F(DDCLinksTest, DDCInPacesConsecutiveTransfers)
{
    DDCChip chip(L"DDCIn");
    const IKV_MessengerPtr messenger(chip.link);
    const auto transaction = chaintest::transaction();
    ASSERT_EQ(chip.link->Connect(), S_OK);
    const Array message(byteArray({0x01}));
    Sleep(20);

    // Each wait counts from the end of the transfer before it: from the start of that transfer to
    // the end of the next one at least the 10 ms pass, however late this thread runs.
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    SAFEARRAY* received = nullptr;
    Clock::time_point previous = Clock::now();
    ASSERT_EQ(messenger->SendMessage(transaction, 100, message.get()), S_OK);
    // Shorter than the 10 ms wait, so that part of the wait is left for the link to sleep.
    Sleep(2);
    const Clock::time_point secondSend = Clock::now();
    ASSERT_EQ(messenger->SendMessage(transaction, 100, message.get()), S_OK);
    // One millisecond under the 10 ms wait, for timer rounding.
    EXPECT_GE(since(previous), 9.0) << "a write waits for the write before it";
    Sleep(3);
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
    const Array held(received);
    EXPECT_GE(since(secondSend), 9.0) << "a read waits for the write before it";
    Sleep(50);
    // 50 ms have gone by since the read, more than the wait, so the send must not sleep.
    EXPECT_LT(millisecondsOf([&] { ASSERT_EQ(messenger->SendMessage(transaction, 100, message.get()), S_OK); }), 10.0)
        << "no wait once the time has passed";
    EXPECT_EQ(chip.inner->take(), L"Send 01\nSend 01\nReceive\nSend 01\n") << "passed through unchanged";

    // Waits of 0 or below never sleep.
    for (const wchar_t* name : {L"WriteAfterWriteWaitTime", L"WriteAfterReadWaitTime"})
        setProperty(chip.link, name, L"0");
    for (const wchar_t* name : {L"ReadAfterReadWaitTime", L"ReadAfterWriteWaitTime"})
        setProperty(chip.link, name, L"-5");
    ASSERT_EQ(chip.link->LoadFromProperties(), S_OK);
    // Sends and receives alternate, so the loop meets the waits of 0 (write after read) and -5
    // (read after write). At the default of 10 ms the ten reads after writes alone would take
    // about 100 ms.
    const double unpaced = millisecondsOf([&] {
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(messenger->SendMessage(transaction, 100, message.get()), S_OK);
            ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
            Array held(received);
        }
    });
    EXPECT_LT(unpaced, 50.0);
    long size = 0;
    ASSERT_EQ(messenger->MaxSendSize(&size), S_OK);
    // The inner limit comes through whole, as this link adds no header; DDC2BI3 over the same
    // messenger gives 123.
    EXPECT_EQ(size, 127);
}

TEST_F(DDCLinksTest, DDCInConnectAndHolder)
{
    DDCChip chip(L"DDCIn");
    // With no factory on the bus the connector has nothing to make the inner messenger from, so
    // Connect must fail.
    chip.connector->factory = nullptr;
    EXPECT_EQ(chip.link->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(lastErrorText(), L"Inner messenger is not connected");
    chip.connector->factory = chip.factoryHolder;
    const auto transaction = chaintest::transaction();
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), kNoInnerStream);
    ASSERT_EQ(chip.link->Connect(), S_OK);
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(nullptr), E_INVALIDARG);
    ASSERT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), S_OK);
    // Two joins with the same transaction reach the inner messenger once, and the null one not at
    // all.
    EXPECT_EQ(chip.inner->take(), L"Join\n");
}

// A setting is accepted only with the transaction the link has joined, and only while that
// transaction is open. The link stores the new value after the inner object has accepted it, so
// the two cannot drift apart.
TEST_F(DDCLinksTest, DDCInSettingsNeedTheHeldOpenTransaction)
{
    DDCChip chip(L"DDCIn");
    const IKV_DDCSettingsPtr settings(chip.link);
    ASSERT_EQ(chip.link->Connect(), S_OK);
    const auto held = chaintest::transaction();
    const auto stranger = chaintest::transaction();
    EXPECT_EQ(settings->SetI2CAddress(held, 0x50), static_cast<HRESULT>(0x80045601));
    EXPECT_EQ(lastErrorText(), L"Transaction is invalid");
    ASSERT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(held), S_OK);
    // Holding one transaction does not open the settings to another.
    EXPECT_EQ(settings->SetFrequency(stranger, 1), static_cast<HRESULT>(0x80045601));

    long value = 0;
    // Only the low byte is kept: 0x1EE becomes 0xEE, which the inner messenger logs as 238.
    ASSERT_EQ(settings->SetI2CAddress(held, 0x1EE), S_OK);
    ASSERT_EQ(settings->I2CAddress(&value), S_OK);
    EXPECT_EQ(value, 0xEE);
    ASSERT_EQ(settings->SetFrequency(held, 400000), S_OK);
    // The refused calls left no line: the transaction is checked before the inner object is
    // called.
    EXPECT_EQ(chip.inner->take(), L"Join\nSetI2CAddress 238\nSetFrequency 400000\n");

    // The link itself rejects 3, with its own code. The 2 below is valid to the link and is turned
    // down by the inner object, hence the different code.
    EXPECT_EQ(settings->SetChecksumAlgorithm(held, 3), static_cast<HRESULT>(0x80045F43));
    EXPECT_EQ(lastErrorText(), L"[DDC2BI] Invalid checksum algorithm.");
    // The connection object refuses the algorithm: the link keeps its own value.
    EXPECT_EQ(settings->SetChecksumAlgorithm(held, 2), E_INVALIDARG);
    ASSERT_EQ(settings->ChecksumAlgorithm(&value), S_OK);
    EXPECT_EQ(value, 1);
    chip.inner->failNext = true;
    EXPECT_EQ(settings->SetFrequency(held, 50000), E_FAIL);
    ASSERT_EQ(settings->Frequency(&value), S_OK);
    // The inner failure came before the value was stored, so the earlier 400000 stands.
    EXPECT_EQ(value, 400000);

    // The transaction is still the joined one; the changed status alone turns the answer from
    // invalid to expired.
    setStatus(held, 2);
    EXPECT_EQ(settings->SetFrequency(held, 1), static_cast<HRESULT>(0x80045600));
    EXPECT_EQ(lastErrorText(), L"Transaction has expired");
}

TEST_F(DDCLinksTest, DDCInLoadsAndSavesItsSettings)
{
    DDCChip chip(L"DDCIn");
    // The default texts are mixed: hexadecimal for the first three, where 0x186a0 is 100000, and
    // decimal for the waits.
    const struct {
        const wchar_t* name;
        const wchar_t* text;
    } defaults[] = {{L"ChecksumAlgorithm", L"0x1"}, {L"Frequency", L"0x186a0"}, {L"I2CAddress", L"0x6e"},
                    {L"WriteAfterWriteWaitTime", L"10"}, {L"ReadAfterWriteWaitTime", L"10"}};
    for (const auto& d : defaults)
        EXPECT_EQ(property(chip.link, d.name), d.text) << d.name;
    ASSERT_EQ(chip.link->LoadFromProperties(), S_OK);

    // Loading is stricter than SetI2CAddress: 0x1EE is refused here, not cut to its low byte. For
    // the checksum algorithm, a number out of range and a text that is no number share a code but
    // differ in their error text.
    const struct Case {
        const wchar_t* name;
        const wchar_t* text;
        HRESULT code;
        const wchar_t* error;
    } cases[] = {
        {L"Frequency", L"k", static_cast<HRESULT>(0x80045F42), L"Invalid I2C frequency."},
        {L"I2CAddress", L"0x1EE", static_cast<HRESULT>(0x80045F35), L"Invalid I2C address. Should by one byte long."},
        {L"I2CAddress", L"-1", static_cast<HRESULT>(0x80045F35), L"Invalid I2C address. Should by one byte long."},
        {L"ChecksumAlgorithm", L"3", static_cast<HRESULT>(0x80045F43), L"[DDC2BI] Invalid checksum algorithm."},
        {L"ChecksumAlgorithm", L"x", static_cast<HRESULT>(0x80045F43), L"Invalid checksum algorithm."},
        {L"ReadAfterWriteWaitTime", L"abc", kInvalidText, L"Invalid text property.: ReadAfterWriteWaitTime=abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.text);
        // A new chip for each case, so that a bad text left by one case cannot be what fails the
        // next.
        DDCChip fresh(L"DDCIn");
        setProperty(fresh.link, L"WriteAfterWriteWaitTime", L"7");
        setProperty(fresh.link, c.name, c.text);
        EXPECT_EQ(fresh.link->LoadFromProperties(), c.code);
        EXPECT_EQ(lastErrorText(), c.error);
    }

    // Values stored before a failing one stay; saving writes the saved forms.
    setProperty(chip.link, L"I2CAddress", L"0x37 trailing");
    setProperty(chip.link, L"Frequency", L"0x61a80");
    setProperty(chip.link, L"ChecksumAlgorithm", L"2");
    setProperty(chip.link, L"WriteAfterReadWaitTime", L"3");
    setProperty(chip.link, L"ReadAfterWriteWaitTime", L"abc");
    // The failure is in ReadAfterWriteWaitTime; the checks after the save show that the four good
    // values set above were stored all the same.
    EXPECT_EQ(chip.link->LoadFromProperties(), kInvalidText);
    setProperty(chip.link, L"ReadAfterWriteWaitTime", L"10");
    ASSERT_EQ(chip.link->SaveToProperties(), S_OK);
    EXPECT_EQ(property(chip.link, L"I2CAddress"), L"0x37");
    // The frequency is saved in decimal whatever form it was loaded from: 0x61a80 is 400000. The
    // address keeps its hexadecimal form.
    EXPECT_EQ(property(chip.link, L"Frequency"), L"400000");
    EXPECT_EQ(property(chip.link, L"ChecksumAlgorithm"), L"2");
    EXPECT_EQ(property(chip.link, L"WriteAfterReadWaitTime"), L"3");
    long value = 0;
    ASSERT_EQ(IKV_DDCSettingsPtr(chip.link)->ChecksumAlgorithm(&value), S_OK);
    // This link was never connected, so there is no inner object to refuse algorithm 2, as happens
    // with SetChecksumAlgorithm on a connected one.
    EXPECT_EQ(value, 2);
}

} // namespace
