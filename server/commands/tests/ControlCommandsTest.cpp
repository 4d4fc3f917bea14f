// The control commands against the simulator's chip firmware, in process: the requests as the
// firmware received them, the replies' checks, the transaction's name and progress, and the
// port-8 commands through the real incoming SMT feature to the chip's SMT side and the buses
// behind it.
#include "ControlFakes.h"
#include "InboxFakes.h"

#include "CommandCreationStrings.h"
#include "MessengerCreationStrings.h"
#include "control/ControlCommands.h"
#include "factory/CreationStrings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using boardtest::Array;
using boardtest::variantArray;
using boardtest::valuesOf;
using chaintest::property;
using chaintest::setProperty;
using controltest::Bytes;
using controltest::ControlBoard;

// The hex literals do not fit a signed long, so they are unsigned; the cast gives them HRESULT's
// signed, negative form, which is what the calls return and what EXPECT_EQ compares them with.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);
constexpr HRESULT kInvalidCount = static_cast<HRESULT>(0x80045632);
constexpr HRESULT kNoFeature = static_cast<HRESULT>(0x80045F30);

// Each wide character is cut down to one char, so only plain ASCII text comes through unchanged.
// It serves the failure messages and traces, not the comparisons.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Builds one argument that is itself an array: each number becomes a long variant, and the array
// of them is wrapped in a single variant. A command that takes an address and data thus still gets
// two arguments.
_variant_t integerArray(const std::vector<long>& values)
{
    std::vector<_variant_t> elements;
    for (const long value : values)
        elements.emplace_back(value);
    return boardtest::arrayValue(variantArray(elements));
}

// The bytes of a results element that holds an array.
Bytes bytesOfValue(const _variant_t& value)
{
    // Any other variant type yields the marker EE EE, so a result of the wrong type fails the byte
    // comparison and cannot pass for an empty array.
    if (V_VT(&value) != (VT_ARRAY | VT_VARIANT))
        return {0xEE, 0xEE};
    return boardtest::bytesOf(V_ARRAY(&value));
}

// The payloads of the SMT data messages among the firmware's requests.
std::vector<Bytes> smtPayloads(const std::vector<Bytes>& requests)
{
    std::vector<Bytes> payloads;
    for (const Bytes& message : requests) {
        // A data message here starts with FE, has bit 0 of its second byte clear and carries
        // something after its three leading bytes. Everything else is dropped, so the tests
        // compare payloads without the messages around them: FE, an even byte, one more byte and
        // then 35 50 gives 35 50.
        if (message.size() > 3 && message[0] == 0xFE && (message[1] & 0x01) == 0)
            payloads.emplace_back(message.begin() + 3, message.end());
    }
    return payloads;
}

std::wstring transactionName(IKV_Transaction* transaction)
{
    BSTR name = nullptr;
    transaction->get_Name(&name);
    // The temporary _bstr_t takes over the BSTR without copying it and frees it at the end of the
    // full expression, after the wstring has been made from it. A null name has length 0 and gives
    // an empty string, which keeps wstring from being built from null.
    return _bstr_t(name, false).length() ? std::wstring(name) : L"";
}

double progressOf(IKV_Transaction* transaction)
{
    // Starts at -1 so that a getter that sets nothing cannot be taken for the 0.0 that the failure
    // cases expect.
    double progress = -1;
    transaction->get_Progress(&progress);
    return progress;
}

// Shared ground for the command tests. A test adds features to the board, run() joins and executes
// one under a fresh transaction, and the test then reads the requests from the board and the name
// and progress from m_transaction. The creation strings must be set before a test adds a feature
// by its program string.
class ControlCommands : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so the strings are in place for the
    // features a test adds, but not yet while the board itself is being built.
    ControlCommands()
    {
        CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings());
        CKavrel::setTestCreationStrings(CKavrel::messengerCreationStrings());
    }
    // Empties both sets of strings again, so that they do not carry over into the next test. The
    // body runs before the members are destroyed, so the board and the last transaction still
    // exist at this point.
    ~ControlCommands() override
    {
        CKavrel::setTestCreationStrings({});
        CKavrel::setProgramCreationStrings({});
    }

    // Runs the command under a new transaction that it joined; the results in `results`.
    HRESULT run(const IKV_ElectronicComponentFeaturePtr& command, const std::vector<_variant_t>& values,
                std::vector<_variant_t>* results = nullptr)
    {
        // A transaction that holds the messenger makes the next join wait: each run ends its own.
        if (m_transaction)
            m_transaction->Close();
        // Kept in a member and left open after the run, so that the test can still read the
        // transaction's name and progress.
        m_transaction = board.transaction();
        // A failed join ends the run here with its own code: Execute is not called and the
        // caller's results keep their old values.
        if (const HRESULT joined = IKV_ResourcePtr(command)->JoinTransaction(m_transaction); FAILED(joined))
            return joined;
        const Array arguments(variantArray(values));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = IKV_CommandPtr(command)->Execute(m_transaction, arguments.get(), &out);
        const Array held(out);
        // Filled whatever Execute returned, so once the join has succeeded a test that reuses its
        // vector does not see the values of an earlier run.
        if (results)
            *results = valuesOf(out);
        return hr;
    }

    // Turns a failure into text that holds the last error's message. A test can then check for an
    // expected failure with the same string comparison, and an unexpected one shows its cause.
    std::wstring resultText(const IKV_ElectronicComponentFeaturePtr& command, const std::vector<_variant_t>& results)
    {
        const Array array(variantArray(results));
        BSTR text = nullptr;
        const HRESULT hr = IKV_CommandPtr(command)->GetResultText(array.get(), 80, 2, &text);
        if (FAILED(hr))
            return L"<failed " + boardtest::lastErrorText() + L">";
        return std::wstring(_bstr_t(text, false));
    }

    // Declared before the transaction, so it is destroyed after it: the last transaction is
    // released while the board still exists.
    ControlBoard board;
    ATL::CComPtr<IKV_Transaction> m_transaction;
};

// ---- DebugOn, DebugOff, Delay, Echo, StringID ----

TEST_F(ControlCommands, DebugOnAndOffSendTheirByteAndNeedTheAcknowledgement)
{
    const IKV_ElectronicComponentFeaturePtr on = board.add(L"DebugOn", L"on");
    const IKV_ElectronicComponentFeaturePtr off = board.add(L"DebugOff", L"off");
    ASSERT_EQ(board.lastAdd, S_OK);

    ASSERT_EQ(run(on, {}), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{{0x09}}));
    EXPECT_EQ(transactionName(m_transaction), L"Debug on");
    EXPECT_EQ(progressOf(m_transaction), 1.0);
    ASSERT_EQ(run(off, {}), S_OK);
    EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{{0x0A}}));
    EXPECT_EQ(transactionName(m_transaction), L"Debug off");

    // One wrong reply to DebugOn per row: arrange sets up the reply just before the run, and the
    // other fields say which error must come back.
    struct Case {
        const char* reply;
        std::function<void()> arrange;
        HRESULT code;
        const wchar_t* text;
    };
    // The length of the reply decides before its value. No bytes, or two bytes even with 0C in
    // front, give the unexpected-reply error; a single byte other than 0C gives the missing
    // acknowledgement. The row that replaces the handler for 0x09 comes last because, unlike the
    // counted faults, it stays in force; the checks after the loop therefore use DebugOff for what
    // is sent.
    const Case cases[] = {
        {"[]", [&] { board.messenger->inject(boardtest::Fault::emptyReply); }, kUnexpectedReply,
         L"Unexpected command reply"},
        {"[0C 00]", [&] { board.messenger->firmware.injectFault(boardsim::ChipFirmware::Fault::wrongLength, 1); },
         kUnexpectedReply, L"Unexpected command reply"},
        {"[0B]", [&] { board.messenger->firmware.injectFault(boardsim::ChipFirmware::Fault::nak, 1); }, kNoAck,
         L"ACK not received from the board"},
        {"[00]", [&] { board.messenger->firmware.setHandler(0x09, [](const Bytes&) { return Bytes{0x00}; }); }, kNoAck,
         L"ACK not received from the board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        c.arrange();
        EXPECT_EQ(run(on, {}), c.code);
        EXPECT_EQ(boardtest::lastErrorText(), c.text);
        EXPECT_EQ(progressOf(m_transaction), 0.0);
        EXPECT_EQ(board.takeRequests().size(), 1u) << "no second attempt after a wrong reply";
    }

    // No transaction: refused before anything is sent.
    const Array none(variantArray({}));
    SAFEARRAY* out = nullptr;
    // Execute is called directly because run() always supplies a transaction.
    EXPECT_EQ(IKV_CommandPtr(on)->Execute(nullptr, none.get(), &out), E_INVALIDARG);
    EXPECT_TRUE(board.takeRequests().empty());

    // A silent board: three attempts, then the time-out.
    board.messenger->inject(boardtest::Fault::timeOutReceive, 3);
    EXPECT_EQ(run(off, {}), kTimeOut);
    // The number of faults equals the number of attempts, so a fourth attempt would show up here
    // as one more 0A.
    EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{{0x0A}, {0x0A}, {0x0A}}));
    EXPECT_EQ(board.messenger->timeouts().back(), 1000) << "the component's CommandTimeout";
}

TEST_F(ControlCommands, DelayWaitsAndRefusesWhatIsNoTime)
{
    const IKV_ElectronicComponentFeaturePtr delay = board.add(L"Delay", L"delay", {{L"Name", L"Delay"}});
    ASSERT_EQ(board.lastAdd, S_OK) << "connects to the user messenger, though it sends nothing";
    // The time measured includes closing the old transaction and joining the new one, so it can
    // only serve as a lower bound for the delay.
    const auto elapsedMs = [&](const _variant_t& time, HRESULT expected) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run(delay, {time}), expected);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    elapsedMs(0L, S_OK);
    EXPECT_EQ(transactionName(m_transaction), L"Delay");
    EXPECT_EQ(progressOf(m_transaction), 1.0);
    // The 50 ms of slack below 1500 keeps timer granularity from failing the test.
    EXPECT_GE(elapsedMs(1500L, S_OK), 1450);
    elapsedMs(-1L, kInvalidValue);
    // This is 2 to the 32nd, one more than an unsigned 32-bit value holds. It is passed as a
    // double because a long on Windows has only 32 bits.
    elapsedMs(4294967296.0, kInvalidValue);
    EXPECT_TRUE(board.takeRequests().empty());
    // The text in front of the colon is the Name property given when the feature was added.
    EXPECT_EQ(resultText(delay, {}), L"Delay: Command Successful.\r\n");
}

TEST_F(ControlCommands, EchoPrintsToTheListenersOfThePrintFilter)
{
    const IKV_ElectronicComponentFeaturePtr echo = board.add(L"Echo", L"echo");
    // Without a print-capable messenger nothing is printed and the command succeeds.
    ASSERT_EQ(run(echo, {_variant_t(L"abc")}), S_OK);
    EXPECT_EQ(progressOf(m_transaction), 1.0);

    const IKV_ElectronicComponentFeaturePtr filter =
        board.add(L"PrintFilterMessenger", L"prints", {{L"FeatureType", L"Messenger"}, {L"SupportsPrints", L"true"}},
                  false);
    const ATL::CComPtr<IKV_PrintListener> listener = inboxtest::PrintRecorder::create();
    ASSERT_EQ(IKV_PrintFilterPtr(filter)->AddListener(listener), S_OK);
    ASSERT_EQ(run(echo, {_variant_t(L"abc")}), S_OK);
    // The listener gets the text with CR LF appended: abc arrives as abc\r\n.
    EXPECT_EQ(inboxtest::PrintRecorder::of(listener).waitFor(1), (std::vector<std::wstring>{L"abc\r\n"}));
    EXPECT_EQ(transactionName(m_transaction), L"Echo");
    // The listener is taken off again before the fixture tears the board down.
    EXPECT_EQ(IKV_PrintFilterPtr(filter)->RemoveListener(listener), S_OK);
    EXPECT_TRUE(board.takeRequests().empty());
}

TEST_F(ControlCommands, StringIdReadsThroughTheDeviceIdFeature)
{
    // Added before the board has a device ID feature, so connecting fails. The feature object is
    // returned all the same, which lets the next lines check that it refuses to join a
    // transaction.
    const IKV_ElectronicComponentFeaturePtr withoutFeature = board.add(L"StringID", L"lonely");
    EXPECT_EQ(board.lastAdd, kNoFeature);
    EXPECT_EQ(boardtest::lastErrorText(), L"Dependent feature not found");
    EXPECT_EQ(IKV_ResourcePtr(withoutFeature)->JoinTransaction(board.transaction()), E_POINTER);

    IKV_ElectronicComponentFeaturePtr deviceIdHolder;
    // From here on the board offers the feature that StringID depends on. It has to be added
    // first, since StringID looks for it while it is being added.
    boardtest::make<controltest::FirmwareDeviceId>(deviceIdHolder);
    board.add(deviceIdHolder, L"devid");
    board.messenger->firmware.setId("ABC");
    const IKV_ElectronicComponentFeaturePtr stringId = board.add(L"StringID", L"id");
    ASSERT_EQ(board.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(property(stringId, L"Connected"), L"true");

    std::vector<_variant_t> results;
    ASSERT_EQ(run(stringId, {5L}, &results), S_OK) << narrow(boardtest::lastErrorText());
    // The argument travels as the one byte after 0x30, which is why 256 is refused further down.
    EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{{0x30, 0x05}}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(std::wstring(_bstr_t(results[0])), L"ABC");
    // The quotes and the line end belong to the display text only; the result itself is the bare
    // ABC.
    EXPECT_EQ(resultText(stringId, results), L"\"ABC\"\r\n");
    EXPECT_EQ(transactionName(m_transaction), L"StringID");
    EXPECT_EQ(progressOf(m_transaction), 1.0);

    EXPECT_EQ(run(stringId, {256L}), kInvalidValue);
    // One attempt only: a silent board is reported at once.
    board.messenger->inject(boardtest::Fault::timeOutReceive, 1);
    // With a single fault injected, a second attempt would be answered and the run would succeed,
    // so both the time-out and the count of one request show that nothing is repeated.
    EXPECT_EQ(run(stringId, {5L}), kTimeOut);
    EXPECT_EQ(board.takeRequests().size(), 1u);

    EXPECT_EQ(IKV_ResourcePtr(stringId)->JoinTransaction(nullptr), E_INVALIDARG);
    BSTR text = nullptr;
    EXPECT_EQ(IKV_CommandPtr(stringId)->GetResultText(nullptr, 80, 0, &text), E_INVALIDARG);
    ASSERT_EQ(stringId->Disconnect(), S_OK);
    EXPECT_EQ(property(stringId, L"Connected"), L"false");
    const Array arguments(variantArray({5L}));
    SAFEARRAY* out = nullptr;
    // Called directly, so that the error comes from Execute on the disconnected feature and not
    // from the join inside run().
    EXPECT_EQ(IKV_CommandPtr(stringId)->Execute(board.transaction(), arguments.get(), &out), E_POINTER);
}

// ---- AppsTest, AppsTestParam ----

TEST_F(ControlCommands, AppsTestLoadsItsParametersThenStartsTheTest)
{
    const IKV_ElectronicComponentFeaturePtr appsTest = board.add(L"AppsTest", L"apps");
    const IKV_ElectronicComponentFeaturePtr appsTestParam = board.add(L"AppsTestParam", L"param");
    struct Case {
        const char* name;
        IKV_ElectronicComponentFeaturePtr command;
        std::vector<_variant_t> arguments;
        std::vector<Bytes> requests;
    };
    // A parameter goes out as 0x11, its slot and four bytes with the highest first; 0x12 and the
    // test number follow once the parameters are through. For 7, 258, 9 that is slot 1 with 00 00
    // 01 02, slot 2 with 00 00 00 09, then 12 07. 4294967295 is written as a double because it
    // does not fit a 32-bit long.
    const Case cases[] = {
        {"AppsTest 5", appsTest, {5L}, {{0x12, 0x05}}},
        {"AppsTest 7, 258, 9",
         appsTest,
         {7L, 258L, 9L},
         {{0x11, 0x01, 0x00, 0x00, 0x01, 0x02}, {0x11, 0x02, 0x00, 0x00, 0x00, 0x09}, {0x12, 0x07}}},
        {"AppsTestParam 3, 4294967295", appsTestParam, {3L, 4294967295.0}, {{0x11, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(c.command, c.arguments), S_OK) << narrow(boardtest::lastErrorText());
        EXPECT_EQ(board.takeRequests(), c.requests);
        // The table mixes both commands, so the expected name is picked by comparing interface
        // pointers.
        EXPECT_EQ(transactionName(m_transaction), c.command.GetInterfacePtr() == appsTest.GetInterfacePtr() ? L"AppsTest" : L"AppsTestParam");
        EXPECT_EQ(progressOf(m_transaction), 1.0);
    }

    // A wrong reply to a parameter stops the run before the test starts.
    board.messenger->firmware.injectFault(boardsim::ChipFirmware::Fault::nak, 1);
    EXPECT_EQ(run(appsTest, {7L, 258L, 9L}), kNoAck);
    // The one request is the first parameter: neither the second one nor the start message
    // followed it.
    EXPECT_EQ(board.takeRequests().size(), 1u);
    EXPECT_EQ(run(appsTestParam, {0L, 1L}), kInvalidValue) << "slot 0 is no parameter slot";

    // The slot goes in one byte: a 256th parameter is refused before anything is sent.
    std::vector<_variant_t> many{1L};
    for (long i = 0; i < 255; ++i)
        many.emplace_back(i);
    ASSERT_EQ(run(appsTest, many), S_OK);
    const std::vector<Bytes> sent = board.takeRequests();
    // 255 parameter messages and the start message.
    ASSERT_EQ(sent.size(), 256u);
    // The last parameter: index 254 is slot 255, or FF, and since the values count from 0 it
    // carries 254, or FE.
    EXPECT_EQ(sent[254], (Bytes{0x11, 0xFF, 0x00, 0x00, 0x00, 0xFE}));
    many.emplace_back(255L);
    EXPECT_EQ(run(appsTest, many), kInvalidCount);
    EXPECT_TRUE(board.takeRequests().empty());
}

// ---- Reset, RunCode, SetBuffer, SetDelay ----

TEST_F(ControlCommands, ResetSendsItsCodeOrTheDefaultSequence)
{
    const IKV_ElectronicComponentFeaturePtr reset = board.add(L"Reset", L"reset");
    ASSERT_EQ(run(reset, {3L}), S_OK);
    EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{{0x20, 0x03}}));
    EXPECT_EQ(transactionName(m_transaction), L"Reset");

    // No argument and 255 must both lead to the default sequence; other codes, such as 3 above, go
    // out as 0x20 and the code.
    for (const std::vector<_variant_t>& arguments : {std::vector<_variant_t>{}, std::vector<_variant_t>{255L}}) {
        SCOPED_TRACE(arguments.size());
        // A value other than the 1000 seen elsewhere, so that the check below shows the time-out
        // was read from the component.
        board.setComponentProperty(L"CommandTimeout", L"700");
        const size_t timeoutsBefore = board.messenger->timeouts().size();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(run(reset, arguments), S_OK) << narrow(boardtest::lastErrorText());
        // Only the lower bound is checked: the command must include a pause of about half a
        // second, and the join and the requests add to it.
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
                  480);
        EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{{0x07, 0x00, 0x05, 0x00, 0x59}, {0x07, 0x22, 0x03}}));
        // Send and receive of the first request, then the send of the second alone.
        EXPECT_EQ(board.messenger->timeouts().size(), timeoutsBefore + 3);
        EXPECT_EQ(board.messenger->timeouts().back(), 700);
        EXPECT_EQ(progressOf(m_transaction), 1.0);
    }

    board.messenger->firmware.injectFault(boardsim::ChipFirmware::Fault::nak, 1);
    EXPECT_EQ(run(reset, {}), kNoAck);
    // Without the acknowledgement of the first request the second is not sent.
    EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{{0x07, 0x00, 0x05, 0x00, 0x59}}));
    // The first value that does not fit the code's single byte.
    EXPECT_EQ(run(reset, {256L}), kInvalidValue);
}

TEST_F(ControlCommands, RunCodeTakesItsFormFromTheWorkingMode)
{
    struct Case {
        const wchar_t* workingMode; // null: no such property
        Bytes request;
    };
    // The address follows the command byte with its highest byte first: four bytes after 0x54, two
    // after 0x1D. Only the exact spelling 16bit selects the short form; 16BIT and a missing
    // property both give the long one.
    const Case cases[] = {
        {nullptr, {0x54, 0x00, 0x00, 0x10, 0x00}},
        {L"16bit", {0x1D, 0x10, 0x00}},
        {L"16BIT", {0x54, 0x00, 0x00, 0x10, 0x00}},
        {L"32bit", {0x54, 0x00, 0x00, 0x10, 0x00}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.workingMode ? c.workingMode : L"(none)"));
        // The features of earlier rows stay on the board, so each row gets its own uid.
        const std::wstring uid = L"run" + std::to_wstring(index++);
        const IKV_ElectronicComponentFeaturePtr runCode = board.add(L"RunCode", uid.c_str());
        // Set after the feature was added, so the command must read the mode later than that; the
        // run16 case below gives it with the add instead.
        if (c.workingMode)
            setProperty(runCode, L"WorkingMode", c.workingMode);
        ASSERT_EQ(run(runCode, {0x1000L}), S_OK);
        EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{c.request}));
        EXPECT_EQ(transactionName(m_transaction), L"Run");
    }
    const IKV_ElectronicComponentFeaturePtr runCode = board.add(L"RunCode", L"run16", {{L"WorkingMode", L"16bit"}});
    ASSERT_EQ(run(runCode, {0x12345678L}), S_OK);
    EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{{0x1D, 0x56, 0x78}})) << "the upper 16 bits dropped";
}

TEST_F(ControlCommands, SetBufferAndSetDelayWriteTheComponentsSettings)
{
    const IKV_ElectronicComponentFeaturePtr setBuffer = board.add(L"SetBuffer", L"buffer");
    const IKV_ElectronicComponentFeaturePtr setDelay = board.add(L"SetDelay", L"delay", {{L"Name", L"SetDelay"}});
    ASSERT_EQ(run(setBuffer, {0x20000L, 4096L}), S_OK);
    // The address is stored as decimal text: 0x20000 becomes 131072.
    EXPECT_EQ(board.componentProperty(L"ChipBufferAddress"), L"131072");
    EXPECT_EQ(board.componentProperty(L"ChipBufferSize"), L"4096");
    EXPECT_EQ(transactionName(m_transaction), L"SetBuffer");
    ASSERT_EQ(run(setBuffer, {4294967295.0, 1L}), S_OK);
    // The 32 bits are stored as a signed number, so FFFFFFFF reads back as -1.
    EXPECT_EQ(board.componentProperty(L"ChipBufferAddress"), L"-1");

    ASSERT_EQ(run(setDelay, {2000L}), S_OK);
    EXPECT_EQ(board.componentProperty(L"CommandTimeout"), L"2000");
    EXPECT_EQ(transactionName(m_transaction), L"SetDelay");
    // Put back to another value first, otherwise the 2000 left by the previous run would satisfy
    // the next check.
    board.setComponentProperty(L"CommandTimeout", L"1000");
    ASSERT_EQ(run(setDelay, {2000L, 9000L}), S_OK);
    // With two arguments the first one is stored; the 9000 leaves no trace here.
    EXPECT_EQ(board.componentProperty(L"CommandTimeout"), L"2000");
    EXPECT_TRUE(board.takeRequests().empty());
    EXPECT_EQ(resultText(setDelay, {}), L"SetDelay: Is deprecated. Currently it only applies for FlashErase command.\r\n");

    // The board commands read the new time-out.
    const IKV_ElectronicComponentFeaturePtr on = board.add(L"DebugOn", L"on");
    ASSERT_EQ(run(on, {}), S_OK);
    EXPECT_EQ(board.messenger->timeouts().back(), 2000);
}

// ---- SMT ----

class SmtCommands : public ControlCommands {
protected:
    // The base constructor has already set the creation strings. The incoming SMT feature is added
    // here so that it is present before a test adds a command that works through it. The check is
    // an EXPECT because gtest's ASSERT macros cannot be used in a constructor.
    SmtCommands()
    {
        board.add(L"SmtInUsingMessenger", L"smt-in", {{L"FeatureType", L"SMT"}, {L"ProtocolDirection", L"In"}});
        EXPECT_EQ(board.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    }
};

TEST_F(SmtCommands, SmtRunsOneTransactionOnThePort)
{
    // The responder sits at the 7-bit address 0x28, while the request and the reply carry it
    // shifted left by one, as 0x50.
    const auto ddc = std::make_shared<boardsim::DdcResponder>(0x28);
    board.displayBus.attach(0x28, ddc);
    ddc->queueMessage({0x01, 0x02});
    const IKV_ElectronicComponentFeaturePtr smt = board.add(L"SMT", L"smt");
    ASSERT_EQ(board.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    std::vector<_variant_t> results;
    ASSERT_EQ(run(smt, {8L, integerArray({0x35, 0x50})}, &results), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(smtPayloads(board.takeRequests()), (std::vector<Bytes>{{0x35, 0x50}}));
    ASSERT_EQ(results.size(), 1u);
    // After 00 05 comes the DDC frame: 50, then 82, which is the length 2 with its top bit set,
    // the two data bytes and the checksum. The checksum is taken from the responder's own frame.
    EXPECT_EQ(bytesOfValue(results[0]), (Bytes{0x00, 0x05, 0x50, 0x82, 0x01, 0x02, ddc->frame({0x01, 0x02}).back()}));
    EXPECT_EQ(board.smt.openTransactions(), 0u) << "closed after the exchange";

    // The port must be served: the transaction is closed also when it fails.
    board.smt.setPortEnabled(8, false);
    // Only failure is required, not a particular code; the point is the count of open transactions
    // in the next line.
    EXPECT_NE(run(smt, {8L, integerArray({0x35, 0x50})}), S_OK);
    EXPECT_EQ(board.smt.openTransactions(), 0u);
}

TEST_F(SmtCommands, PortEightReadsAndWritesTheBusesBehindTheChip)
{
    std::vector<uint8_t> registers(512);
    // The pattern makes a wrong offset visible. Register 255 holds F9 and register 0 holds 00, so
    // a second read that started again at 0 instead of going on would not match.
    for (size_t i = 0; i < registers.size(); ++i)
        registers[i] = static_cast<uint8_t>(i * 7);
    board.displayRegisters->set(0, registers);

    const IKV_ElectronicComponentFeaturePtr i2cRead = board.add(L"SmtI2CRead", L"i2c-read");
    ASSERT_EQ(board.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    std::vector<_variant_t> results;
    ASSERT_EQ(run(i2cRead, {0xA0L, 300L}, &results), S_OK) << narrow(boardtest::lastErrorText());
    // The count goes in one byte, so 300 is split into 255 (FF) and 45 (2D).
    EXPECT_EQ(smtPayloads(board.takeRequests()), (std::vector<Bytes>{{0x33, 0xA0, 0xFF}, {0x33, 0xA0, 0x2D}}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(bytesOfValue(results[0]), Bytes(registers.begin(), registers.begin() + 300));
    ASSERT_EQ(run(i2cRead, {0xA0L, 0L}, &results), S_OK);
    EXPECT_TRUE(board.takeRequests().empty());
    // A length of 0 succeeds without a request and still returns an array; a missing or different
    // type would give the EE EE marker instead of no bytes.
    EXPECT_TRUE(bytesOfValue(results[0]).empty());
    EXPECT_EQ(run(i2cRead, {0x1A0L, 1L}), kInvalidValue) << "an address beyond one byte";

    const IKV_ElectronicComponentFeaturePtr i2cWrite = board.add(L"SmtI2CWrite", L"i2c-write");
    ASSERT_EQ(run(i2cWrite, {0xA0L, integerArray({0x10, 0x20, 0x30})}), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(smtPayloads(board.takeRequests()), (std::vector<Bytes>{{0x32, 0xA0, 0x10, 0x20, 0x30}}));
    // The first data byte, 0x10, is the register to start at; 20 and 30 land in registers 0x10 and
    // 0x11.
    EXPECT_EQ(board.displayRegisters->get(0x10, 2), (std::vector<uint8_t>{0x20, 0x30}));
    // A plain number where the data array belongs is an invalid value, while an array without
    // elements, in the next line, is reported as an invalid argument.
    EXPECT_EQ(run(i2cWrite, {0xA0L, 0x10L}), kInvalidValue);
    EXPECT_EQ(run(i2cWrite, {0xA0L, integerArray({})}), E_INVALIDARG);

    board.display->queueMessage({0x02, 0x00, 0x10});
    const IKV_ElectronicComponentFeaturePtr ddcRead = board.add(L"SmtDDCRead", L"ddc-read", {{L"Name", L"DDC"}});
    ASSERT_EQ(run(ddcRead, {0x6EL}, &results), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(smtPayloads(board.takeRequests()), (std::vector<Bytes>{{0x35, 0x6E}}));
    const Bytes frame = board.display->frame({0x02, 0x00, 0x10});
    // The 00 05 in front is the same for this three-byte message as for the two-byte one in the
    // SMT test, so it is no count of the bytes that follow.
    Bytes whole{0x00, 0x05};
    whole.insert(whole.end(), frame.begin(), frame.end());
    EXPECT_EQ(bytesOfValue(results[0]), whole) << "the reply exactly as it came";
    EXPECT_EQ(run(ddcRead, {0x16EL}), kInvalidValue);
}

TEST_F(SmtCommands, PortEightSerialOneReadAndWrite)
{
    const IKV_ElectronicComponentFeaturePtr serialRead = board.add(L"SmtSerialOneRead", L"serial-read", {{L"Name", L"Serial"}});
    board.serialSide->queueIncoming({0x01, 0x02});
    std::vector<_variant_t> results;
    ASSERT_EQ(run(serialRead, {}, &results), S_OK) << narrow(boardtest::lastErrorText());
    // 0x64 is 100 units of 10 ms, the component's time-out of 1000 ms.
    EXPECT_EQ(smtPayloads(board.takeRequests()), (std::vector<Bytes>{{0x37, 0x64}}));
    // The two queued bytes come back with a 00 in front.
    EXPECT_EQ(bytesOfValue(results[0]), (Bytes{0x00, 0x01, 0x02}));
    EXPECT_EQ(resultText(serialRead, results), L"  Serial 00: 00 01 02 \r\n");
    // Without results the display text falls back to the plain success line, headed by the Name
    // property and not by the creation string.
    EXPECT_EQ(resultText(serialRead, {}), L"Serial: Command Successful.\r\n");
    // The result must be an array; the text in angle brackets is made by resultText() from the
    // failed call.
    EXPECT_EQ(resultText(serialRead, {5L}), L"<failed The parameter's variant type is incorrect>");
    // The wait goes in one byte of 10 ms units: longer waits get the longest it holds.
    board.setComponentProperty(L"CommandTimeout", L"5000");
    ASSERT_EQ(run(serialRead, {}), S_OK);
    // 5000 ms would be 500 units, so the byte is held at FF, which is 2550 ms.
    EXPECT_EQ(smtPayloads(board.takeRequests()), (std::vector<Bytes>{{0x37, 0xFF}}));
    EXPECT_EQ(board.serialSide->takeLog(), "read 64; read ff");

    const IKV_ElectronicComponentFeaturePtr serialWrite = board.add(L"SmtSerialOneWrite", L"serial-write");
    ASSERT_EQ(run(serialWrite, {integerArray({1, 2, 3})}, &results), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(smtPayloads(board.takeRequests()), (std::vector<Bytes>{{0x36, 0x01, 0x02, 0x03}}));
    // The vector still held the values of a read, so this also shows that the write returned none.
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(board.serialSide->takeLog(), "write 01 02 03");
    EXPECT_EQ(run(serialWrite, {7L}), kInvalidValue);
}

// ---- MailBoxTest ----

TEST_F(ControlCommands, MailBoxTestSendsTheBlockThroughItsDependency)
{
    // The block has no command byte of its own: the firmware goes by its first byte, which is the
    // low byte of the first word. The blocks that reach it in this test start with 01, so this
    // handler answers them.
    board.messenger->firmware.setHandler(0x01, [](const Bytes&) { return Bytes{0x0C, 0x01}; });
    const IKV_ElectronicComponentFeaturePtr mailBox = board.add(
        L"MailBoxTest", L"mailbox", {{L"Dependency", L"msgr"}, {L"SendTimeout", L"0x200"}, {L"ReceiveTimeout", L"abc"}});
    ASSERT_EQ(board.lastAdd, S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(property(mailBox, L"Connected"), L"true");

    std::vector<_variant_t> results;
    ASSERT_EQ(run(mailBox, {1L, 2L}, &results), S_OK) << narrow(boardtest::lastErrorText());
    // The block is always 17 words of four bytes, 68 in all, each word with its lowest byte first.
    // The arguments 1 and 2 fill bytes 0 and 4, and the words not given stay zero.
    Bytes block(68, 0);
    block[0] = 0x01;
    block[4] = 0x02;
    EXPECT_EQ(board.takeRequests(), (std::vector<Bytes>{block}));
    const std::vector<long> timeouts = board.messenger->timeouts();
    // The last two entries belong to this run: the send, then the receive.
    EXPECT_EQ(std::vector<long>(timeouts.end() - 2, timeouts.end()), (std::vector<long>{512, 1000}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(bytesOfValue(results[0]), (Bytes{0x0C, 0x01})) << "the reply as it came";
    EXPECT_EQ(transactionName(m_transaction), L"MailBoxTest");
    EXPECT_EQ(progressOf(m_transaction), 1.0);

    std::vector<_variant_t> twenty;
    for (long i = 1; i <= 20; ++i)
        twenty.emplace_back(i == 1 ? 0x04030201L : i);
    ASSERT_EQ(run(mailBox, twenty), S_OK);
    const std::vector<Bytes> sent = board.takeRequests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 68u);
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 8), (Bytes{0x01, 0x02, 0x03, 0x04, 0x02, 0x00, 0x00, 0x00}));
    // Words 18 to 20 are left out of the block without an error.
    EXPECT_EQ(Bytes(sent[0].end() - 4, sent[0].end()), (Bytes{17, 0x00, 0x00, 0x00})) << "the seventeenth word last";

    // A time-out is not repeated.
    board.messenger->inject(boardtest::Fault::timeOutReceive, 1);
    EXPECT_EQ(run(mailBox, {1L}), kTimeOut);
    // One request, where DebugOff made three attempts on a silent board.
    EXPECT_EQ(board.takeRequests().size(), 1u);

    IKV_ElectronicComponentFeaturePtr deviceIdHolder;
    boardtest::make<controltest::FirmwareDeviceId>(deviceIdHolder);
    board.add(deviceIdHolder, L"devid");
    // Points the existing command at a feature that is no messenger. The property is changed after
    // the command was added, and Execute must notice it.
    setProperty(mailBox, L"Dependency", L"devid");
    const Array arguments(variantArray({1L}));
    SAFEARRAY* out = nullptr;
    EXPECT_EQ(IKV_CommandPtr(mailBox)->Execute(board.transaction(), arguments.get(), &out), E_POINTER);
    setProperty(mailBox, L"Dependency", L"nowhere");
    // No feature has this uid; the test asks only that Execute does not succeed.
    EXPECT_NE(IKV_CommandPtr(mailBox)->Execute(board.transaction(), arguments.get(), &out), S_OK);
    EXPECT_EQ(IKV_ResourcePtr(mailBox)->JoinTransaction(nullptr), E_INVALIDARG);
}

} // namespace
