// The typed command features against the chip firmware behind the messenger stand-in: the
// frame of every operation (an own transaction joined, named and closed after success and
// failure; a caller's left open with the end name), the requests byte for byte, the reply
// faults with their texts, the connect rules, the device id text and the chip verification.
#include "TypedFixture.h"

#include "CKavrelExe7.h"
#include "DatabaseEntry.h"
#include "typed/TypedOperationFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

// Define ITypeLibPtr and ITypeInfoPtr, which release their interface even when a failed ASSERT
// leaves the test early.
_COM_SMARTPTR_TYPEDEF(ITypeLib, IID_ITypeLib);
_COM_SMARTPTR_TYPEDEF(ITypeInfo, IID_ITypeInfo);

namespace {

using boardtest::Bytes;
using boardtest::Fault;
using boardtest::lastErrorText;
using chaintest::property;
using typedtest::TypedBoard;

// These literals are above the signed 32-bit range and so unsigned; the cast makes them the
// negative HRESULT values that the calls return and FAILED recognises.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x800455F5);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);
constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kDependentNotFound = static_cast<HRESULT>(0x80045F30);

std::string narrow(const std::wstring& text)
{
    // Cuts each wide character down to one char, which keeps ASCII text intact. Used for failure
    // output and trace labels, not for comparisons.
    return std::string(text.begin(), text.end());
}

// Packs the numbers as VT_I4 variants. The caller owns the array, so the tests wrap the result in
// boardtest::Array.
SAFEARRAY* parameters(std::initializer_list<long> values)
{
    std::vector<_variant_t> list;
    for (long value : values)
        list.emplace_back(value);
    return boardtest::variantArray(list);
}

class TypedFeatures : public ::testing::Test {
protected:
    // The lifespan of the last transaction the project made.
    std::atomic<long>& lastLifespan()
    {
        // The downcast relies on the fixture's project being a CommandsProject. The value is
        // returned by reference so that a test can also overwrite it before a call.
        return static_cast<commandstest::CommandsProject*>(static_cast<IKV_Project*>(chip.project))->lastLifespan;
    }

    // Googletest builds a new fixture for each test, so features, recorded requests and injected
    // faults do not carry over from one test to the next.
    TypedBoard chip;
};

TEST_F(TypedFeatures, AppsTestSendsEachParameterThenTheTestInAnOwnClosedTransaction)
{
    const IKV_AppsTestPtr appsTest = chip.add(L"AppsTestCommand", L"apps");
    const boardtest::Array values(parameters({7, 0x1234}));
    ASSERT_EQ(appsTest->RunAppsTest(nullptr, 5, values.get()), S_OK) << narrow(lastErrorText());
    // A parameter request is 0x11, the parameter's number counted from 1, and the value in four
    // bytes, high byte first: 0x1234 as the second one becomes 0x11, 2, 0, 0, 0x12, 0x34. The test
    // request follows the parameters.
    EXPECT_EQ(chip.takeRequests(), (std::vector<Bytes>{{0x11, 1, 0, 0, 0, 7}, {0x11, 2, 0, 0, 0x12, 0x34}, {0x12, 5}}));
    EXPECT_EQ(chip.openTransactions(), 0);
    // The lifespan used when the feature sets no "MaxTransactionTimeout" of its own.
    EXPECT_EQ(lastLifespan(), 65535);

    // Test numbers: 255 is the last, 256 is refused before anything happens; no parameters.
    EXPECT_EQ(appsTest->RunAppsTest(nullptr, 255, nullptr), S_OK);
    EXPECT_EQ(chip.takeRequests(), (std::vector<Bytes>{{0x12, 0xFF}}));
    // Passes real parameters with the bad number: had they been sent before the number was
    // checked, 0x11 requests would show up below.
    EXPECT_EQ(appsTest->RunAppsTest(nullptr, 256, values.get()), E_INVALIDARG);
    EXPECT_EQ(lastErrorText(), L"Invalid parameter.");
    EXPECT_TRUE(chip.takeRequests().empty());

    // The second parameter unacknowledged: the test is not started, the first stays sent.
    const boardtest::Array refusedSecond(parameters({1, 2}));
    // Byte 1 of the message is the parameter number, so the first parameter is acknowledged and
    // the second refused. The handler stays installed, which is why this case comes last.
    chip.board.messenger->firmware.setHandler(0x11, [](const Bytes& message) {
        return message[1] == 2 ? Bytes{boardsim::ChipFirmware::kNak} : Bytes{boardsim::ChipFirmware::kWriteDone};
    });
    EXPECT_EQ(appsTest->RunAppsTest(nullptr, 3, refusedSecond.get()), kNoAck);
    EXPECT_EQ(lastErrorText(), L"ACK not received from the board");
    // No 0x12 request follows the refused parameter, and the failed call still closes its own
    // transaction.
    EXPECT_EQ(chip.takeRequests(), (std::vector<Bytes>{{0x11, 1, 0, 0, 0, 1}, {0x11, 2, 0, 0, 0, 2}}));
    EXPECT_EQ(chip.openTransactions(), 0);
}

// Each operation's requests and texts, under a caller's transaction that stays open.
TEST_F(TypedFeatures, EveryOperationSendsItsRequestAndNamesTheCallersTransaction)
{
    const IKV_DebugPtr debug = chip.add(L"DebugCommand", L"debug");
    const IKV_ResetPtr reset = chip.add(L"ResetCommand", L"reset");
    const IKV_RunCodePtr run16 = chip.add(L"RunCode16Command", L"run16");
    const IKV_RunCodePtr run32 = chip.add(L"RunCode32Command", L"run32");
    const IKV_AppsTestPtr appsTest = chip.add(L"AppsTestCommand", L"apps");
    // One operation with what it must send and the name it must leave on the transaction.
    // `feature` is a plain pointer; the smart pointers above keep the object alive while the rows
    // are used.
    struct Row {
        const char* what;
        IUnknown* feature;
        std::function<HRESULT(IKV_Transaction*)> call;
        std::vector<Bytes> requests;
        const wchar_t* endName;
    };
    // The variants hold 32-bit integers, yet each request carries the width of its operation: one
    // byte for Reset, two for RunCode16 and four for RunCode32, high byte first. So 0xBEEF is sent
    // as 0xBE, 0xEF.
    const Row rows[] = {
        {"DebugOn", debug, [&](IKV_Transaction* t) { return debug->DebugOn(t); }, {{0x09}}, L"DebugOn ended"},
        {"DebugOff", debug, [&](IKV_Transaction* t) { return debug->DebugOff(t); }, {{0x0A}}, L"DebugOff ended"},
        {"Reset", reset, [&](IKV_Transaction* t) { return reset->Reset(t, _variant_t(0x42L)); }, {{0x20, 0x42}},
         L"Reset ended"},
        {"RunCode16", run16, [&](IKV_Transaction* t) { return run16->RunCode(t, _variant_t(0xBEEFL)); },
         {{0x1D, 0xBE, 0xEF}}, L"Run code 16 ended"},
        {"RunCode32", run32, [&](IKV_Transaction* t) { return run32->RunCode(t, _variant_t(0x12345678L)); },
         {{0x54, 0x12, 0x34, 0x56, 0x78}}, L"Run code 32 ended"},
        {"AppsTest", appsTest, [&](IKV_Transaction* t) { return appsTest->RunAppsTest(t, 9, nullptr); }, {{0x12, 9}},
         L"AppsTest ended"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Made anew for each row, because the previous row's transaction has been closed.
        const auto transaction = chip.transaction();
        // A caller's transaction is joined by the caller before the operation runs; with a null
        // transaction, further down, the operation does this itself.
        ASSERT_EQ(IKV_ResourcePtr(row.feature)->JoinTransaction(transaction), S_OK) << narrow(lastErrorText());
        ASSERT_EQ(row.call(transaction), S_OK) << narrow(lastErrorText());
        // Taking the requests also clears the record, so the second run below is compared with its
        // own requests alone.
        EXPECT_EQ(chip.takeRequests(), row.requests);
        EXPECT_EQ(TypedBoard::nameOf(transaction), row.endName);
        EXPECT_EQ(TypedBoard::progressOf(transaction), 1.0);
        long status = 0;
        transaction->get_Status(&status);
        EXPECT_EQ(status, 1); // still open
        EXPECT_EQ(chip.openTransactions(), 1);
        // Closed before the second run, so that the count of 0 open transactions afterwards speaks
        // for the operation's own one.
        transaction->Close();

        // With none, an own one is made and closed.
        ASSERT_EQ(row.call(nullptr), S_OK) << narrow(lastErrorText());
        EXPECT_EQ(chip.takeRequests(), row.requests);
        EXPECT_EQ(chip.openTransactions(), 0);
    }
}

// Runs one operation against four kinds of bad exchange, then two operations with arguments too
// large for their request, and checks that nothing is left open.
TEST_F(TypedFeatures, ReplyFaultsAndConversionsFailWithTheirTextsAndCloseTheOwnTransaction)
{
    const IKV_DebugPtr debug = chip.add(L"DebugCommand", L"debug");
    struct Row {
        Fault fault;
        HRESULT code;
        const wchar_t* text;
    };
    const Row rows[] = {
        {Fault::nak, kNoAck, L"ACK not received from the board"},
        {Fault::wrongLength, kUnexpectedReply, L"Unexpected command reply"},
        {Fault::timeOutReceive, kTimeOut, nullptr},
        {Fault::timeOutSend, kTimeOut, nullptr},
    };
    for (const Row& row : rows) {
        // Injected again for each row, just before the call that is to meet it.
        chip.board.messenger->inject(row.fault);
        EXPECT_EQ(debug->DebugOn(nullptr), row.code);
        if (row.text) { // the stand-in's time-outs carry no error information
            EXPECT_EQ(lastErrorText(), row.text);
        }
        EXPECT_EQ(chip.openTransactions(), 0);
    }
    // Drops the requests recorded during the faulty exchanges; otherwise the check for an empty
    // record below would fail.
    chip.takeRequests();

    // Arguments that do not convert: nothing is sent and no transaction is made.
    const IKV_RunCodePtr run16 = chip.add(L"RunCode16Command", L"run16");
    const IKV_ResetPtr reset = chip.add(L"ResetCommand", L"reset");
    // Zero serves as a marker: making a transaction would overwrite it with that transaction's
    // lifespan, so a zero afterwards shows that none was made.
    lastLifespan() = 0;
    // The limits are those of the request's fields: 70000 is above the 16-bit maximum of 65535,
    // and 256 is one above the byte maximum of 255.
    EXPECT_EQ(run16->RunCode(nullptr, _variant_t(70000L)), DISP_E_OVERFLOW);
    EXPECT_EQ(reset->Reset(nullptr, _variant_t(256L)), DISP_E_OVERFLOW);
    EXPECT_EQ(lastLifespan(), 0);
    EXPECT_TRUE(chip.takeRequests().empty());
}

TEST_F(TypedFeatures, ResetDefaultWritesTheRegisterThenRestartsWithoutAnAnswer)
{
    const IKV_ResetPtr reset = chip.add(L"ResetCommand", L"reset");
    // The messenger's list of time limits keeps growing, so the calls of this reset are counted as
    // a difference.
    const size_t timeoutsBefore = chip.board.messenger->timeouts().size();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(reset->ResetDefault(nullptr), S_OK) << narrow(lastErrorText());
    // Checks that the reset really waits. There is no upper bound, so a slow machine does not fail
    // the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
    EXPECT_EQ(chip.takeRequests(), (std::vector<Bytes>{{0x07, 0x00, 0x05, 0x00, 0x59}, {0x07, 0x22, 0x03}}));
    // Send, receive, send: the restart's message gets no receive.
    EXPECT_EQ(chip.board.messenger->timeouts().size() - timeoutsBefore, 3u);
    EXPECT_EQ(chip.openTransactions(), 0);

    // All elements of the default reset's requests are 32-bit integers; the others carry bytes.
    const CKavrel::TypedReply longs = CKavrel::typedRequest({0x07, 0x22, 0x03}, true);
    // 0x142 does not fit a byte. Without the flag, elements after the first are cut to VT_UI1,
    // leaving 0x42, while the request code stays VT_I4.
    const CKavrel::TypedReply bytes = CKavrel::typedRequest({0x20, 0x142});
    const auto longValues = boardtest::valuesOf(longs.get());
    const auto byteValues = boardtest::valuesOf(bytes.get());
    EXPECT_EQ(V_VT(&longValues[2]), VT_I4);
    EXPECT_EQ(V_VT(&byteValues[0]), VT_I4);
    EXPECT_EQ(V_VT(&byteValues[1]), VT_UI1);
    EXPECT_EQ(V_UI1(&byteValues[1]), 0x42);
}

// Connecting is tried with each precondition missing in turn, first the connector and then the
// messenger, before the time limits are read from the properties.
TEST_F(TypedFeatures, ConnectNeedsTheConnectorAndTheMessengerAndLoadsTheTimeLimits)
{
    HRESULT hr = S_OK;
    // The false leaves the feature added but not connected, which makes it a connector that is
    // known yet not ready.
    const IKV_ElectronicComponentFeaturePtr idle = chip.add(L"DebugCommand", L"idle", {}, false);
    chip.add(L"ResetCommand", L"gate", {{L"PhysicalConnector", L"idle"}}, true, &hr);
    EXPECT_EQ(hr, kNotConnected);
    EXPECT_EQ(lastErrorText(), L"The feature is not connected");

    const IKV_ElectronicComponentFeaturePtr gated = chip.add(L"ResetCommand", L"gated", {{L"PhysicalConnector", L"idle"}}, false);
    EXPECT_EQ(gated->Connect(), kNotConnected);
    EXPECT_EQ(property(gated, L"Connected"), L"false");
    // The same `gated` object is used before and after, so the connector's state is the one thing
    // that changed. Connecting once more while connected also succeeds.
    ASSERT_EQ(idle->Connect(), S_OK);
    ASSERT_EQ(gated->Connect(), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(property(gated, L"Connected"), L"true");
    EXPECT_EQ(gated->Connect(), S_OK);

    // An unknown connector uid fails with the component's error.
    chip.add(L"ResetCommand", L"lost", {{L"PhysicalConnector", L"nowhere"}}, true, &hr);
    EXPECT_TRUE(FAILED(hr));

    // Without a connected user messenger: not connected; an operation then fails with
    // E_POINTER at the join of its own transaction, which is closed all the same.
    chip.board.messenger->Disconnect();
    const IKV_ElectronicComponentFeaturePtr alone = chip.add(L"DebugCommand", L"alone", {}, false);
    EXPECT_EQ(alone->Connect(), kNotConnected);
    EXPECT_EQ(IKV_DebugPtr(alone)->DebugOn(nullptr), E_POINTER);
    EXPECT_EQ(chip.openTransactions(), 0);
    // The features below need the messenger again to connect.
    chip.board.messenger->Connect();

    // The time limits: the feature's own text, hexadecimal or decimal.
    const IKV_DebugPtr timed = chip.add(L"DebugCommand", L"timed",
                                        {{L"CommandTimeout", L"0x200"}, {L"MaxTransactionTimeout", L"3000"}});
    ASSERT_EQ(timed->DebugOn(nullptr), S_OK) << narrow(lastErrorText());
    // The last recorded limit belongs to the call just made: 0x200 is 512.
    EXPECT_EQ(chip.board.messenger->timeouts().back(), 512);
    EXPECT_EQ(lastLifespan(), 3000);
    HRESULT loaded = S_OK;
    // Added without connecting, so the failure comes from loading the property text, which is not
    // a number.
    chip.add(L"DebugCommand", L"broken", {{L"CommandTimeout", L"soon"}}, false, &loaded);
    EXPECT_TRUE(FAILED(loaded));
}

TEST_F(TypedFeatures, DeviceIdIsTheReplyAfterItsEcho)
{
    const IKV_DeviceIDPtr deviceId = chip.add(L"DeviceIDCommand", L"id");
    // Returns the call's result and leaves the id in `text`. A failed read that yields no string
    // sets `text` to empty, so an earlier id cannot linger.
    const auto read = [&](IKV_Transaction* transaction, long address, std::wstring& text) {
        BSTR id = nullptr;
        const HRESULT hr = deviceId->ReadDeviceId(transaction, address, &id);
        const _bstr_t held(id, false);
        // A null BSTR has length 0 but converts to a null pointer, from which a std::wstring must
        // not be built.
        text = held.length() ? static_cast<const wchar_t*>(held) : L"";
        return hr;
    };
    std::wstring text;
    chip.board.messenger->firmware.setId("AB");
    ASSERT_EQ(read(nullptr, 0, text), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(text, L"AB");
    // 255 is the highest address that fits the request's single address byte.
    EXPECT_EQ(read(nullptr, 255, text), S_OK);
    EXPECT_EQ(chip.takeRequests(), (std::vector<Bytes>{{0x30, 0}, {0x30, 0xFF}}));
    // With an empty id the reply consists of the echo alone, which is a success with an empty text
    // and not a malformed reply.
    chip.board.messenger->firmware.setId("");
    EXPECT_EQ(read(nullptr, 0, text), S_OK);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(chip.openTransactions(), 0);

    // Address 256: refused after the start name, before any request.
    const auto transaction = chip.transaction();
    ASSERT_EQ(IKV_ResourcePtr(deviceId)->JoinTransaction(transaction), S_OK);
    // Discards the request of the empty-id read, so the emptiness check below covers just the
    // refused address.
    chip.takeRequests();
    EXPECT_EQ(read(transaction, 256, text), E_INVALIDARG);
    EXPECT_EQ(TypedBoard::nameOf(transaction), L"DeviceID started");
    EXPECT_TRUE(chip.takeRequests().empty());
    // The refusal left the caller's transaction open and usable: a valid address then succeeds on
    // it.
    EXPECT_EQ(read(transaction, 1, text), S_OK);
    EXPECT_EQ(TypedBoard::nameOf(transaction), L"DeviceID ended");
    transaction->Close();

    // Another echo, no reply at all, a character above 0x7F.
    chip.board.messenger->firmware.setId("X");
    chip.board.messenger->inject(Fault::wrongFirst);
    EXPECT_EQ(read(nullptr, 0, text), kUnexpectedReply);
    EXPECT_EQ(lastErrorText(), L"Unexpected command reply");
    // 0x80 is the first value outside ASCII, so it marks the exact edge at which the conversion
    // fails.
    chip.board.messenger->firmware.setId("\x80");
    EXPECT_EQ(read(nullptr, 0, text), DISP_E_OVERFLOW);
    EXPECT_EQ(chip.openTransactions(), 0);

    // Left to the end because nothing in this test connects the messenger again.
    chip.board.messenger->Disconnect();
    HRESULT hr = S_OK;
    chip.add(L"DeviceIDCommand", L"id2", {}, true, &hr);
    EXPECT_EQ(hr, kNotConnected);
    EXPECT_EQ(lastErrorText(), L"The feature is not connected");
}

// Follows one verification feature through a match, a mismatch, a failed read and bad arguments.
// The order matters, since the message of one call has to be replaced or emptied by the next.
TEST_F(TypedFeatures, VerifyChipComparesTheDetectedIdWithTheExpectedName)
{
    HRESULT hr = S_OK;
    chip.add(L"VerifyChip", L"early", {}, true, &hr);
    EXPECT_EQ(hr, kNotConnected); // no device id feature yet

    // The verification reads the chip through this feature, so it must be in place before `verify`
    // is added; the attempt above failed without it.
    chip.add(L"DeviceIDCommand", L"id", {{L"FeatureType", L"DeviceId"}});
    const IKV_VerifyChipPtr verify = chip.add(L"VerifyChip", L"verify");
    ASSERT_TRUE(verify != nullptr);
    const auto lastMessage = [&] {
        BSTR message = nullptr;
        verify->get_LastMessage(&message);
        const _bstr_t held(message, false);
        return std::wstring(held.length() ? static_cast<const wchar_t*>(held) : L"");
    };
    chip.board.messenger->firmware.setId("KV-7");
    streamtest::DatabaseObject expected(L"chip");
    expected.property(L"Name", L"KV-7");
    // Starts as false, so the true expected below must have been written by the call.
    VARIANT_BOOL match = VARIANT_FALSE;
    ASSERT_EQ(verify->Verify(nullptr, expected.object(), &match), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(match, VARIANT_TRUE);
    EXPECT_EQ(lastMessage(), L"");
    EXPECT_EQ(chip.openTransactions(), 0);

    streamtest::DatabaseObject other(L"other");
    // Differs from the detected "KV-7" in case alone, which shows that the comparison is
    // case-sensitive. A mismatch is still a successful call: S_OK, with the answer in `match`.
    other.property(L"Name", L"kv-7");
    ASSERT_EQ(verify->Verify(nullptr, other.object(), &match), S_OK);
    EXPECT_EQ(match, VARIANT_FALSE);
    EXPECT_EQ(lastMessage(), L"Expecting chip 'kv-7' but detected 'KV-7'.");

    // A failed read after a mismatch: the message is emptied.
    chip.board.messenger->inject(Fault::timeOutReceive);
    // Uses the mismatching object again: its message is still stored from the call before, so an
    // empty text afterwards proves that it was cleared.
    EXPECT_EQ(verify->Verify(nullptr, other.object(), &match), kTimeOut);
    EXPECT_EQ(lastMessage(), L"");
    EXPECT_EQ(chip.openTransactions(), 0);

    // Under a caller's transaction, joined through the device id feature.
    const auto transaction = chip.transaction();
    ASSERT_EQ(IKV_ResourcePtr(verify)->JoinTransaction(transaction), S_OK) << narrow(lastErrorText());
    ASSERT_EQ(verify->Verify(transaction, expected.object(), &match), S_OK) << narrow(lastErrorText());
    EXPECT_EQ(TypedBoard::nameOf(transaction), L"Verification ended");
    EXPECT_EQ(chip.openTransactions(), 1);
    transaction->Close();

    // The expected object and the result pointer are both required, whereas a null transaction is
    // allowed and means an own one. Joining, by contrast, needs a real transaction.
    EXPECT_EQ(verify->Verify(nullptr, nullptr, &match), E_INVALIDARG);
    EXPECT_EQ(verify->Verify(nullptr, expected.object(), nullptr), E_INVALIDARG);
    EXPECT_EQ(IKV_ResourcePtr(verify)->JoinTransaction(nullptr), E_INVALIDARG);
}

// The typed features' classes in the server's type library.
TEST(TypedFeatureClasses, CarryTheirClassIds)
{
    // Pins the class ids as text. COM clients find a class by this value, so changing one would
    // cut off those already built against it.
    const std::pair<const CLSID*, const wchar_t*> classes[] = {
        {&CLSID_AppsTestCommand, L"{05EE5FBB-EC95-40CD-85DE-0533D6C35162}"},
        {&CLSID_DebugCommand, L"{7E38212A-A707-497D-AF46-E9EF778DA0F3}"},
        {&CLSID_ResetCommand, L"{B8B5D709-B545-43B1-A352-51B952BCEF4B}"},
        {&CLSID_RunCode16Command, L"{23CCDF03-39A4-4127-B626-8E6B391B0EF2}"},
        {&CLSID_RunCode32Command, L"{45F397BE-F7CC-4367-8653-E0187F78115B}"},
        {&CLSID_DeviceID, L"{DB62A373-C39C-4AC3-8AD5-9546186AA51E}"},
        {&CLSID_VerifyChip, L"{B45B5E2E-407B-4306-BA71-3614659173B3}"},
        {&CLSID_FlashCommand, L"{3FB991D6-CC8F-4463-BAD9-DEBA5052E5B5}"},
        {&CLSID_FlashAuxCommand, L"{536F6690-FAA3-4807-A29F-D839EABA1A9D}"},
        {&CLSID_VersionReadAux, L"{960A92A0-4E78-416D-AADF-7A10E64D877B}"},
    };
    for (const auto& [classId, text] : classes) {
        // A formatted GUID takes 38 characters with its braces, plus the terminator: 39, so 40 are
        // enough. StringFromGUID2 writes upper-case digits, and the table must match that.
        wchar_t formatted[40] = {};
        StringFromGUID2(*classId, formatted, 40);
        EXPECT_EQ(std::wstring(formatted), text);
    }
}

// What a client reading the registered type library finds of the flash and version classes: a
// coclass by the class's name, its default interface, and no class object to create it by.
TEST(TypedFeatureClasses, AreInTheRegisteredTypeLibrary)
{
    struct Expected {
        const CLSID* classId;
        const wchar_t* name;
        const IID* defaultInterface;
    };
    const Expected classes[] = {
        {&CLSID_FlashCommand, L"FlashCommand", &IID_IKV_Flash},
        {&CLSID_FlashAuxCommand, L"FlashAuxCommand", &IID_IKV_Flash},
        {&CLSID_VersionReadAux, L"VersionReadAux", &IID_IKV_Command},
    };
    ITypeLibPtr library;
    // Loads version 1.0 through the registry, so the type library has to be registered on the
    // machine that runs the test.
    ASSERT_EQ(LoadRegTypeLib(LIBID_CKavrelExe7, 1, 0, LOCALE_NEUTRAL, &library), S_OK);
    for (const Expected& expected : classes) {
        SCOPED_TRACE(narrow(expected.name));
        ITypeInfoPtr info;
        ASSERT_EQ(library->GetTypeInfoOfGuid(*expected.classId, &info), S_OK);
        BSTR name = nullptr;
        ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(std::wstring(_bstr_t(name, false)), expected.name);

        TYPEATTR* attributes = nullptr;
        // The attributes belong to the type info and must go back through ReleaseTypeAttr; they
        // may not be read after that.
        ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
        // A coclass without this flag is one that clients are told they cannot create; the
        // CoCreateInstance call below checks that this holds in practice.
        EXPECT_EQ(attributes->wTypeFlags & TYPEFLAG_FCANCREATE, 0);
        EXPECT_EQ(attributes->cImplTypes, 5);
        // Copied out because the loop still needs the count after the attributes are released.
        const WORD interfaces = attributes->cImplTypes;
        info->ReleaseTypeAttr(attributes);

        // Stays GUID_NULL when no interface is marked as default, and the comparison after the
        // loop then fails.
        IID defaultInterface = GUID_NULL;
        for (UINT index = 0; index < interfaces; ++index) {
            INT flags = 0;
            HREFTYPE reference = 0;
            ITypeInfoPtr implemented;
            ASSERT_EQ(info->GetImplTypeFlags(index, &flags), S_OK);
            if (!(flags & IMPLTYPEFLAG_FDEFAULT))
                continue;
            // A coclass lists its interfaces by handle, and a handle has meaning only to the type
            // info that gave it, so `info` has to resolve it to the interface's own description.
            ASSERT_EQ(info->GetRefTypeOfImplType(index, &reference), S_OK);
            ASSERT_EQ(info->GetRefTypeInfo(reference, &implemented), S_OK);
            TYPEATTR* implementedAttributes = nullptr;
            ASSERT_EQ(implemented->GetTypeAttr(&implementedAttributes), S_OK);
            // The GUID is copied by value before its attributes are released.
            defaultInterface = implementedAttributes->guid;
            implemented->ReleaseTypeAttr(implementedAttributes);
        }
        EXPECT_TRUE(IsEqualIID(defaultInterface, *expected.defaultInterface));

        IUnknown* created = nullptr;
        // The class is described in the library but not registered for creation, so COM reports it
        // as not registered in any of the contexts.
        EXPECT_EQ(CoCreateInstance(*expected.classId, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   reinterpret_cast<void**>(&created)),
                  REGDB_E_CLASSNOTREG);
    }
}

} // namespace
