// The command base (argument and result checks, attempts on a time-out, failures as COM
// errors) and the generic command feature (Connect, settings, the board exchange, the join),
// in process against the simulator's chip firmware behind a messenger stand-in.
#include "CommandErrors.h"
#include "TestCommands.h"

#include <gtest/gtest.h>

namespace {

using boardtest::Array;
using boardtest::Bytes;
using boardtest::Fault;
using boardtest::variantArray;
using CKavrel::ValueDescriptionFields;

// These literals have the top bit set, so they start out unsigned. The cast turns them into the
// signed HRESULT that the calls return and the expectations compare.
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80045631);
constexpr HRESULT kInvalidCount = static_cast<HRESULT>(0x80045632);
constexpr HRESULT kNoMessenger = static_cast<HRESULT>(0x80045F30);
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x800455F5);

// Copies each wide character into one char, which keeps plain ASCII and mangles the rest. That is
// enough because the result goes only into failure messages.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Holds one command under two pointers: command is the COM reference that keeps it alive and runs
// it, object is a plain pointer for setting descriptions and work and for reading the run count.
// The plain pointer holds no reference, so use it only while command is held.
struct Scripted {
    Scripted()
    {
        object = boardtest::make<boardtest::ScriptedCommand>(command);
        // The default work hands back an empty array, which suits a command without result
        // descriptions, so tests of the argument check need no work of their own.
        object->work = [](IKV_Transaction*, SAFEARRAY*, SAFEARRAY** results) { *results = variantArray({}); };
    }
    // Runs the command without a transaction. A caller that passes results owns the array it gets;
    // otherwise the array lands in a local pointer and is destroyed here.
    HRESULT execute(const std::vector<_variant_t>& values, SAFEARRAY** results = nullptr)
    {
        const Array arguments(variantArray(values));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = command->Execute(nullptr, arguments.get(), results ? results : &out);
        if (!results && out)
            SafeArrayDestroy(out);
        return hr;
    }
    IKV_CommandPtr command;
    ATL::CComObject<boardtest::ScriptedCommand>* object = nullptr;
};

// Argument checks must finish before the work starts. Each case therefore compares the HRESULT,
// the error text and whether the work ran at all.
TEST(CommandExecution, ArgumentsAreCheckedByCountAndByValue)
{
    // Fields left out of these initializers keep their defaults. The lower bound stays at 0, so
    // this description accepts 0 to 255.
    const ValueDescriptionFields integer{.name = L"A", .type = 1, .maxValue = 255};
    const ValueDescriptionFields optionalInteger{.name = L"[B]", .type = 1, .maxValue = 255, .isOptional = true};
    const ValueDescriptionFields repeated{.name = L"B", .type = 1, .maxValue = 255, .isRepeatable = true};
    const ValueDescriptionFields optionalRepeated{.name = L"[B]", .type = 1, .maxValue = 255, .isOptional = true,
                                                  .isRepeatable = true};
    const ValueDescriptionFields text{.type = 3};
    const ValueDescriptionFields object{.type = 5};
    const ValueDescriptionFields anything{.type = 6};
    const ValueDescriptionFields integers{.type = 1, .maxValue = 255, .isArray = true};
    // Bounds left at their default are real bounds, not a sign for "unbounded": the range is 0 to
    // 0, so 0 passes and 1 is refused.
    const ValueDescriptionFields zeroOnly{.type = 1};
    const ValueDescriptionFields real{.type = 2, .minValue = -1.5, .maxValue = 1.5};
    const _variant_t one(1L);
    // The inner array is wrapped into a single variant, so it counts as one argument against one
    // description, and the bounds apply to its elements.
    const _variant_t byteArray = boardtest::arrayValue(variantArray({_variant_t(1L), _variant_t(255L)}));
    // The first element is in range and the second is not, so the refusal proves that the check
    // goes on past the first element.
    const _variant_t tooBig = boardtest::arrayValue(variantArray({_variant_t(1L), _variant_t(256L)}));

    struct Case {
        const char* what;
        std::vector<ValueDescriptionFields> descriptions;
        std::vector<_variant_t> values;
        HRESULT expected;
    };
    // The accepted count follows from the flags: {integer, optionalInteger} takes one or two
    // values, {integer, repeated} takes two or more, and with optionalRepeated one is enough. Five
    // values against {integer, repeated} give the first to A and the other four to B, so a 256 in
    // fifth place breaks B's maximum of 255.
    const Case cases[] = {
        {"no descriptions, no values", {}, {}, S_OK},
        {"no descriptions, one value", {}, {one}, kInvalidCount},
        {"B optional: one value", {integer, optionalInteger}, {one}, S_OK},
        {"B optional: two values", {integer, optionalInteger}, {one, one}, S_OK},
        {"B optional: none", {integer, optionalInteger}, {}, kInvalidCount},
        {"B optional: three", {integer, optionalInteger}, {one, one, one}, kInvalidCount},
        {"B repeatable: one value", {integer, repeated}, {one}, kInvalidCount},
        {"B repeatable and optional: one value", {integer, optionalRepeated}, {one}, S_OK},
        {"B repeatable: five values", {integer, repeated}, {one, one, one, one, one}, S_OK},
        {"B repeatable: the fifth checked against B", {integer, repeated}, {one, one, one, one, _variant_t(256L)}, kInvalidValue},
        {"256 above MaxValue 255", {integer}, {_variant_t(256L)}, kInvalidValue},
        {"text for an integer", {integer}, {_variant_t(L"seven")}, kInvalidValue},
        {"number text for an integer", {integer}, {_variant_t(L"7")}, S_OK},
        {"bounds left at 0.0 take 0", {zeroOnly}, {_variant_t(0L)}, S_OK},
        {"bounds left at 0.0 refuse 1", {zeroOnly}, {one}, kInvalidValue},
        {"real within its bounds", {real}, {_variant_t(-1.25)}, S_OK},
        {"real beyond its bounds", {real}, {_variant_t(1.75)}, kInvalidValue},
        {"text for a text", {text}, {_variant_t(L"x")}, S_OK},
        {"number for a text", {text}, {one}, kInvalidValue},
        {"object for an object", {object}, {_variant_t(static_cast<IDispatch*>(nullptr))}, S_OK},
        {"empty for an object", {object}, {_variant_t()}, kInvalidValue},
        // Any value means a type with bit 0x04 or 0x08: a text or a real, not a 32-bit integer.
        {"text for any value", {anything}, {_variant_t(L"x")}, S_OK},
        {"real for any value", {anything}, {_variant_t(1.5)}, S_OK},
        {"integer for any value", {anything}, {one}, kInvalidValue},
        {"empty for any value", {anything}, {_variant_t()}, kInvalidValue},
        {"array of bytes", {integers}, {byteArray}, S_OK},
        {"array with 256", {integers}, {tooBig}, kInvalidValue},
        {"number for an array", {integers}, {one}, kInvalidValue},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A new command for each case starts the run count at zero, which the comparison of runs
        // below depends on.
        Scripted command;
        // The descriptions are handed over as braced lists, so the sizes are spelled out here. The
        // default branch passes exactly two; a case with three descriptions needs a branch of its
        // own.
        switch (entry.descriptions.size()) {
        case 0: command.object->describe({}, {}); break;
        case 1: command.object->describe({entry.descriptions[0]}, {}); break;
        default: command.object->describe({entry.descriptions[0], entry.descriptions[1]}, {}); break;
        }
        const HRESULT hr = command.execute(entry.values);
        EXPECT_EQ(hr, entry.expected) << narrow(boardtest::lastErrorText());
        // A refused argument list must not reach the work, so a failing case expects zero runs and
        // a passing one exactly one.
        EXPECT_EQ(command.object->runs, entry.expected == S_OK ? 1 : 0);
        if (entry.expected == kInvalidValue)
            EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter value");
        if (entry.expected == kInvalidCount)
            EXPECT_EQ(boardtest::lastErrorText(), L"Invalid number of parameters");
    }
}

// Type 4 wants a database object, and being some COM object is not enough: a register passes,
// while the command itself, also handed over as an IDispatch, is refused as an invalid value.
TEST(CommandExecution, DatabaseObjectsAreTakenFromObjectValues)
{
    Scripted command;
    command.object->describe({{.type = 4}}, {});
    const IKV_DatabaseObjectPtr chipRegister = boardtest::databaseRegister(L"R", L"0x10", L"8");
    ASSERT_TRUE(chipRegister != nullptr);
    EXPECT_EQ(command.execute({_variant_t(static_cast<IDispatch*>(chipRegister))}), S_OK);
    EXPECT_EQ(command.execute({_variant_t(static_cast<IDispatch*>(command.command))}), kInvalidValue);
    // A text is converted to an object, which fails with the conversion's own error.
    EXPECT_EQ(command.execute({_variant_t(L"R")}), DISP_E_TYPEMISMATCH);
}

// Results are checked after the work has run, so a bad result fails the call although the work is
// already done: runs is 1 and the HRESULT is still kInvalidValue.
TEST(CommandExecution, ResultsAreCheckedAfterTheWork)
{
    Scripted command;
    command.object->describe({}, {{.type = 1, .maxValue = 10}});
    command.object->work = [](IKV_Transaction*, SAFEARRAY*, SAFEARRAY** results) {
        *results = variantArray({_variant_t(11L)});
    };
    SAFEARRAY* results = nullptr;
    // The work returns 11 against a maximum of 10. The null argument array is accepted here
    // because the command describes no arguments.
    EXPECT_EQ(command.command->Execute(nullptr, nullptr, &results), kInvalidValue);
    EXPECT_EQ(command.object->runs, 1);
    // After a refused result the caller's pointer is still null, so the caller has nothing to
    // free.
    EXPECT_EQ(results, nullptr);

    // With the check off, neither arguments nor results are looked at.
    command.object->setArgumentCheck(false);
    // One argument where none is described, and the work still answers 11 against a maximum of 10.
    // With the check on, either would fail the call.
    const Array extra(variantArray({_variant_t(1L)}));
    EXPECT_EQ(command.command->Execute(nullptr, extra.get(), &results), S_OK);
    // Takes over the returned array so that it is freed at the end of the test.
    Array held(results);
}

// An array the command cannot read as a plain list gives E_FAIL with a general text, not one of
// the two argument errors.
TEST(CommandExecution, MalformedArraysAreUnknownFailures)
{
    Scripted command;
    command.object->describe({{.type = 6}}, {});
    // A long does not suit type 6 and would normally give kInvalidValue. Getting E_FAIL instead
    // shows that the form of the array is refused before its element is judged.
    const Array shifted(variantArray({_variant_t(1L)}, 1));
    SAFEARRAY* results = nullptr;
    EXPECT_EQ(command.command->Execute(nullptr, shifted.get(), &results), E_FAIL);
    EXPECT_EQ(boardtest::lastErrorText(), L"Unknown reason.");
    // A null array is accepted when nothing is described, but with one description it fails as
    // E_FAIL rather than as a wrong count.
    EXPECT_EQ(command.command->Execute(nullptr, nullptr, &results), E_FAIL);
    EXPECT_EQ(command.object->runs, 0);
}

// Only a time-out leads to another run, up to the attempt count; another failure ends the call at
// once with its own code.
TEST(CommandExecution, AttemptsAreRepeatedOnTimeOutsOnly)
{
    struct Case {
        long attempts;
        int timeOuts;
        HRESULT failure;
        int expectedRuns;
        HRESULT expected;
    };
    const Case cases[] = {
        {3, 99, kTimeOut, 3, kTimeOut},   // every run times out
        {1, 99, kTimeOut, 1, kTimeOut},   // one attempt
        {3, 1, kTimeOut, 2, S_OK},        // time-out, then success
        {3, 1, E_ACCESSDENIED, 1, E_ACCESSDENIED}, // no retry on another failure
    };
    for (const Case& entry : cases) {
        // Packs both numbers into the trace: 399 means three attempts with 99 time-outs scripted.
        SCOPED_TRACE(entry.attempts * 100 + entry.timeOuts);
        Scripted command;
        command.object->describe({}, {{.type = 1, .maxValue = 10}});
        command.object->setAttemptCount(entry.attempts);
        // Counts down the failures still to come. With one time-out scripted, the first run fails
        // and brings it to 0, and the second run succeeds.
        int left = entry.timeOuts;
        // The lambda captures by reference, which holds because Execute returns before left, entry
        // and command go out of scope. On success it returns the current run number, which stays
        // within the described maximum of 10.
        command.object->work = [&](IKV_Transaction*, SAFEARRAY*, SAFEARRAY** results) {
            if (left-- > 0) {
                // The time-out is thrown as kcl::Exception and the other failure as _com_error, so
                // the table covers the translation of both exception types into an HRESULT.
                if (entry.failure == kTimeOut)
                    throw kcl::Exception(L"timed out", kTimeOut);
                _com_issue_error(entry.failure);
            }
            *results = variantArray({_variant_t(static_cast<long>(command.object->runs))});
        };
        SAFEARRAY* results = nullptr;
        EXPECT_EQ(command.command->Execute(nullptr, nullptr, &results), entry.expected);
        EXPECT_EQ(command.object->runs, entry.expectedRuns);
        if (entry.expected == S_OK) {
            const auto values = boardtest::valuesOf(results);
            ASSERT_EQ(values.size(), 1u);
            // The single succeeding case times out once, so its answer comes from run 2. The count
            // already includes the current run while the work executes.
            EXPECT_EQ(static_cast<long>(values[0]), 2);
        }
        Array held(results);
    }
}

TEST(CommandExecution, BaseWorkIsNotImplementedAndResultTextIsFixed)
{
    Scripted command;
    // With no work set, the scripted command ends in the base behaviour, which reports that
    // nothing is implemented.
    command.object->work = nullptr;
    SAFEARRAY* results = nullptr;
    EXPECT_EQ(command.command->Execute(nullptr, nullptr, &results), static_cast<HRESULT>(0x8004564A));
    EXPECT_EQ(boardtest::lastErrorText(), L"Command is not implemented");
    BSTR text = nullptr;
    ASSERT_EQ(command.command->GetResultText(nullptr, 80, 4, &text), S_OK);
    // Constructing _bstr_t with false takes over the BSTR without copying it, so the returned text
    // is freed when the comparison ends.
    EXPECT_EQ(_bstr_t(text, false), _bstr_t(L"Command successfully executed\r\n"));
}

// Replacing the descriptions is all or nothing: a list with one bad element must leave the earlier
// list in place.
TEST(CommandExecution, DescriptionListsAreReplacedOnlyWhenEveryElementPasses)
{
    Scripted command;
    command.object->describe({{.name = L"A"}, {.name = L"B"}}, {});
    // The good element comes first, so code that stored elements while checking them would already
    // have overwritten A when it reached the text.
    const Array mixed(variantArray({_variant_t(static_cast<IDispatch*>(CKavrel::createValueDescription({}))),
                                    _variant_t(L"not a description")}));
    EXPECT_EQ(command.command->SetInputDescriptions(mixed.get()), static_cast<HRESULT>(0x80045630));
    SAFEARRAY* list = nullptr;
    ASSERT_EQ(command.command->GetInputDescriptions(&list), S_OK);
    const auto descriptions = boardtest::valuesOf(list);
    // Ownership is taken before the ASSERT below, which would otherwise leave the test without
    // freeing the list.
    Array held(list);
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(V_VT(&descriptions[0]), VT_DISPATCH);
    BSTR name = nullptr;
    IKV_ValueDescriptionPtr(V_DISPATCH(&descriptions[1]))->get_Name(&name);
    // The refused list had two elements as well, so the count alone proves nothing. The name B in
    // second place shows that the old list survived.
    EXPECT_EQ(_bstr_t(name, false), _bstr_t(L"B"));
}

// ---- The generic command feature on a component ----

struct AckFixture {
    // Creates the command but does not add it to the board, so a test can still change the
    // messenger, the properties or the attempt count before the command connects.
    AckFixture() { object = boardtest::make<boardtest::AckCommand>(command); }
    // Sends a request through the command by passing each byte as its own integer argument. The
    // results are freed here, so callers see only the HRESULT.
    HRESULT run(IKV_Transaction* transaction, const Bytes& request)
    {
        std::vector<_variant_t> values;
        for (unsigned char byte : request)
            values.emplace_back(static_cast<long>(byte));
        const Array arguments(variantArray(values));
        SAFEARRAY* results = nullptr;
        const HRESULT hr = IKV_CommandPtr(command)->Execute(transaction, arguments.get(), &results);
        Array held(results);
        return hr;
    }
    boardtest::Board board;
    IKV_ElectronicComponentFeaturePtr command;
    ATL::CComObject<boardtest::AckCommand>* object = nullptr;
};

// The value starts as not connected, so a call that writes nothing reads as not connected.
bool isConnected(IKV_ElectronicComponentFeature* feature)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    feature->IsConnected(&connected);
    return connected != VARIANT_FALSE;
}

// Separates two failures: no messenger can be found at all, or one is found but turns out not to
// be connected. Each block uses its own fixture so that no state carries over.
TEST(GenericCommand, ConnectFindsAConnectedUserMessenger)
{
    {
        SCOPED_TRACE("no connected user messenger");
        AckFixture fixture;
        fixture.board.messengerHolder->Disconnect();
        EXPECT_EQ(fixture.board.add(fixture.command, L"cmd"), kNoMessenger);
        EXPECT_EQ(boardtest::lastErrorText(), L"Could not retrieve a communication feature to work with");
        EXPECT_FALSE(isConnected(fixture.command));
        // Nor can the command join a transaction.
        EXPECT_EQ(IKV_ResourcePtr(fixture.command)->JoinTransaction(fixture.board.transaction()), kNoMessenger);
    }
    {
        SCOPED_TRACE("a user messenger that says it is connected but is not");
        AckFixture fixture;
        fixture.board.messengerHolder->Disconnect();
        // Forces the property to say "true" while the messenger is really disconnected. The error
        // changes from kNoMessenger to kNotConnected, so the search goes by the property and the
        // real state is checked afterwards.
        IKV_PropertiesPtr(fixture.board.messengerHolder)
            ->SetProperty(_bstr_t(L"[private,nonpersist]Connected"), _bstr_t(L"true"));
        EXPECT_EQ(fixture.board.add(fixture.command, L"cmd"), kNotConnected);
        EXPECT_EQ(boardtest::lastErrorText(), L"The command is not connected");
    }
    {
        SCOPED_TRACE("a disconnected PhysicalConnector");
        AckFixture fixture;
        IKV_ElectronicComponentFeaturePtr other;
        // Must be set before the messenger is added, so that it sits on the board without ever
        // connecting.
        boardtest::make<boardtest::FirmwareMessenger>(other)->refuseConnect = true;
        fixture.board.add(other, L"port");
        // The board's own messenger is still connected in this block, yet the command does not
        // fall back to it: a connector that is named is the one that counts.
        EXPECT_EQ(fixture.board.add(fixture.command, L"cmd", {{L"PhysicalConnector", L"port"}}), kNotConnected);
        EXPECT_FALSE(isConnected(fixture.command));
        // A failed connect is not final. Once the property names a working messenger, the same
        // command connects.
        IKV_PropertiesPtr(fixture.command)->SetProperty(_bstr_t(L"PhysicalConnector"), _bstr_t(L"msgr"));
        EXPECT_EQ(fixture.command->Connect(), S_OK);
        EXPECT_TRUE(isConnected(fixture.command));
        // Connecting again changes nothing.
        EXPECT_EQ(fixture.command->Connect(), S_OK);
        EXPECT_EQ(fixture.command->Disconnect(), S_OK);
        // A second Disconnect succeeds as well, so callers need not track the state themselves.
        EXPECT_EQ(fixture.command->Disconnect(), S_OK);
        BSTR connected = nullptr;
        IKV_PropertiesPtr(fixture.command)->GetProperty(_bstr_t(L"Connected"), &connected);
        EXPECT_EQ(_bstr_t(connected, false), _bstr_t(L"false"));
    }
}

TEST(GenericCommand, SettingsComeFromTheComponentAndTheCommand)
{
    AckFixture fixture;
    // Set before the command is added, because adding it is what reads the settings here. The text
    // is hexadecimal and arrives as 0x20000.
    fixture.board.setComponentProperty(L"ChipBufferAddress", L"0x20000");
    ASSERT_EQ(fixture.board.add(fixture.command, L"cmd", {{L"MaxTransactionTimeout", L"500"}}), S_OK);
    EXPECT_EQ(fixture.object->chipBufferAddress(), 0x20000u);
    EXPECT_EQ(fixture.object->chipBufferSize(), 0x1000u);
    EXPECT_EQ(fixture.object->maxTransactionTimeout(), 500u);
    EXPECT_EQ(fixture.object->sleepTimeBetweenSendAndReceive(), 10u);
    // Loading turns "0x20" into 32 and saving writes it back as decimal text, so a setting can
    // change its spelling on the way through.
    IKV_PropertiesPtr(fixture.command)->SetProperty(_bstr_t(L"SleepTimeBetweenSendAndReceive"), _bstr_t(L"0x20"));
    ASSERT_EQ(fixture.command->LoadFromProperties(), S_OK);
    ASSERT_EQ(fixture.command->SaveToProperties(), S_OK);
    BSTR saved = nullptr;
    IKV_PropertiesPtr(fixture.command)->GetProperty(_bstr_t(L"SleepTimeBetweenSendAndReceive"), &saved);
    EXPECT_EQ(_bstr_t(saved, false), _bstr_t(L"32"));

    BSTR text = nullptr;
    ASSERT_EQ(IKV_CommandPtr(fixture.command)->GetResultText(nullptr, 80, 0, &text), S_OK);
    EXPECT_EQ(_bstr_t(text, false), _bstr_t(L"Unknown command name: Command Successful.\r\n"));
    IKV_PropertiesPtr(fixture.command)->SetProperty(_bstr_t(L"Name"), _bstr_t(L"Echo"));
    // The name is looked up when the text is made: no LoadFromProperties call is needed between
    // setting the property and seeing "Echo".
    IKV_CommandPtr(fixture.command)->GetResultText(nullptr, 80, 0, &text);
    EXPECT_EQ(_bstr_t(text, false), _bstr_t(L"Echo: Command Successful.\r\n"));
}

// Follows one command through its states: refused before the join, working after it, then each
// kind of bad reply with its own error code.
TEST(GenericCommand, ExchangeRunsUnderTheJoinedTransactionWithinCommandTimeout)
{
    AckFixture fixture;
    fixture.board.setComponentProperty(L"CommandTimeout", L"250");
    ASSERT_EQ(fixture.board.add(fixture.command, L"cmd"), S_OK);
    const auto transaction = fixture.board.transaction();

    // Not joined: the messenger refuses the transfer.
    EXPECT_EQ(fixture.run(transaction, {0x07}), static_cast<HRESULT>(0x80045601));
    EXPECT_EQ(IKV_ResourcePtr(fixture.command)->JoinTransaction(nullptr), E_INVALIDARG);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid parameter.");
    ASSERT_EQ(IKV_ResourcePtr(fixture.command)->JoinTransaction(transaction), S_OK);

    // The firmware picks its handler by the first request byte, so 0x07 is answered with the
    // single acknowledgement byte 0x0C.
    fixture.board.messenger->firmware.setHandler(0x07, [](const Bytes&) { return Bytes{0x0C}; });
    EXPECT_EQ(fixture.run(transaction, {0x07, 1}), S_OK) << narrow(boardtest::lastErrorText());
    // The logged time-outs are both 250, which shows that the component's CommandTimeout reaches
    // the messenger.
    EXPECT_EQ(fixture.board.messenger->timeouts(), (std::vector<long>{250, 250}));
    EXPECT_EQ(fixture.board.messenger->requests().back(), (Bytes{0x07, 1}));

    // A later reply times out (one attempt).
    fixture.board.messenger->inject(Fault::timeOutReceive);
    EXPECT_EQ(fixture.run(transaction, {0x07}), kTimeOut);

    // The acknowledgement is exactly one 0x0C.
    fixture.board.messenger->inject(Fault::wrongLength);
    // A reply of the wrong length and a reply with the wrong content have different codes, so a
    // caller can tell a garbled exchange from a refusal.
    EXPECT_EQ(fixture.run(transaction, {0x07}), static_cast<HRESULT>(0x80045648));
    EXPECT_EQ(boardtest::lastErrorText(), L"Unexpected command reply");
    fixture.board.messenger->inject(Fault::nak);
    EXPECT_EQ(fixture.run(transaction, {0x07}), static_cast<HRESULT>(0x80045649));
    EXPECT_EQ(boardtest::lastErrorText(), L"ACK not received from the board");

    // A CommandTimeout that is no number fails before anything is sent.
    const size_t sent = fixture.board.messenger->requests().size();
    // The property is changed after the command connected and still takes effect, so the time-out
    // is read anew for an exchange. Keep it that way if settings are ever cached.
    fixture.board.setComponentProperty(L"CommandTimeout", L"soon");
    EXPECT_TRUE(FAILED(fixture.run(transaction, {0x07})));
    EXPECT_EQ(fixture.board.messenger->requests().size(), sent);
}

// A retry repeats the whole request, not just the wait for the reply, so the number of requests
// the messenger saw equals the number of attempts.
TEST(GenericCommand, SilentBoardGetsTheRequestOncePerAttempt)
{
    for (long attempts : {3L, 1L}) {
        SCOPED_TRACE(attempts);
        AckFixture fixture;
        fixture.object->setAttemptCount(attempts);
        ASSERT_EQ(fixture.board.add(fixture.command, L"cmd"), S_OK);
        const auto transaction = fixture.board.transaction();
        ASSERT_EQ(IKV_ResourcePtr(fixture.command)->JoinTransaction(transaction), S_OK);
        // Five faults are more than the three attempts at most, so no attempt gets an answer.
        fixture.board.messenger->inject(Fault::timeOutReceive, 5);
        EXPECT_EQ(fixture.run(transaction, {0x07}), kTimeOut);
        EXPECT_EQ(fixture.board.messenger->requests().size(), static_cast<size_t>(attempts));

        // A time-out, then the answer: the retry succeeds.
        AckFixture second;
        second.object->setAttemptCount(attempts);
        ASSERT_EQ(second.board.add(second.command, L"cmd"), S_OK);
        const auto other = second.board.transaction();
        IKV_ResourcePtr(second.command)->JoinTransaction(other);
        second.board.messenger->firmware.setHandler(0x07, [](const Bytes&) { return Bytes{0x0C}; });
        second.board.messenger->inject(Fault::timeOutReceive, 1);
        // With three attempts the second one gets the 0x0C and succeeds; with one attempt the same
        // single fault is final.
        EXPECT_EQ(second.run(other, {0x07}), attempts > 1 ? S_OK : kTimeOut);
    }
}

} // namespace
