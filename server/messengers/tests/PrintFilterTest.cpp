// The print filter messenger over a scripted inner messenger: its formatter, prints taken out of
// the replies, the time-out rules, and its listeners.
#include "InboxFakes.h"
#include "MessengerCreationStrings.h"
#include "PrintFormat.h"
#include "RecordingListener.h"

#include <ErrorInfoHook.h>
#include <kcl/PreciseTime.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using chaintest::Array;
using chaintest::byteArray;
using chaintest::lastErrorText;
using inboxtest::LinkChip;
using inboxtest::PrintRecorder;
using inboxtest::printMessage;
using inboxtest::Reply;
using inboxtest::ScriptedInbox;

namespace {

// The formatter is tested first, called directly with messages made of the byte 0x0D, a format
// text and its packed values. The other tests put the filter over a scripted inner messenger:
// queued messages come out of it one by one, prints among them are formatted and handed to the
// listeners, and the first message that is no print is returned to the caller. Listeners are
// served on threads of their own, so the tests wait for lines instead of reading them at once.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);

// Formats one whole message, mark included. The array lives only for this call, and a formatter
// failure leaves here as a _com_error.
std::wstring lineOf(const std::vector<unsigned char>& message)
{
    const Array array(byteArray(message));
    return CKavrel::print::formatPrint(array.get());
}

// Copies the characters alone, without a closing 0, so a text made this way ends where the message
// ends.
std::vector<unsigned char> bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

class PrintFilterTest : public ::testing::Test {
protected:
    PrintFilterTest() { CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings()); }
    ~PrintFilterTest() override { CKavrel::setProgramCreationStrings({}); }

    // The chips are locals of the test bodies, so they are gone before this member ends COM on the
    // thread and before the creation strings are cleared.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
};

// Plain TEST, not the fixture: the formatter is called as a function and nothing is created by
// key.
TEST(PrintFormatTest, ConversionsTakeTheirPackedValues)
{
    struct Case {
        std::string format;
        std::vector<unsigned char> values;
        std::wstring line;
    };
    // A text takes its bytes up to and including the 0, so %d after it starts at 05 00 and reads
    // 5.
    const std::vector<unsigned char> abThenFive{'a', 'b', 0, 0x05, 0x00};
    std::vector<unsigned char> elevenValues;
    std::string elevenConversions;
    // One conversion more than the formatter fills. Each value is a 16-bit word, low byte first,
    // and the eleventh prints 0 although its bytes are there.
    for (unsigned char i = 1; i <= 11; ++i) {
        elevenValues.insert(elevenValues.end(), {i, 0});
        elevenConversions += "%d ";
    }
    // Values are packed low byte first without gaps. %d takes two bytes, so 34 12 is 0x1234 =
    // 4660, and %lx takes the next four, giving 12345678. The two-byte %d is unsigned (FF FF gives
    // 65535), while the four-byte %ld is signed (FF FF FF FF gives -1). %c takes one byte.
    const Case cases[] = {
        {"T=%d V=%lx", {0x34, 0x12, 0x78, 0x56, 0x34, 0x12}, L"T=4660 V=12345678\r\n"},
        {"%s=%d", abThenFive, L"ab=5\r\n"},
        {"%d", {0xFF, 0xFF}, L"65535\r\n"},
        {"%ld", {0xFF, 0xFF, 0xFF, 0xFF}, L"-1\r\n"},
        {"%c", {0x41}, L"A\r\n"},
        {"[%c]", {0x00}, L"[]\r\n"},
        {"100%%", {0x01, 0x00}, L"100%\r\n"},
        {"%x/%X/%u", {0xAB, 0x00, 0xCD, 0x00, 0x07, 0x00}, L"ab/CD/7\r\n"},
        {"%D %U %C %S", {0x10, 0x00, 0x20, 0x00, 'z', 'o', 'k', 0}, L"16 32 z ok\r\n"},
        // A width stops the collection: it and every later conversion get 0.
        {"%5d", {0x01, 0x00}, L"    0\r\n"},
        {"%d %04x %d", {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, L"1 0000 0\r\n"},
        {"%f|%y|%n%d", {0x01, 0x00}, L"0.000000|%y|0\r\n"},
        // Bytes running out end the collection; a text ends at the message's end.
        {"%d %d", {0x01, 0x00, 0x02}, L"1 0\r\n"},
        {"%lx", {0x01, 0x02, 0x03}, L"0\r\n"},
        {"%s", {'a', 'b'}, L"ab\r\n"},
        {"%s|%s", {'a', 0}, L"a|\r\n"},
        // Ten values at most; a number where a text is read shows no text.
        {elevenConversions, elevenValues, L"1 2 3 4 5 6 7 8 9 10 0 \r\n"},
        {"%ls", {0x01, 0x00, 0x00, 0x00}, L"(null)\r\n"},
        {"%s", {}, L"\r\n"},
        {"50%", {}, L"50%\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(lineOf(printMessage(c.format, c.values)), c.line);
    }

    // A message without the format's 0 byte, and one that is the mark alone.
    EXPECT_EQ(lineOf({0x0D, 'h', 'i'}), L"hi\r\n");
    EXPECT_EQ(lineOf({0x0D}), L"\r\n");
}

TEST(PrintFormatTest, LinesStayWithin2047CharactersAndKeepTheirEnd)
{
    // The two widths ask for 4000 characters. The line is cut to 2045 and then gets its line end,
    // which makes 2047.
    const std::wstring line = lineOf(printMessage("%2000s%2000s", bytes(std::string(10, 'x'))));
    ASSERT_EQ(line.size(), 2047u);
    EXPECT_EQ(line.substr(2045), L"\r\n");
    // A single width beyond the limit is cut in the same way, and the bar after it is lost.
    EXPECT_EQ(lineOf(printMessage("%99999d|")), std::wstring(2045, L' ') + L"\r\n");

    // Here literal text overruns the limit, with no conversion involved.
    const std::string longFormat(3000, 'y');
    const std::wstring longLine = lineOf(printMessage(longFormat));
    EXPECT_EQ(longLine.size(), 2047u);
    EXPECT_EQ(longLine.substr(0, 2045), std::wstring(2045, L'y'));
}

TEST(PrintFormatTest, SeededMutationsFormatOrFailCleanly)
{
    // The fixed seed gives the same messages on each run, so the round number in a failure is
    // enough to find the message again.
    std::mt19937 random(20261215);
    const std::string alphabet = "%%%dxucsSlL0123456789.-+ #*hfnpTV=\x01\xff";
    for (int round = 0; round < 3000; ++round) {
        // Each message starts with the mark and has up to 63 more bytes. About a quarter of them
        // are arbitrary and the rest come from an alphabet heavy in percent signs, so that many
        // broken conversions arise.
        std::vector<unsigned char> message{0x0D};
        const size_t length = random() % 64;
        for (size_t i = 0; i < length; ++i)
            message.push_back(random() % 4 == 0 ? static_cast<unsigned char>(random())
                                                : static_cast<unsigned char>(alphabet[random() % alphabet.size()]));
        SCOPED_TRACE(round);
        std::wstring line;
        try {
            line = lineOf(message);
        } catch (const _com_error&) {
            continue;
        }
        EXPECT_LE(line.size(), 2047u);
    }
}

TEST_F(PrintFilterTest, PrintsAreTakenOutOfTheRepliesAndReachEveryListener)
{
    LinkChip<ScriptedInbox> chip(L"PrintFilterMessenger");
    const IKV_MessengerPtr messenger(chip.link);
    const IKV_PrintFilterPtr filter(chip.link);
    ASSERT_TRUE(filter);
    const auto transaction = chaintest::transaction();
    SAFEARRAY* received = nullptr;
    // Before Connect there is no inner messenger to read from, and the receive says so at once.
    EXPECT_EQ(messenger->ReceiveMessage(transaction, 100, &received), static_cast<HRESULT>(0x800455F8));
    EXPECT_EQ(lastErrorText(), L"No inner stream");

    // Listeners registered before Connect stay across it.
    const ATL::CComPtr<IKV_PrintListener> first = PrintRecorder::create();
    const ATL::CComPtr<IKV_PrintListener> second = PrintRecorder::create();
    ASSERT_EQ(filter->AddListener(first), S_OK);
    ASSERT_EQ(filter->AddListener(second), S_OK);
    const ATL::CComPtr<IKV_DumpListener> dumps = dumptest::RecordingListener::create();
    ASSERT_EQ(IKV_DumpDispatcherPtr(chip.link)->AddDumpListener(dumps), S_OK);
    ASSERT_EQ(chip.link->Connect(), S_OK);

    chip.inner->queue({printMessage("T=%d V=%lx", {0x34, 0x12, 0x78, 0x56, 0x34, 0x12})});
    chip.inner->queue({printMessage("second")});
    chip.inner->queue({{0x0D, 0x6E}, 0, S_OK, VT_I4}); // 13 that is no byte: a reply
    // One call uses up all three queued messages: it passes over the two prints and returns the
    // third. That one starts with 13 too, but its elements are 32-bit integers, not bytes.
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 1000, &received), S_OK);
    Array reply(received);
    EXPECT_EQ(chaintest::bytesOf(reply.get()), (std::vector<unsigned char>{0x0D, 0x6E}));
    for (IKV_PrintListener* listener : {first.p, second.p})
        EXPECT_EQ(PrintRecorder::of(listener).waitFor(2), (std::vector<std::wstring>{L"T=4660 V=12345678\r\n", L"second\r\n"}));

    // An empty message is a reply too; sends pass through unchanged.
    chip.inner->queue({{}});
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 1000, &received), S_OK);
    EXPECT_TRUE(chaintest::bytesOf(Array(received).get()).empty());
    // The message begins with the print mark on purpose: only received messages are looked at for
    // prints.
    const Array sent(byteArray({0x0D, 0x01}));
    ASSERT_EQ(messenger->SendMessage(transaction, 100, sent.get()), S_OK);
    EXPECT_EQ(chip.inner->sent(), (std::vector<std::wstring>{L"Send 0D 01"}));
    long size = 0;
    ASSERT_EQ(messenger->MaxReceiveSize(&size), S_OK);
    EXPECT_EQ(size, 61);

    // The dump listener hears the replies and the send, never a print.
    const std::vector<dumptest::Heard> heard = dumptest::RecordingListener::of(dumps).waitFor(3);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].direction, 1);
    EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{0x0D, 0x6E}));
    EXPECT_TRUE(heard[1].bytes.empty());
    EXPECT_EQ(heard[2].direction, 2);

    // The inner failure reaches the caller with its code.
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 50, &received), kTimeOut);
}

TEST_F(PrintFilterTest, PrintsCountAgainstTheTimeOut)
{
    LinkChip<ScriptedInbox> chip(L"PrintFilterMessenger");
    const IKV_MessengerPtr messenger(chip.link);
    const ATL::CComPtr<IKV_PrintListener> listener = PrintRecorder::create();
    ASSERT_EQ(IKV_PrintFilterPtr(chip.link)->AddListener(listener), S_OK);
    ASSERT_EQ(chip.link->Connect(), S_OK);
    const auto transaction = chaintest::transaction();
    SAFEARRAY* received = nullptr;

    // The remaining time goes to the next inner receive.
    chip.inner->queue({printMessage("early"), 60});
    chip.inner->queue({{0x01}});
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 1000, &received), S_OK);
    Array(received).reset();
    const std::vector<long> timeouts = chip.inner->receiveTimeouts();
    ASSERT_EQ(timeouts.size(), 2u);
    EXPECT_EQ(timeouts[0], 1000);
    EXPECT_LE(timeouts[1], 1000 - 50);
    EXPECT_GT(timeouts[1], 0);

    // A print that comes after the time-out fails the receive, its line queued first.
    chip.inner->queue({printMessage("late"), 150});
    chip.inner->queue({{0x02}});
    // The print comes at 150 ms against a limit of 100, so the call ends without reading on. The
    // reply 0x02 stays queued, and the next receive gets it.
    EXPECT_EQ(messenger->ReceiveMessage(transaction, 100, &received), kTimeOut);
    EXPECT_EQ(lastErrorText(), L"Current operation has failed due to time out.");
    EXPECT_EQ(PrintRecorder::of(listener).waitFor(2).back(), L"late\r\n");
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 100, &received), S_OK);
    EXPECT_EQ(chaintest::bytesOf(Array(received).get()), (std::vector<unsigned char>{0x02}));

    // Without a time-out, 5 s of back-to-back prints end the call.
    chip.inner->setWhenEmpty({printMessage("again"), 100});
    const double start = kcl::getPreciseTime();
    EXPECT_EQ(messenger->ReceiveMessage(transaction, 0, &received), static_cast<HRESULT>(0x800455FB));
    EXPECT_GT(kcl::getPreciseTime() - start, 5.0);
    EXPECT_EQ(lastErrorText(), L"CKavrel is too slow to handle incoming prints");
    const std::vector<long> all = chip.inner->receiveTimeouts();
    // The first four inner receives belong to the calls above: two for the first, one for the late
    // print and one for the reply after it. The rest are those of the call without a time-out, and
    // each was passed 0.
    ASSERT_GT(all.size(), 4u);
    EXPECT_TRUE(std::all_of(all.begin() + 4, all.end(), [](long t) { return t == 0; }));
}

TEST_F(PrintFilterTest, ListenersComeAndGoOnTheirOwnThreads)
{
    LinkChip<ScriptedInbox> chip(L"PrintFilterMessenger");
    const IKV_PrintFilterPtr filter(chip.link);
    const ATL::CComPtr<IKV_PrintListener> listener = PrintRecorder::create();
    const ATL::CComPtr<IKV_PrintListener> failing = PrintRecorder::create();
    PrintRecorder::of(failing).fail();

    ASSERT_EQ(filter->AddListener(listener), S_OK);
    EXPECT_EQ(filter->AddListener(listener), static_cast<HRESULT>(0x80045650));
    EXPECT_EQ(lastErrorText(), L"Another listener with the same name exists");
    // The recorder has not been added yet, so there is nothing to remove. Adding it afterwards
    // works, so the failed removal leaves no trace.
    EXPECT_EQ(filter->RemoveListener(failing), static_cast<HRESULT>(0x80045651));
    EXPECT_EQ(lastErrorText(), L"No listener with given name exists");
    ASSERT_EQ(filter->AddListener(failing), S_OK);

    // Print works while disconnected: the text goes as it is, an empty one not at all.
    EXPECT_EQ(filter->Print(_bstr_t(L"")), S_OK);
    EXPECT_EQ(filter->Print(_bstr_t(L"x")), S_OK);
    EXPECT_EQ(filter->Print(_bstr_t(L"y")), S_OK);
    EXPECT_EQ(PrintRecorder::of(listener).waitFor(2), (std::vector<std::wstring>{L"x", L"y"}));
    // A listener that failed hears nothing more, the others go on.
    EXPECT_EQ(PrintRecorder::of(failing).waitFor(1), (std::vector<std::wstring>{L"x"}));
    // A line that should not come cannot be waited for, so the test gives the threads 100 ms and
    // then checks that the count has not grown.
    Sleep(100);
    EXPECT_EQ(PrintRecorder::of(failing).heard().size(), 1u);

    ASSERT_EQ(filter->RemoveListener(listener), S_OK);
    EXPECT_EQ(filter->Print(_bstr_t(L"z")), S_OK);
    Sleep(100);
    // Still x and y only: z was printed after the removal.
    EXPECT_EQ(PrintRecorder::of(listener).heard().size(), 2u);

    // A removal while lines arrive always ends the thread, whatever it was doing.
    for (int round = 0; round < 300; ++round) {
        // Nothing waits between adding, printing and removing, so over the rounds the removal can
        // meet the thread while it starts, delivers or idles. A thread that did not end would hang
        // the test here.
        const ATL::CComPtr<IKV_PrintListener> passing = PrintRecorder::create();
        ASSERT_EQ(filter->AddListener(passing), S_OK);
        filter->Print(_bstr_t(L"p"));
        ASSERT_EQ(filter->RemoveListener(passing), S_OK);
    }

    // Connect needs a connected inner feature.
    chip.inner->Disconnect();
    EXPECT_EQ(chip.link->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(lastErrorText(), L"Inner feature is not connected");
    // GetErrorInfo hands over the thread's error object and clears it, so Connect is made to fail
    // once more to leave a fresh one, whose source GUID is then checked.
    EXPECT_EQ(chip.link->Connect(), static_cast<HRESULT>(0x800455F5));
    ATL::CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    GUID source{};
    info->GetGUID(&source);
    EXPECT_EQ(source, (GUID{0x372024F7, 0xA938, 0x4DAD, {0xB9, 0xBA, 0x57, 0xEB, 0x20, 0x63, 0x84, 0x15}}));
}

} // namespace
