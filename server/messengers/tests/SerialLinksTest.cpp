// The serial-one links in process: the framing messenger over a byte line whose bytes the test
// feeds (noise, split, broken and back-to-back frames), the forward over an SMT chip, the
// pass-through's connector directions, and the serial stream-in link's connect and settings.
#include "ChainFakes.h"
#include "InboxFakes.h"
#include "RecordingLog.h"
#include "SerialFakes.h"
#include "StreamFakes.h"

#include "EarlyInput.h"
#include "MessengerCreationStrings.h"
#include "SerialOneFrame.h"
#include "StreamInConnect.h"
#include "factory/CreationStrings.h"
#include "features/ElectronicComponentImp.h"

#include "boardsim/I2cBus.h"
#include "boardsim/SmtChip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

using chaintest::Array;
using chaintest::byteArray;
using chaintest::bytesOf;
using chaintest::lastErrorText;
using serialtest::Bytes;
using serialtest::frameOf;

namespace {

// The tests tell two cases apart by these codes: kFeatureNotConnected comes from using a link that
// is not connected itself, kInnerNotConnected from a Connect that finds the stream or messenger
// beneath it disconnected. Some Connect failures over the connector use the same codes, so those
// tests check the error text as well.
constexpr HRESULT kFeatureNotConnected = static_cast<HRESULT>(0x80045F33);
constexpr HRESULT kInnerNotConnected = static_cast<HRESULT>(0x800455F5);
// The same code ByteLine::Read returns when its deadline passes, so a test comparing with it also
// shows that a link hands the line's time-out on.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);

// Cuts each wide character down to a char, which is good enough for the ASCII texts shown in
// failure messages.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::wstring property(IKV_Properties* object, const wchar_t* name)
{
    BSTR value = nullptr;
    if (FAILED(object->GetProperty(_bstr_t(name), &value)))
        return L"<none>";
    // With false the _bstr_t takes over the returned string instead of copying it, and frees it on
    // the way out.
    const _bstr_t text(value, false);
    // An empty _bstr_t may convert to a null pointer, from which no std::wstring can be built, so
    // the length is asked first.
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

std::wstring property(const IKV_ElectronicComponentFeaturePtr& feature, const wchar_t* name)
{
    return property(IKV_PropertiesPtr(feature).GetInterfacePtr(), name);
}

// A failed ASSERT leaves this helper only. The calling test is marked as failed but runs on.
void setProperty(IKV_Properties* object, const wchar_t* name, const wchar_t* value)
{
    ASSERT_EQ(object->SetProperty(_bstr_t(name), _bstr_t(value)), S_OK);
}

void setProperty(const IKV_ElectronicComponentFeaturePtr& feature, const wchar_t* name, const wchar_t* value)
{
    setProperty(IKV_PropertiesPtr(feature).GetInterfacePtr(), name, value);
}

// Bytes 0, 1, 2 and so on, all different up to 256 bytes, so a lost or swapped byte shows in a
// comparison.
Bytes counting(size_t count)
{
    Bytes bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(i));
    return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Creating links by name needs the program's creation strings, so they are set before each test
// body and emptied afterwards, which keeps them from reaching other tests in the same program.
class SerialLinksTest : public ::testing::Test {
protected:
    SerialLinksTest() { CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings()); }
    ~SerialLinksTest() override { CKavrel::setProgramCreationStrings({}); }

    // The recovery's trace lines since the last call, "<severity> <text>" each.
    std::vector<std::wstring> takeRecoveryTraces()
    {
        // Reads the log from m_seen on and then moves m_seen to its end, past the lines that did
        // not match too. Each call therefore reports only what came after the one before, which
        // lets a test check one step at a time.
        std::vector<std::wstring> found;
        const std::vector<kcl::testing::LoggedLine> lines = m_log.lines();
        // Takes only lines that are not errors and start with "[serial one]"; rfind with position
        // 0 is a test for the beginning of the text.
        for (size_t i = m_seen; i < lines.size(); ++i)
            if (!lines[i].isError && lines[i].text.rfind(L"[serial one]", 0) == 0)
                found.push_back(std::to_wstring(lines[i].severity) + L" " + lines[i].text);
        m_seen = lines.size();
        return found;
    }

    kcl::testing::RecordingLog m_log{1, 1};
    size_t m_seen = 0;
};

// A chip component holding the byte line "line" and "SerialOneMessenger" depending on it.
struct LineChip {
    // Leaves the link unconnected, with the line already up, so that each test decides when and
    // over what state to connect. The link finds its stream by name: "Dependency" holds the uid
    // the line was given.
    LineChip()
    {
        ATL::CComObject<CKavrel::ElectronicComponentImp>* chip = nullptr;
        ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&chip);
        // This first reference keeps the new object alive; the raw pointer `chip` is used below
        // only while `component` holds it.
        component = static_cast<IKV_ElectronicComponent*>(chip);
        line = serialtest::newFeature<serialtest::ByteLine>(L"line", lineHolder);
        line->Connect();
        link = IKV_ElectronicComponentFeaturePtr(CKavrel::createByCreationString(_bstr_t(L"SerialOneMessenger")));
        link->put_Uid(_bstr_t(L"link"));
        IKV_PropertiesPtr(link)->SetProperty(_bstr_t(L"Dependency"), _bstr_t(L"line"));
        chip->AddFeature(lineHolder);
        chip->AddFeature(link);
    }
    ~LineChip()
    {
        // The link lets go of the line before the component is disposed of.
        link->Disconnect();
        IKV_DisposablePtr(component)->Dispose();
    }
    IKV_MessengerPtr messenger() const { return IKV_MessengerPtr(link); }

    // The payload received, or the failure's code.
    HRESULT receive(long timeout, Bytes& payload) const
    {
        SAFEARRAY* message = nullptr;
        const HRESULT hr = messenger()->ReceiveMessage(nullptr, timeout, &message);
        // Emptied on failure, so that the payload of an earlier receive cannot pass for this
        // one's.
        payload = SUCCEEDED(hr) ? bytesOf(Array(message).get()) : Bytes{};
        return hr;
    }

    IKV_ElectronicComponentPtr component;
    // Not counted as a reference: the pointer is good for as long as lineHolder holds the same
    // object.
    ATL::CComObject<serialtest::ByteLine>* line = nullptr;
    IKV_ElectronicComponentFeaturePtr lineHolder;
    IKV_ElectronicComponentFeaturePtr link;
};

// Covers the plain path in both directions, without noise: what goes on the line for a payload,
// the limits of the length byte, and that a good frame costs two reads and no recovery.
TEST_F(SerialLinksTest, MessengerFramesWhatItSendsAndTakesAValidFrameAsItComes)
{
    LineChip chip;
    ASSERT_EQ(chip.link->Connect(), S_OK) << narrow(lastErrorText());
    const IKV_MessengerPtr messenger = chip.messenger();
    const Array one(byteArray({0x01}));
    ASSERT_EQ(messenger->SendMessage(nullptr, 100, one.get()), S_OK);
    // The length is 1 + 2 = 3, the sum 3 + 1 = 4, and the checksum 0x100 - 4 = 0xFC.
    EXPECT_EQ(chip.line->takeWritten(), (std::vector<Bytes>{{0x03, 0x01, 0xFC}}));

    // 253 bytes make the longest frame; one more does not fit the length byte.
    const Array longest(byteArray(counting(253)));
    ASSERT_EQ(messenger->SendMessage(nullptr, 100, longest.get()), S_OK);
    const std::vector<Bytes> written = chip.line->takeWritten();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], frameOf(counting(253)));
    // 253 + 2 = 255, the highest value the length byte can hold.
    EXPECT_EQ(written[0][0], 0xFF);
    const Array tooLong(byteArray(counting(254)));
    // The refusal has to come before the write: a part of the message on the line would look like
    // the start of a frame to the other side.
    EXPECT_EQ(messenger->SendMessage(nullptr, 100, tooLong.get()), DISP_E_OVERFLOW);
    EXPECT_TRUE(chip.line->takeWritten().empty());

    // A frame within the time-out: the length byte, then the rest; no recovery reads.
    chip.line->feed(frameOf({0x46, 0x12, 0x34}), 20);
    // The frame is due 20 ms from now, so the first read has to wait for it, well within its 1000
    // ms.
    Bytes payload;
    ASSERT_EQ(chip.receive(1000, payload), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(payload, (Bytes{0x46, 0x12, 0x34}));
    const std::wstring reads = chip.line->takeReads();
    // "1/1000 " is seven characters long, so a further space from position 7 on would mean a third
    // read. The second read's own count and time-out are left open.
    EXPECT_EQ(reads.substr(0, 7), L"1/1000 ");
    EXPECT_EQ(reads.find(L' ', 7), std::wstring::npos) << narrow(reads); // exactly two reads
    EXPECT_TRUE(takeRecoveryTraces().empty());

    // Nothing comes: the line's own time-out, without recovery.
    EXPECT_EQ(chip.receive(50, payload), kTimeOut);
    // One read in the log: when not even a length byte came there is nothing to recover, and the
    // time-out goes straight back.
    EXPECT_EQ(chip.line->takeReads(), L"1/50");

    long size = 0;
    EXPECT_EQ(messenger->MaxSendSize(&size), S_OK);
    EXPECT_EQ(size, 253);
    EXPECT_EQ(messenger->MaxReceiveSize(&size), S_OK);
    EXPECT_EQ(size, 253);
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(nullptr), S_OK);
    // The link holds no transaction state that shows here; joining it joins the line beneath.
    EXPECT_EQ(chip.line->joins, 1);
}

// Every case starts with bytes that cannot be taken as a good frame, so the first attempt fails
// and the answer comes from searching all that was on the line. Where several frames are possible,
// the expected answer is the last frame of the longest run of back-to-back frames.
TEST_F(SerialLinksTest, MessengerRecoversTheMostPlausibleFrame)
{
    const Bytes a = frameOf({0x0A, 0x0B});
    const Bytes b = frameOf({0x0D, 0x48, 0x49});
    const Bytes c = frameOf({0x46, 0x77, 0x88, 0x99});
    Bytes badChecksum = frameOf({0x46, 0x01});
    // One flipped bit spoils the sum while the length stays believable, so only the checksum can
    // reject this frame.
    badChecksum.back() ^= 0x01;
    struct Case {
        const char* name;
        Bytes fed;
        Bytes expected;
    };
    // In the last case `a` stands alone between noise bytes, a chain of one, while `b` and `c`
    // follow each other directly, a chain of two. The second chain wins and its last frame, `c`,
    // gives the payload. In the second case a length of 0 is below the 2 that an empty payload
    // would need.
    const Case cases[] = {
        {"noise before a frame", joined({{0x55, 0x13}, a}), {0x0A, 0x0B}},
        {"length byte 0", joined({{0x00}, a}), {0x0A, 0x0B}},
        {"a bad checksum, then a frame", joined({badChecksum, b}), {0x0D, 0x48, 0x49}},
        {"the longer chain wins", joined({{0x80}, a, {0x33}, b, c}), {0x46, 0x77, 0x88, 0x99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        chip.line->feed(c.fed);
        Bytes payload;
        ASSERT_EQ(chip.receive(100, payload), S_OK) << narrow(lastErrorText());
        EXPECT_EQ(payload, c.expected);
        // Recovery takes everything off the line, the frames it did not choose included, so
        // nothing of them can turn up in a later receive.
        EXPECT_EQ(chip.line->pending(), 0u);
    }
}

// Shows what recovery does when the chain it found ends in the beginning of another frame: it goes
// after the missing bytes instead of settling for the last complete frame.
TEST_F(SerialLinksTest, MessengerCompletesAFragmentAfterTwoFrames)
{
    const Bytes a = frameOf({0x0A});
    const Bytes b = frameOf({0x0B, 0x0C});
    const Bytes c = frameOf({0x46, 0x01, 0x02, 0x03, 0x04});
    // `c` is 7 bytes long: length, five payload bytes and checksum. The head is 0x07 0x46, which
    // leaves 5 bytes for `need`.
    const Bytes head(c.begin(), c.begin() + 2);
    const Bytes rest(c.begin() + 2, c.end());
    const long need = static_cast<long>(rest.size());

    // The rest of the third frame comes to the fragment read: its payload is the answer.
    {
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        // 0xAA comes first and is taken for a length of 170. The line holds far less, and that
        // sends the receive into recovery with this one byte collected.
        chip.line->feed(joined({{0xAA}, a, b, head}));
        // The rest is released only by a read for exactly 5 bytes, so the link has to work out the
        // missing count from the head: 7 announced, 2 there.
        chip.line->feedOnRead(rest, need);
        Bytes payload;
        ASSERT_EQ(chip.receive(100, payload), S_OK) << narrow(lastErrorText());
        EXPECT_EQ(payload, (Bytes{0x46, 0x01, 0x02, 0x03, 0x04}));
        const std::wstring reads = chip.line->takeReads();
        // The read for the fragment has a time-out of 200 ms, although the receive was given 100.
        EXPECT_NE(reads.find(std::to_wstring(need) + L"/200"), std::wstring::npos) << narrow(reads);
        // The whole trace is compared, order and severity included. The second line counts a, b
        // and the head, 3 + 4 + 2 = 9 bytes; the 0xAA is the one byte already collected in the
        // first line.
        const std::vector<std::wstring> expected = {
            L"3 [serial one]: entering error recovery with 1 bytes collected",
            L"2 [serial one]: error recovery code has read " + std::to_wstring(a.size() + b.size() + head.size()) + L" additional bytes",
            L"2 [serial one]: collected 1 chains of messages",
            L"2 [serial one]: attempt to complete the message fragment",
            L"2 [serial one]: completed the message fragment. Check message integrity",
            L"2 [serial one]: message is valid ",
            L"3 [serial one]: leaving error recovery code with success",
        };
        EXPECT_EQ(takeRecoveryTraces(), expected);
    }
    // It never comes: the receive fails although two frames were complete.
    {
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        chip.line->feed(joined({{0xAA}, a, b, head}));
        Bytes payload;
        // Neither `a` nor `b` may be returned here: the fragment shows that something newer was on
        // its way, and an older frame would be the wrong answer.
        EXPECT_EQ(chip.receive(100, payload), kTimeOut);
        EXPECT_EQ(lastErrorText(), L"Current operation has failed due to time out.");
        const std::vector<std::wstring> traces = takeRecoveryTraces();
        // Guards the index size() - 2 below, which would wrap around on a shorter list.
        ASSERT_GE(traces.size(), 2u);
        EXPECT_EQ(traces[traces.size() - 2], L"2 [serial one]: failed to complete the message fragment");
        EXPECT_EQ(traces.back(), L"3 [serial one]: leaving error recovery code with timeout");
    }
}

// Recovery has two ways to fail: nothing usable on the line ends as a time-out, while any other
// error of the line is reported with its own code.
TEST_F(SerialLinksTest, MessengerRecoveryFailsOnNoiseAndPassesOtherLineErrors)
{
    // Only noise: the drain takes about 0.3 s, then the time-out.
    {
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        // The first byte announces 85 bytes, and the line holds four in all.
        chip.line->feed({0x55, 0x66, 0x77, 0x01});
        const auto start = std::chrono::steady_clock::now();
        Bytes payload;
        EXPECT_EQ(chip.receive(50, payload), kTimeOut);
        const auto took = std::chrono::steady_clock::now() - start;
        // The receive itself was given 50 ms, so most of this time is recovery waiting for the
        // line to fall silent. The upper limit is wide to allow for a slow machine.
        EXPECT_GE(took, std::chrono::milliseconds(300));
        EXPECT_LT(took, std::chrono::seconds(10));
        EXPECT_EQ(chip.line->pending(), 0u); // what the failed receive read is gone
    }
    // The line fails otherwise while draining: that failure is the receive's.
    {
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        chip.line->feed({0x09, 0x01});
        chip.line->failReads = E_ACCESSDENIED;
        // The first read, for the length byte, still succeeds; every read after it fails.
        chip.line->failAfter = 1;
        Bytes payload;
        EXPECT_EQ(chip.receive(50, payload), E_ACCESSDENIED);
    }
}

// Whether the payload is that of a valid frame somewhere in the bytes.
bool framedIn(const Bytes& bytes, const Bytes& payload)
{
    const Bytes frame = frameOf(payload);
    // Looks for the complete frame, length and checksum included, so a payload that merely appears
    // among the bytes does not count.
    return std::search(bytes.begin(), bytes.end(), frame.begin(), frame.end()) != bytes.end();
}

// Damages a good line at random and checks what must hold whatever the damage: the receive returns
// a payload whose frame is really on the line, or it times out. Which frame is chosen is left
// open, since a change can make, break or join frames.
TEST_F(SerialLinksTest, MessengerAnswersMutatedLinesWithAFrameTheyHoldOrATimeOut)
{
    // The fixed seed makes every run produce the same damage, so a failing round, named by the
    // trace, can be run again.
    std::mt19937 random(2117);
    const Bytes clean = joined({frameOf({0x0D, 0x41, 0x42}), frameOf({0x46, 0x10, 0x20, 0x30}), frameOf({0x0C})});
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        Bytes line = clean;
        const int mutations = 1 + static_cast<int>(random() % 4);
        // A cut at position 0 leaves the line empty; the check then ends the loop before the next
        // modulo would divide by zero.
        for (int m = 0; m < mutations && !line.empty(); ++m) {
            const size_t at = random() % line.size();
            switch (random() % 4) {
            case 0: line[at] = static_cast<unsigned char>(random()); break;             // a byte changed
            case 1: line.insert(line.begin() + static_cast<long>(at), static_cast<unsigned char>(random())); break;
            case 2: line.erase(line.begin() + static_cast<long>(at)); break;             // a byte lost
            // Position `at` is the new length, so this byte and all behind it go.
            default: line.resize(at); break;                                             // the line cut
            }
        }
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        chip.line->feed(line);
        Bytes payload;
        // A short time-out keeps the 24 rounds quick, as the bytes are due at once and a longer
        // wait would bring no more.
        const HRESULT hr = chip.receive(20, payload);
        if (hr == S_OK)
            EXPECT_TRUE(framedIn(line, payload));
        else
            EXPECT_EQ(hr, kTimeOut);
    }
}

// Connection is checked in three states: the link not connected yet, the stream down when the link
// connects, and the stream going down under a connected link.
TEST_F(SerialLinksTest, MessengerNeedsAConnectedStream)
{
    LineChip chip;
    const Array one(byteArray({0x01}));
    Bytes payload;
    // The line is already up at this point; the missing Connect of the link alone causes the
    // refusal.
    EXPECT_EQ(chip.messenger()->SendMessage(nullptr, 100, one.get()), kFeatureNotConnected);
    EXPECT_EQ(lastErrorText(), L"Feature is not connected");
    EXPECT_EQ(chip.receive(100, payload), kFeatureNotConnected);
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(nullptr), kFeatureNotConnected);

    chip.line->Disconnect();
    EXPECT_EQ(chip.link->Connect(), kInnerNotConnected);
    EXPECT_EQ(lastErrorText(), L"Inner feature is not connected");
    // A failed Connect must leave the link as it was, not half connected.
    EXPECT_EQ(property(chip.link, L"Connected"), L"false");

    chip.line->Connect();
    ASSERT_EQ(chip.link->Connect(), S_OK);
    EXPECT_EQ(property(chip.link, L"Connected"), L"true");
    chip.line->Disconnect(); // the stream went: transfers fail without touching it
    // The link was connected and never told of the change, so it has to ask the stream on each
    // transfer rather than rely on what it saw in Connect.
    EXPECT_EQ(chip.messenger()->SendMessage(nullptr, 100, one.get()), kFeatureNotConnected);
    EXPECT_TRUE(chip.line->takeWritten().empty());
}

// Half-open like iterators: `first` is included and `end` is not, so slice(x, 0, 3) and slice(x,
// 3, x.size()) split x without overlap.
Bytes slice(const Bytes& bytes, size_t first, size_t end)
{
    return Bytes(bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(end));
}

// The print messages the link kept for a print filter.
std::vector<Bytes> earlyPrints(const IKV_ElectronicComponentFeaturePtr& link)
{
    // QueryInterface writes through the pointer's address and adds a reference, which the CComPtr
    // gives back.
    ATL::CComPtr<CKavrel::IEarlyPrints> early;
    EXPECT_EQ(link->QueryInterface(CKavrel::IID_IEarlyPrints, reinterpret_cast<void**>(&early)), S_OK);
    // A failed EXPECT above does not stop the function, hence the null check. Taking empties the
    // link's store, so a test can call this once per batch of prints.
    return early ? early->takeEarlyPrints() : std::vector<Bytes>{};
}

// Before it writes a request, the link clears the line, so that the next receive cannot mistake
// older bytes for the reply. Print messages found on the way are kept for a filter; any other
// frame and noise are thrown away.
TEST_F(SerialLinksTest, MessengerReadsOffWhatCameBeforeARequest)
{
    const Bytes request{0x06, 0x12, 0x34};
    const Bytes reply{0x06, 0x12, 0x34, 0xBE, 0xEF};
    // The first three payload bytes are those of the request, as in the true reply. Only its
    // coming before the request shows that it is stale; its content would pass.
    const Bytes stale = frameOf({0x06, 0x12, 0x34, 0x11, 0x11});
    const Bytes print = inboxtest::printMessage("early %d", {0x07, 0x00});
    struct Case {
        // An empty onItsWay means nothing more is coming, and printsTaken says whether the test
        // collects the prints before the receive.
        const char* name;
        Bytes before;
        Bytes onItsWay; // comes 30 ms after the request starts
        std::vector<Bytes> prints;
        bool printsTaken;
    };
    const Case cases[] = {
        {"a stale reply", stale, {}, {}, true},
        {"an unasked frame between noise", joined({{0x55, 0x01}, frameOf({0x0C}), {0x00}}), {}, {}, true},
        {"a stale reply whose rest is on its way", slice(stale, 0, 3), slice(stale, 3, stale.size()), {}, true},
        {"a print, then a stale reply", joined({frameOf(print), stale}), {}, {print}, true},
        // Without a print filter to take it, the next receive drops it.
        {"a print nobody takes", frameOf(print), {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        chip.line->feed(c.before);
        // The stale frame announces 7 bytes and 3 are there. The link has to wait for the other 4
        // instead of writing its request into the middle of them.
        if (!c.onItsWay.empty())
            chip.line->feed(c.onItsWay, 30);
        const Array message(byteArray(request));
        ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 1000, message.get()), S_OK) << narrow(lastErrorText());
        EXPECT_EQ(chip.line->takeWritten(), std::vector<Bytes>{frameOf(request)});
        // Checked before the reply is fed: a leftover byte would stand in front of the reply and
        // push the receive into recovery.
        EXPECT_EQ(chip.line->pending(), 0u);
        if (c.printsTaken)
            EXPECT_EQ(earlyPrints(chip.link), c.prints);
        chip.line->feed(frameOf(reply));
        Bytes payload;
        ASSERT_EQ(chip.receive(1000, payload), S_OK) << narrow(lastErrorText());
        EXPECT_EQ(payload, reply);
        // Empty in both cases, though for different reasons: the prints were collected above, or
        // the receive dropped them.
        EXPECT_TRUE(earlyPrints(chip.link).empty());
    }

    // Nothing waiting: the request asks the line once and reads nothing.
    LineChip chip;
    ASSERT_EQ(chip.link->Connect(), S_OK);
    const Array message(byteArray(request));
    ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 1000, message.get()), S_OK);
    // The look at an idle line goes through TakeWaiting, which does not wait, so a request on a
    // clean line loses no time to a read.
    EXPECT_EQ(chip.line->takes, 1);
    EXPECT_EQ(chip.line->takeReads(), L"");
}

// After a receive that timed out, the answer to its request may still come. The link remembers
// that one is owed and waits for it before the next request; the three blocks fix when the wait
// happens, how long it lasts and when there must be none.
TEST_F(SerialLinksTest, MessengerWaitsForALateReplyBeforeItsNextRequest)
{
    const Array message(byteArray({0x06, 0x12, 0x34}));
    const Bytes late = frameOf({0x06, 0x12, 0x34, 0x11, 0x11});
    const Bytes own{0x06, 0x12, 0x34, 0x22, 0x22};
    Bytes payload;

    // The reply comes after its receive gave up: the next request waits for it and drops it.
    {
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 1000, message.get()), S_OK);
        EXPECT_EQ(chip.receive(20, payload), kTimeOut);
        // 60 ms puts the reply after the 20 ms receive and well inside the 1000 ms of the next
        // request.
        chip.line->feed(late, 60);
        // Empties the log, so the reads seen below are those of the next SendMessage alone.
        chip.line->takeReads();
        ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 1000, message.get()), S_OK) << narrow(lastErrorText());
        EXPECT_EQ(chip.line->takeReads().substr(0, 2), L"1/"); // it waited on the line
        EXPECT_EQ(chip.line->pending(), 0u);
        chip.line->feed(frameOf(own));
        ASSERT_EQ(chip.receive(1000, payload), S_OK);
        // The two replies differ only in their last two payload bytes, 0x11 0x11 against 0x22
        // 0x22, so this is what proves that the late one was dropped.
        EXPECT_EQ(payload, own);
    }
    // It never comes: the next request waits at most its own time-out, then goes; the one after
    // that does not wait again.
    {
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 1000, message.get()), S_OK);
        EXPECT_EQ(chip.receive(20, payload), kTimeOut);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 100, message.get()), S_OK);
        // Asks for 90 ms of the 100, to leave room for timer rounding.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
        chip.line->feed(frameOf(own));
        ASSERT_EQ(chip.receive(1000, payload), S_OK);
        EXPECT_EQ(payload, own);
        chip.line->takeReads();
        ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 1000, message.get()), S_OK);
        // The last receive got its reply, so nothing is owed and the send reads nothing.
        EXPECT_EQ(chip.line->takeReads(), L"");
    }
    // No reply is late after a receive that no request went before (a poll), nor after a reply
    // that came broken: the next request does not wait.
    {
        LineChip chip;
        ASSERT_EQ(chip.link->Connect(), S_OK);
        // No request went out on this chip yet, so this time-out leaves no reply outstanding.
        EXPECT_EQ(chip.receive(20, payload), kTimeOut);
        chip.line->takeReads();
        ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 1000, message.get()), S_OK);
        EXPECT_EQ(chip.line->takeReads(), L"");
        Bytes broken = frameOf(own);
        // The frame arrives in full with a wrong checksum. The receive fails, but the reply has
        // been and gone, and waiting for it again would only cost time.
        broken.back() ^= 0x01;
        chip.line->feed(broken);
        EXPECT_EQ(chip.receive(20, payload), kTimeOut);
        chip.line->takeReads();
        ASSERT_EQ(chip.messenger()->SendMessage(nullptr, 1000, message.get()), S_OK);
        EXPECT_EQ(chip.line->takeReads(), L"");
    }
}

// A LineChip with "PrintFilterMessenger" over its link, connected, a recording listener on it.
struct FilteredLineChip : LineChip {
    FilteredLineChip()
    {
        // The filter sits on the link in the same way as the link sits on the line: its
        // "Dependency" is the uid "link".
        filter = IKV_ElectronicComponentFeaturePtr(CKavrel::createByCreationString(_bstr_t(L"PrintFilterMessenger")));
        filter->put_Uid(_bstr_t(L"filter"));
        IKV_PropertiesPtr(filter)->SetProperty(_bstr_t(L"Dependency"), _bstr_t(L"link"));
        ATL::CComPtr<IKV_ElectronicComponentAccessor> accessor;
        component->QueryInterface(IID_IKV_ElectronicComponentAccessor, reinterpret_cast<void**>(&accessor));
        EXPECT_EQ(accessor->AddFeature(filter), S_OK);
        // Connected from the bottom up, as the filter works through the link.
        EXPECT_EQ(link->Connect(), S_OK);
        EXPECT_EQ(filter->Connect(), S_OK) << narrow(lastErrorText());
        EXPECT_EQ(IKV_PrintFilterPtr(filter)->AddListener(listener), S_OK);
    }
    ~FilteredLineChip()
    {
        // This body runs before the destructor of LineChip, so the filter is off the link while
        // link and component are still whole.
        EXPECT_EQ(IKV_PrintFilterPtr(filter)->RemoveListener(listener), S_OK);
        filter->Disconnect();
    }
    IKV_MessengerPtr filtered() const { return IKV_MessengerPtr(filter); }
    std::vector<std::wstring> waitForPrints(size_t count) const
    {
        return inboxtest::PrintRecorder::of(listener).waitFor(count);
    }

    IKV_ElectronicComponentFeaturePtr filter;
    // Initialized with the member, before the constructor body runs, so it is ready when
    // AddListener needs it.
    const ATL::CComPtr<IKV_PrintListener> listener = inboxtest::PrintRecorder::create();
};

// Joins two parts tested singly elsewhere: the link puts prints aside while it clears the line,
// and the filter above fetches them and passes them to its listeners.
TEST_F(SerialLinksTest, PrintsReadOffBeforeARequestReachThePrintFilterOverTheLink)
{
    FilteredLineChip chip;
    // The frame {0x0C} is neither print nor reply. It has to vanish without reaching the listener
    // or the receive below.
    chip.line->feed(joined({frameOf(inboxtest::printMessage("early %d", {0x07, 0x00})), frameOf({0x0C})}));
    const IKV_MessengerPtr messenger = chip.filtered();
    const Array message(byteArray({0x06, 0x12, 0x34}));
    ASSERT_EQ(messenger->SendMessage(nullptr, 1000, message.get()), S_OK) << narrow(lastErrorText());
    // The argument bytes 0x07 0x00 are read low byte first and give 7. The print arrives although
    // no receive has been made yet.
    EXPECT_EQ(chip.waitForPrints(1), std::vector<std::wstring>{L"early 7\r\n"});
    chip.line->feed(frameOf({0x06, 0x12, 0x34, 0xBE, 0xEF}));
    SAFEARRAY* reply = nullptr;
    ASSERT_EQ(messenger->ReceiveMessage(nullptr, 1000, &reply), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(bytesOf(Array(reply).get()), (Bytes{0x06, 0x12, 0x34, 0xBE, 0xEF}));
}

// Here the filter, not the link, runs out of time. The link did deliver a frame, the print, so
// that frame must not be counted as the reply still owed.
TEST_F(SerialLinksTest, AReplyThePrintFilterGaveUpOnIsNeverALaterRequestsReply)
{
    FilteredLineChip chip;
    const IKV_MessengerPtr messenger = chip.filtered();
    const Array request(byteArray({0x06, 0x12, 0x34}));

    // A print starts within the request's time-out and ends after it (the link's recovery
    // completes it), so the filter gives up while the reply is still on its way.
    const Bytes print = frameOf(inboxtest::printMessage("late %d", {0x05, 0x00}));
    // The length byte comes at 50 ms, inside the 100 ms of the receive, and the rest at 150 ms,
    // outside it.
    chip.line->feed(Bytes(print.begin(), print.begin() + 1), 50);
    chip.line->feed(Bytes(print.begin() + 1, print.end()), 150);
    // 700 ms is late enough for the first receive to have given up, recovery included, and early
    // enough for the second request to meet the reply within its 1000 ms.
    chip.line->feed(frameOf({0x06, 0x12, 0x34, 0x11, 0x11}), 700);
    ASSERT_EQ(messenger->SendMessage(nullptr, 100, request.get()), S_OK);
    SAFEARRAY* reply = nullptr;
    EXPECT_EQ(messenger->ReceiveMessage(nullptr, 100, &reply), kTimeOut);
    EXPECT_EQ(chip.waitForPrints(1), std::vector<std::wstring>{L"late 5\r\n"});

    // The same request again: the late reply (0x1111) is not its answer.
    ASSERT_EQ(messenger->SendMessage(nullptr, 1000, request.get()), S_OK);
    // Fed after the send has returned, so it cannot be cleared away with the late reply.
    chip.line->feed(frameOf({0x06, 0x12, 0x34, 0x22, 0x22}));
    ASSERT_EQ(messenger->ReceiveMessage(nullptr, 1000, &reply), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(bytesOf(Array(reply).get()), (Bytes{0x06, 0x12, 0x34, 0x22, 0x22}));
    EXPECT_EQ(chip.line->pending(), 0u);
}

// A chip component with "SerialOnePassThrough" on "conn"; the connector finds the partner's
// outgoing messenger.
struct PassThroughChip : chaintest::Chip {
    PassThroughChip() : chaintest::Chip(L"SerialOnePassThrough")
    {
        out = serialtest::newFeature<serialtest::FakeMessenger>(L"out", outHolder);
        // Connected up front, because the link's Connect refuses a messenger that is down; a test
        // that wants that refusal disconnects it again.
        out->Connect();
        connector->filter = L"ProtocolDirection Out FeatureType Messenger Connected true ";
        // What the connector hands to the link as its counterpart; null plays a connector without
        // one.
        connector->factory = outHolder;
    }
    ATL::CComObject<serialtest::FakeMessenger>* out = nullptr;
    IKV_ElectronicComponentFeaturePtr outHolder;
};

// The pass-through may only use a connector whose direction is "slave" or still open. An empty
// direction is claimed by writing "slave", one set to "master" is refused and stays, and a missing
// property is accepted without being created.
TEST_F(SerialLinksTest, PassThroughTakesTheSlaveSideOfItsConnector)
{
    struct Case {
        const wchar_t* direction; // null: no such property
        HRESULT code;
        const wchar_t* directionAfter;
    };
    const Case cases[] = {
        {L"master", kFeatureNotConnected, L"master"},
        {L"", S_OK, L"slave"},
        {L"slave", S_OK, L"slave"},
        {nullptr, S_OK, L"<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.direction ? c.direction : L"(none)"));
        // A new chip for each case, since a successful Connect changes the connector's direction.
        PassThroughChip chip;
        if (c.direction)
            setProperty(chip.connector, L"direction", c.direction);
        EXPECT_EQ(chip.link->Connect(), c.code);
        if (FAILED(c.code)) {
            EXPECT_EQ(lastErrorText(), L"I2CIn feature is not connected.");
        }
        EXPECT_EQ(property(chip.connector, L"direction"), c.directionAfter);
    }

    PassThroughChip alone;
    alone.connector->factory = nullptr;
    // No counterpart and a counterpart that is down are told apart: the first gives this code, the
    // second, below, kInnerNotConnected.
    EXPECT_EQ(alone.link->Connect(), kFeatureNotConnected);
    PassThroughChip resting;
    resting.out->Disconnect();
    EXPECT_EQ(resting.link->Connect(), kInnerNotConnected);
    EXPECT_EQ(lastErrorText(), L"Inner feature is not connected");
}

// Unlike the messenger over a byte line, this link adds no frame: messages, replies and error
// codes go through as they are, and only the size limit is its own.
TEST_F(SerialLinksTest, PassThroughHandsMessagesOnUnchanged)
{
    PassThroughChip chip;
    const IKV_MessengerPtr messenger(chip.link);
    const Array message(byteArray({0x46, 0x01}));
    SAFEARRAY* reply = nullptr;
    EXPECT_EQ(messenger->SendMessage(nullptr, 100, message.get()), kFeatureNotConnected);
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(nullptr), kFeatureNotConnected);
    ASSERT_EQ(chip.link->Connect(), S_OK) << narrow(lastErrorText());

    ASSERT_EQ(messenger->SendMessage(nullptr, 100, message.get()), S_OK);
    ASSERT_EQ(messenger->ReceiveMessage(nullptr, 100, &reply), S_OK);
    // The fake messenger echoes by default, so the reply equals the message only if neither
    // direction changed it.
    EXPECT_EQ(bytesOf(Array(reply).get()), (Bytes{0x46, 0x01}));
    EXPECT_EQ(chip.out->sent, (std::vector<Bytes>{{0x46, 0x01}}));
    // An arbitrary failure from below, to show that the link neither replaces nor translates the
    // code.
    chip.out->failNext = static_cast<HRESULT>(0x80045699);
    EXPECT_EQ(messenger->SendMessage(nullptr, 100, message.get()), static_cast<HRESULT>(0x80045699));
    long size = 0;
    EXPECT_EQ(messenger->MaxSendSize(&size), S_OK);
    EXPECT_EQ(size, 253); // the inner messenger takes 10
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(nullptr), S_OK);
    // One join, not two: the attempt before Connect was refused and never reached the inner
    // messenger.
    EXPECT_EQ(chip.out->joins, 1);
}

// A chip component with "SerialOneForward" on "conn" and a connected user messenger that
// carries SMT to a chip whose port 8 serves 0x36 as the test says.
struct ForwardChip : chaintest::Chip {
    // `smt` is built on `bus`, which works because the bus is declared first and members are
    // constructed in that order.
    ForwardChip() : chaintest::Chip(L"SerialOneForward"), smt(bus)
    {
        user = serialtest::newFeature<serialtest::FakeMessenger>(L"user", userHolder);
        setProperty(user, L"User", L"true");
        // Both functions capture `this`, so the struct must stay where it was built and not be
        // copied.
        user->answer = [this](const Bytes& message) { return smt.message(message); };
        smt.setForwardHandler(0x36, [this](const Bytes& request) {
            requests.push_back(request);
            // Returns the member as it is at the time of the call, so a test can change `reply`
            // between two sends.
            return reply;
        });
        user->Connect();
        ATL::CComPtr<IKV_ElectronicComponentAccessor> accessor;
        component->QueryInterface(IID_IKV_ElectronicComponentAccessor, reinterpret_cast<void**>(&accessor));
        EXPECT_EQ(accessor->AddFeature(userHolder), S_OK);
    }
    boardsim::I2cBus bus;
    boardsim::SmtChip smt;
    std::vector<Bytes> requests;
    // A complete frame, 0x04 0x46 0x12 0xA4, because the link is expected to unwrap what comes
    // back.
    Bytes reply = frameOf({0x46, 0x12});
    ATL::CComObject<serialtest::FakeMessenger>* user = nullptr;
    IKV_ElectronicComponentFeaturePtr userHolder;
};

// The mirror image of the pass-through: this link claims "master" and refuses "slave". It also
// writes the direction where the property was missing, which the pass-through leaves alone.
TEST_F(SerialLinksTest, ForwardConnectsThroughTheUserMessengerAsMaster)
{
    struct Case {
        const wchar_t* direction;
        HRESULT code;
        const wchar_t* directionAfter;
    };
    const Case cases[] = {
        {nullptr, S_OK, L"master"},
        {L"", S_OK, L"master"},
        {L"slave", kInnerNotConnected, L"slave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.direction ? c.direction : L"(none)"));
        ForwardChip chip;
        if (c.direction)
            setProperty(chip.connector, L"direction", c.direction);
        EXPECT_EQ(chip.link->Connect(), c.code);
        if (FAILED(c.code)) {
            EXPECT_EQ(lastErrorText(), L"The command is not connected");
        }
        EXPECT_EQ(property(chip.connector, L"direction"), c.directionAfter);
    }
    ForwardChip alone;
    IKV_ElectronicComponentFeaturePtr removed = alone.userHolder;
    alone.user->Disconnect(); // no connected user messenger
    EXPECT_EQ(alone.link->Connect(), static_cast<HRESULT>(0x80045F30));
    EXPECT_EQ(lastErrorText(), L"Could not retrieve a communication feature to work with");
    // The failed Connect left the link without a messenger, so joining reports the same code as
    // the Connect did.
    EXPECT_EQ(IKV_ResourcePtr(alone.link)->JoinTransaction(nullptr), static_cast<HRESULT>(0x80045F30));
}

// Follows one message through its wrapping, the time-out byte, the reply kept for receiving, and
// the ways each can fail.
TEST_F(SerialLinksTest, ForwardSendsSerialOneAsSmtCommand36AndKeepsTheReply)
{
    ForwardChip chip;
    const IKV_MessengerPtr messenger(chip.link);
    const Array message(byteArray({0x46, 0x01, 0x00, 0x10, 0x01}));
    SAFEARRAY* reply = nullptr;
    // Never connected: no messenger to send through.
    EXPECT_EQ(messenger->SendMessage(nullptr, 1000, message.get()), E_POINTER);
    // Receiving only reads the reply an earlier send kept; with no send there is nothing to
    // return.
    EXPECT_EQ(messenger->ReceiveMessage(nullptr, 100, &reply), E_INVALIDARG);
    ASSERT_EQ(chip.link->Connect(), S_OK) << narrow(lastErrorText());

    ASSERT_EQ(messenger->SendMessage(nullptr, 1000, message.get()), S_OK) << narrow(lastErrorText());
    ASSERT_EQ(chip.requests.size(), 1u);
    // The time-out travels in units of 10 ms, so 1000 ms becomes 100. The message is framed as on
    // a serial line first.
    const Bytes framed = joined({{0x36, 100}, frameOf({0x46, 0x01, 0x00, 0x10, 0x01})});
    // The frame's own checksum is cut off and replaced by one that also covers the time-out byte.
    // That makes 2 + 7 - 1 + 1 = 9 bytes for the 5 of the message.
    Bytes expected(framed.begin(), framed.end() - 1);
    expected.push_back(CKavrel::serialone::checksum(expected.data() + 1, expected.size() - 1));
    EXPECT_EQ(chip.requests[0], expected); // n + 4 elements, the checksum over all but 0x36
    EXPECT_EQ(chip.requests[0].size(), 9u);
    // Receiving does not use the reply up: a second call returns the same payload, without length
    // and checksum.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_EQ(messenger->ReceiveMessage(nullptr, 100, &reply), S_OK);
        EXPECT_EQ(bytesOf(Array(reply).get()), (Bytes{0x46, 0x12}));
    }

    // 2560 ms does not fit the time-out byte: nothing goes out.
    const size_t sentBefore = chip.user->sent.size();
    // 2560 / 10 = 256, one more than a byte holds; 2550 ms is the longest that fits.
    EXPECT_EQ(messenger->SendMessage(nullptr, 2560, message.get()), DISP_E_OVERFLOW);
    EXPECT_EQ(chip.user->sent.size(), sentBefore);
    // A failed send leaves no stale reply behind.
    EXPECT_EQ(messenger->ReceiveMessage(nullptr, 100, &reply), E_INVALIDARG);

    // A reply that is no frame.
    chip.reply = {0x05, 0x01, 0x02};
    ASSERT_EQ(messenger->SendMessage(nullptr, 990, message.get()), S_OK);
    EXPECT_EQ(chip.requests.back()[1], 99);
    // The send succeeded, since the transfer itself went well; a malformed reply is reported only
    // when it is fetched.
    EXPECT_EQ(messenger->ReceiveMessage(nullptr, 100, &reply), E_FAIL);
    EXPECT_EQ(lastErrorText(), L"Invalid serial1 message");

    long size = 0;
    EXPECT_EQ(messenger->MaxReceiveSize(&size), S_OK);
    EXPECT_EQ(size, 253);
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(nullptr), S_OK);
    EXPECT_EQ(chip.user->joins, 1);

    // Disconnected, it sends nothing more.
    ASSERT_EQ(chip.link->Disconnect(), S_OK);
    const size_t sentAtDisconnect = chip.user->sent.size();
    // The same code as before the first Connect: disconnecting drops the messenger the link had
    // found.
    EXPECT_EQ(messenger->SendMessage(nullptr, 1000, message.get()), E_POINTER);
    EXPECT_EQ(chip.user->sent.size(), sentAtDisconnect);
}

// "SerialStreamIn" on a board of fakes whose PC offers a serial "StreamOut" factory that makes
// a byte line.
struct SerialBoard : streamtest::Board {
    SerialBoard() : streamtest::Board(L"SerialStreamIn")
    {
        // The factory's protocol decides whether the link accepts it; one of the cases below swaps
        // it for another to break the match.
        IKV_PropertiesPtr(held[2])->SetProperty(_bstr_t(L"protocol_UID"), _bstr_t(CKavrel::chain::kSerialProtocol));
        line = serialtest::newFeature<serialtest::ByteLine>(L"connection", lineHolder);
        // These are the settings of the connection, kept on the line itself. The link has
        // properties of the same names, and a later test relies on the two sets being separate.
        for (const auto& [name, value] : {std::pair{L"Baud Rate", L"115200"}, std::pair{L"Stop Bits", L"1"},
                                           std::pair{L"Parity", L"none"}, std::pair{L"Data Bits", L"8"},
                                           std::pair{L"Port Name", L"COM7"}})
            line->SetProperty(_bstr_t(name), _bstr_t(value));
        // The factory hands out this very line, so whatever the link writes or reads can be
        // checked on `line`.
        factory->made = IKV_StreamPtr(lineHolder);
    }
    IKV_SerialSettingsPtr settings() const { return IKV_SerialSettingsPtr(link); }
    ATL::CComObject<serialtest::ByteLine>* line = nullptr;
    IKV_ElectronicComponentFeaturePtr lineHolder;
};

TEST_F(SerialLinksTest, StreamInConnectsToTheSerialFactoryOfTheFirstBusPartner)
{
    {
        SerialBoard board;
        for (const wchar_t* name : {L"Baud Rate", L"Stop Bits", L"Parity", L"Data Bits"}) {
            SCOPED_TRACE(narrow(name));
            // Both flags are there on a link that has never been connected, and so are the values
            // below: they belong to the feature, not to a connection.
            for (const wchar_t* flag : {L"user", L"connectrequired"}) {
                VARIANT_BOOL has = VARIANT_FALSE;
                EXPECT_EQ(IKV_PropertiesPtr(board.link)->HasPropertyFlag(_bstr_t(name), _bstr_t(flag), &has), S_OK);
                EXPECT_EQ(has, VARIANT_TRUE);
            }
        }
        EXPECT_EQ(property(board.link, L"Baud Rate"), L"115200");
        EXPECT_EQ(property(board.link, L"Stop Bits"), L"1");
        EXPECT_EQ(property(board.link, L"Parity"), L"none");
        EXPECT_EQ(property(board.link, L"Data Bits"), L"8");
    }
    struct Case {
        const char* breakage;
        HRESULT code;
        const wchar_t* text;
    };
    // Each case breaks one thing on a board that would otherwise connect, so the code and text can
    // only come from that one condition.
    const Case cases[] = {
        {"connector", kFeatureNotConnected, L"Feature is not connected"},
        {"alone on the bus", static_cast<HRESULT>(0x80045F31), L"Connector not connected"},
        {"tcp factory", static_cast<HRESULT>(0x80045F32), L"Cannot find a compatible communication counterpart."},
        {"factory", kFeatureNotConnected, L"Feature is not connected"},
    };
    // The breakage is chosen by its name, with the disconnected factory as the last branch; a new
    // case needs a branch of its own or it ends up there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakage);
        SerialBoard board;
        const std::string breakage = c.breakage;
        if (breakage == "connector")
            board.connector->Disconnect();
        else if (breakage == "alone on the bus")
            board.connector->partners.clear();
        else if (breakage == "tcp factory")
            setProperty(board.held[2], L"protocol_UID", CKavrel::chain::kTcpProtocol);
        else
            board.factory->Disconnect();
        EXPECT_EQ(board.link->Connect(), c.code);
        EXPECT_EQ(lastErrorText(), c.text);
        EXPECT_EQ(property(board.link, L"Connected"), L"false");
        // All the checks come before a connection is made, so a refused Connect leaves no stream
        // behind.
        EXPECT_EQ(board.factory->creations, 0);
    }

    SerialBoard board;
    ASSERT_EQ(board.link->Connect(), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(board.factory->creations, 1);
    const IKV_StreamPtr stream(board.link);
    const Array bytes(byteArray({0x03, 0x01, 0xFC}));
    // The bytes look like a frame, but this link only carries them: they reach the line without
    // any framing of its own.
    ASSERT_EQ(stream->Write(nullptr, 100, bytes.get()), S_OK);
    EXPECT_EQ(board.line->takeWritten(), (std::vector<Bytes>{{0x03, 0x01, 0xFC}}));
    board.line->feed({0x05, 0x06});
    SAFEARRAY* read = nullptr;
    ASSERT_EQ(stream->Read(nullptr, 100, 2, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (Bytes{0x05, 0x06}));
    EXPECT_EQ(stream->Read(nullptr, 20, 1, &read), kTimeOut); // the inner code, unchanged
    ASSERT_EQ(IKV_ResourcePtr(board.link)->JoinTransaction(nullptr), S_OK);
    EXPECT_EQ(board.line->joins, 1);
    ASSERT_EQ(board.link->Disconnect(), S_OK);
    // The line is still there; the link refuses because it let go of it.
    EXPECT_EQ(stream->Write(nullptr, 100, bytes.get()), kFeatureNotConnected);
}

// The settings interface converts between numbers and the texts kept on the connection. The test
// checks both directions, what is refused, and that a refused value changes nothing.
TEST_F(SerialLinksTest, StreamInSettingsWriteAndReadTheConnectionOnly)
{
    SerialBoard board;
    const IKV_SerialSettingsPtr settings = board.settings();
    long value = 0;
    BSTR name = nullptr;
    // Before Connect every setting fails.
    const HRESULT before[] = {settings->SetBaudRate(nullptr, 9600), settings->SetStopBits(nullptr, 1),
                              settings->SetParity(nullptr, 3),      settings->SetDataBits(nullptr, 8),
                              settings->BaudRate(&value),           settings->StopBits(&value),
                              settings->Parity(&value),             settings->DataBits(&value),
                              settings->PortName(&name)};
    for (HRESULT hr : before)
        EXPECT_EQ(hr, kFeatureNotConnected);
    ASSERT_EQ(board.link->Connect(), S_OK) << narrow(lastErrorText());

    // 256 is the number for the text "1.5". The 3 below has no text, so it is refused and the
    // earlier value stays.
    EXPECT_EQ(settings->SetStopBits(nullptr, 256), S_OK);
    EXPECT_EQ(property(board.line, L"Stop Bits"), L"1.5");
    EXPECT_EQ(settings->SetStopBits(nullptr, 3), E_INVALIDARG);
    EXPECT_EQ(lastErrorText(), L"Invalid parameter.");
    EXPECT_EQ(property(board.line, L"Stop Bits"), L"1.5");
    EXPECT_EQ(settings->StopBits(&value), S_OK);
    EXPECT_EQ(value, 256);
    EXPECT_EQ(settings->SetParity(nullptr, 2), S_OK);
    EXPECT_EQ(property(board.line, L"Parity"), L"even");
    // For parity 3 is valid and means "none", while 0 is not; the numbers do not start at zero.
    EXPECT_EQ(settings->SetParity(nullptr, 3), S_OK);
    EXPECT_EQ(property(board.line, L"Parity"), L"none");
    EXPECT_EQ(settings->Parity(&value), S_OK);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(settings->SetParity(nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(settings->SetBaudRate(nullptr, 57600), S_OK);
    EXPECT_EQ(property(board.line, L"Baud Rate"), L"57600");
    // Written and read back through the same interface, so the value takes the way through its
    // text and back.
    EXPECT_EQ(settings->SetDataBits(nullptr, 7), S_OK);
    EXPECT_EQ(settings->DataBits(&value), S_OK);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(settings->PortName(&name), S_OK);
    // Takes over the returned string and frees it after the comparison.
    EXPECT_EQ(_bstr_t(name, false), _bstr_t(L"COM7"));
    EXPECT_EQ(property(board.link, L"Baud Rate"), L"115200"); // the feature's own stays

    // Texts of the connection as the settings read them.
    setProperty(board.line, L"Baud Rate", L"0x1C200");
    // Hexadecimal is understood: 0x1C200 is 65536 + 49664 = 115200.
    EXPECT_EQ(settings->BaudRate(&value), S_OK);
    EXPECT_EQ(value, 115200);
    setProperty(board.line, L"Baud Rate", L"fast");
    // A text that is no number ends in the general failure, without the property's value in the
    // message.
    EXPECT_EQ(settings->BaudRate(&value), E_FAIL);
    EXPECT_EQ(lastErrorText(), L"Unknown reason.");
    // Differs from the accepted "none" only in its capital letter: the texts are compared exactly.
    setProperty(board.line, L"Parity", L"None");
    EXPECT_EQ(settings->Parity(&value), static_cast<HRESULT>(0x80045B00));
    EXPECT_EQ(lastErrorText(), L"Unexpected property value:None");
    setProperty(board.line, L"Stop Bits", L"3");
    // For settings with a fixed list of texts the error names the text that was found, unlike the
    // baud rate above.
    EXPECT_EQ(settings->StopBits(&value), static_cast<HRESULT>(0x80045B00));
    EXPECT_EQ(lastErrorText(), L"Unexpected property value:3");
}

} // namespace
