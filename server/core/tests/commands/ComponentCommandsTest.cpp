// Commands of an electronic component called by name through its IDispatch: name resolution,
// the call's flags, the arguments' order, the call's own transaction and the failures' reports.
#include "CommandFakes.h"
#include "objects/ObjectsTestSupport.h"

#include <kcl/VariantArray.h>

#include <string>
#include <vector>

namespace {

using commandstest::CommandInputs;
using commandstest::CommandResults;
using commandstest::CommandWithoutResource;
using commandstest::CommandsProject;
using commandstest::FakeCommand;

constexpr HRESULT kProjectNotConnected = static_cast<HRESULT>(0x80045F39);
constexpr HRESULT kBoardSilent = static_cast<HRESULT>(0x80045F99);

// The defaults reveal what Invoke left alone: argError starts at 99, so a 0 after the call was
// really written.
struct Outcome {
    HRESULT hr = E_FAIL;
    _variant_t result;
    std::wstring source;
    std::wstring description;
    HRESULT scode = S_OK;
    UINT argError = 99;
};

// A null BSTR is a valid empty string. The length comes from the BSTR, so embedded null characters
// are kept.
std::wstring textOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// The variant must hold an array of variants, which callers check first where it matters. The
// elements are copies, and the array stays with its variant.
std::vector<_variant_t> elementsOf(const VARIANT& array)
{
    std::vector<_variant_t> elements;
    kcl::detail::VariantArrayReader reader(V_ARRAY(&array));
    for (long index = 0; index < reader.count(); ++index)
        elements.emplace_back(reader.at(index));
    return elements;
}

// Stays -1 if the status cannot be read, which matches neither 1 for open nor 2 for closed.
long statusOf(IKV_Transaction* transaction)
{
    long status = -1;
    transaction->get_Status(&status);
    return status;
}

class ComponentCommands : public servertest::ObjectsTest {
protected:
    void TearDown() override
    {
        // Disposes the component while the fixture still holds the project; the members are
        // released after TearDown.
        const IKV_DisposablePtr disposable = m_component;
        disposable->Dispose();
    }

    IKV_CommandPtr add(const wchar_t* uid, const wchar_t* name, bool connected,
                       CommandResults results = CommandResults::echo, CommandInputs inputs = CommandInputs::anything)
    {
        IKV_CommandPtr command = FakeCommand::create(uid, connected, results, inputs);
        commandstest::addCommand(m_component, command, name);
        return command;
    }

    // Returns the raw result, for tests that expect a name to be refused; the overload below is
    // for names that must resolve.
    HRESULT idOf(const wchar_t* name, DISPID& id)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        return dispatch()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    }

    DISPID idOf(const wchar_t* name)
    {
        DISPID id = DISPID_UNKNOWN;
        // A failed expectation does not stop the test, so the caller goes on with DISPID_UNKNOWN
        // if no id was written.
        EXPECT_EQ(S_OK, idOf(name, id)) << name;
        return id;
    }

    // The arguments in the script's order.
    Outcome call(DISPID id, std::vector<_variant_t> arguments = {}, WORD flags = DISPATCH_METHOD)
    {
        // IDispatch takes the last argument first: (1, "b", 3.5) is passed as {3.5, "b", 1}. These
        // are shallow copies, so arguments keeps owning the contents and must outlive Invoke.
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        EXCEPINFO exception{};
        Outcome outcome;
        outcome.hr = dispatch()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &outcome.result,
                                        &exception, &outcome.argError);
        // The caller of Invoke owns the exception's strings, so they are copied and then freed.
        // After a successful call they are null, which textOf and SysFreeString both accept.
        outcome.source = textOf(exception.bstrSource);
        outcome.description = textOf(exception.bstrDescription);
        outcome.scode = exception.scode;
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        return outcome;
    }

    Outcome call(const wchar_t* name, std::vector<_variant_t> arguments = {})
    {
        return call(idOf(name), std::move(arguments));
    }

    IDispatchPtr dispatch() { return IDispatchPtr(m_component); }

    long openTransactions()
    {
        const IKV_TransactionManagerPtr manager = m_project;
        SAFEARRAY* open = nullptr;
        EXPECT_EQ(S_OK, manager->GetTransactions(&open));
        return static_cast<long>(servertest::takeObjects(open).size());
    }

    // Declared before the component, whose initialiser uses it; members are initialised in the
    // order of declaration.
    IKV_ProjectPtr m_project = CommandsProject::create(true);
    IKV_ElectronicComponentPtr m_component = commandstest::createComponent(m_project);
};

TEST_F(ComponentCommands, ArgumentsReachTheCommandInTheScriptsOrderAndItsResultsComeBackAsAnArray)
{
    const IKV_CommandPtr echo = add(L"echo", L"Echo", true);
    long byReference = 7;
    _variant_t reference;
    // The variant is tagged by hand to imitate a script engine passing a variable by reference.
    V_VT(&reference) = VT_BYREF | VT_I4;
    V_I4REF(&reference) = &byReference;

    const Outcome outcome = call(L"Echo", {_variant_t(1L), _variant_t(L"b"), _variant_t(3.5), reference});
    V_VT(&reference) = VT_EMPTY; // it points at a local

    ASSERT_EQ(S_OK, outcome.hr);
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, V_VT(&outcome.result));
    const std::vector<_variant_t> results = elementsOf(outcome.result);
    ASSERT_EQ(4u, results.size());
    EXPECT_EQ(_variant_t(1L), results[0]);
    EXPECT_EQ(_variant_t(L"b"), results[1]);
    EXPECT_EQ(_variant_t(3.5), results[2]);
    // The value, not a pointer into the caller's frame.
    EXPECT_EQ(VT_I4, V_VT(&results[3]));
    EXPECT_EQ(7, V_I4(&results[3]));
    ASSERT_EQ(1u, FakeCommand::of(echo).calls().size());
    EXPECT_EQ(4u, FakeCommand::of(echo).calls()[0].parameters.size());
}

TEST_F(ComponentCommands, TheConvertorTurnsTextsIntoTheValuesTheCommandDescribes)
{
    const IKV_CommandPtr count = add(L"count", L"Count", true, CommandResults::echo, CommandInputs::count);
    // The text is read as hexadecimal: 1 * 16 + 15 = 31, which lies within the described maximum
    // of 255.
    const Outcome outcome = call(L"Count", {_variant_t(L"0x1F")});
    ASSERT_EQ(S_OK, outcome.hr) << outcome.description.c_str();
    const std::vector<_variant_t> results = elementsOf(outcome.result);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(VT_UI4, V_VT(&results[0]));
    EXPECT_EQ(31u, V_UI4(&results[0]));

    // The one described input is not optional, so the call is refused before Execute and the count
    // of calls below stays at the one from "0x1F".
    const Outcome missing = call(L"Count");
    EXPECT_EQ(static_cast<HRESULT>(0x80045632), missing.scode);
    EXPECT_EQ(L"Invalid parameter number.Missing one or more parameters.", missing.description);
    EXPECT_EQ(1u, FakeCommand::of(count).calls().size());
}

TEST_F(ComponentCommands, EachCallRunsInATransactionOfItsOwnFromTheProjectsManager)
{
    const IKV_CommandPtr echo = add(L"echo", L"Echo", true);
    ASSERT_EQ(S_OK, call(L"Echo").hr);
    ASSERT_EQ(S_OK, call(L"Echo", {_variant_t(2L)}).hr);

    const std::vector<commandstest::ExecutedCall> calls = FakeCommand::of(echo).calls();
    ASSERT_EQ(2u, calls.size());
    // The status is looked at twice: executed.status was stored while the command ran, whereas
    // statusOf asks the same transaction again after the call has returned.
    for (const commandstest::ExecutedCall& executed : calls) {
        EXPECT_TRUE(executed.joinedBefore);
        EXPECT_TRUE(executed.announcedByProject);
        EXPECT_EQ(1, executed.status); // open while the command ran
        EXPECT_EQ(2, statusOf(executed.transaction)); // closed after the call
    }
    // Starts as true, so the expected false must have been written by IsSameTransaction.
    VARIANT_BOOL same = VARIANT_TRUE;
    ASSERT_EQ(S_OK, calls[0].transaction->IsSameTransaction(calls[1].transaction, &same));
    EXPECT_EQ(VARIANT_FALSE, same);
    EXPECT_EQ(0, openTransactions());
    // The lifespan the component asks for; the project keeps the value of the latest request.
    EXPECT_EQ(0x0FFFFFFF, static_cast<CommandsProject*>(m_project.GetInterfacePtr())->lastLifespan.load());
}

TEST_F(ComponentCommands, NullResultsGiveEmptyAndAResultIsOptional)
{
    add(L"nothing", L"Nothing", true, CommandResults::none);
    add(L"echo", L"Echo", true);
    const Outcome outcome = call(L"Nothing", {_variant_t(1L)});
    EXPECT_EQ(S_OK, outcome.hr);
    EXPECT_EQ(VT_EMPTY, V_VT(&outcome.result));

    // The result, the exception and the argument error are all optional for a caller of Invoke, so
    // null must be tolerated for each.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(S_OK, dispatch()->Invoke(idOf(L"Echo"), IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
}

TEST_F(ComponentCommands, NamesResolveExactlyAndPreferTheFirstConnectedCommand)
{
    add(L"echo", L"Echo", true);
    add(L"twin1", L"Twin", false);
    const IKV_CommandPtr connectedTwin = add(L"twin2", L"Twin", true);
    add(L"pair1", L"Pair", false);
    // The ids are now echo 1, twin1 2, twin2 3, pair1 4 and pair2 5. Twin gives 3 because 2 is
    // disconnected, while Pair falls back to the first of its two, 4.
    add(L"pair2", L"Pair", false);

    DISPID id = DISPID_UNKNOWN;
    // Lookup is case-sensitive and does not trim: the command is "Echo", so "echo" and "Echo " are
    // both unknown.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, idOf(L"echo", id));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, idOf(L"Echo ", id));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, idOf(L"Missing", id));
    // An empty list of names is answered as an unknown name, not as success.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch()->GetIDsOfNames(IID_NULL, nullptr, 0, 0, &id));

    // Ids count from 1 in registration order.
    EXPECT_EQ(1, idOf(L"Echo"));
    EXPECT_EQ(3, idOf(L"Twin"));
    EXPECT_EQ(S_OK, call(L"Twin").hr);
    EXPECT_EQ(1u, FakeCommand::of(connectedTwin).calls().size());

    // None connected: the first, which then cannot run.
    EXPECT_EQ(4, idOf(L"Pair"));
    const Outcome outcome = call(L"Pair");
    EXPECT_EQ(DISP_E_EXCEPTION, outcome.hr);
    EXPECT_EQ(L"Command exists but is not connected.", outcome.description);
}

TEST_F(ComponentCommands, AMemberNameOfTheComponentIsNotACommand)
{
    // The command takes the name of a method the component already has, and the built-in method
    // must win.
    const IKV_CommandPtr shadowed = add(L"getfeature", L"GetFeature", true);
    const DISPID id = idOf(L"GetFeature");
    // Ids of built-in members have bits set in the high word, which keeps them apart from command
    // ids counting up from 1.
    EXPECT_NE(0u, static_cast<DWORD>(id) & 0xFFFF0000u);
    // The real GetFeature runs and finds the command by its uid, so the result is the feature
    // object and the command itself records no call.
    const Outcome outcome = call(id, {_variant_t(L"getfeature")});
    EXPECT_EQ(S_OK, outcome.hr);
    EXPECT_EQ(VT_DISPATCH, V_VT(&outcome.result));
    EXPECT_TRUE(FakeCommand::of(shadowed).calls().empty());
}

TEST_F(ComponentCommands, OnlyMethodCallsRunACommand)
{
    const IKV_CommandPtr echo = add(L"echo", L"Echo", true);
    const DISPID id = idOf(L"Echo");
    // A property read or write alone is refused with a type mismatch on argument 0, although no
    // argument was passed.
    for (const WORD flags : {WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_PROPERTYPUT)}) {
        const Outcome outcome = call(id, {}, flags);
        EXPECT_EQ(DISP_E_TYPEMISMATCH, outcome.hr) << flags;
        EXPECT_EQ(0u, outcome.argError) << flags;
    }
    EXPECT_TRUE(FakeCommand::of(echo).calls().empty());
    // Script engines often set both flags, because they cannot tell a method call from a property
    // read, so the method flag is enough.
    EXPECT_EQ(S_OK, call(id, {}, DISPATCH_METHOD | DISPATCH_PROPERTYGET).hr);
    // Just id 1 is registered here, so 99 lies beyond the commands and 0 before them.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, call(DISPID(99)).hr);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, call(DISPID(0)).hr);
}

TEST_F(ComponentCommands, ADisconnectedCommandIsReportedAndNotRun)
{
    const IKV_CommandPtr offline = add(L"offline", L"Offline", false);
    const Outcome outcome = call(L"Offline", {_variant_t(1L)});
    EXPECT_EQ(DISP_E_EXCEPTION, outcome.hr);
    // The source names the command as it was registered, so a script can tell which one failed.
    EXPECT_EQ(L"Offline", outcome.source);
    EXPECT_EQ(L"Command exists but is not connected.", outcome.description);
    EXPECT_EQ(E_FAIL, outcome.scode);
    EXPECT_TRUE(FakeCommand::of(offline).calls().empty());
    EXPECT_EQ(0, openTransactions());

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The failure must be reported the same way when the caller passes no place for the exception
    // details.
    EXPECT_EQ(DISP_E_EXCEPTION,
              dispatch()->Invoke(idOf(L"Offline"), IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
}

TEST_F(ComponentCommands, AFailedCallReportsItsCauseAndLeavesNoTransactionOpen)
{
    const IKV_CommandPtr fails = add(L"fails", L"Fails", true, CommandResults::fail);
    add(L"echo", L"Echo", true);
    commandstest::addCommand(m_component, CommandWithoutResource::create(L"bare"), L"Bare");
    // An empty name is allowed at registration and still resolves; it shows below what the source
    // contains when there is no name to report.
    add(L"anonymous", L"", true, CommandResults::fail);
    const IKV_CommandPtr counted = add(L"count", L"Count", true, CommandResults::echo, CommandInputs::count);

    const Outcome failed = call(L"Fails");
    EXPECT_EQ(DISP_E_EXCEPTION, failed.hr);
    EXPECT_EQ(kBoardSilent, failed.scode);
    EXPECT_EQ(L"The board did not answer.", failed.description);
    // rfind with position 0 tests for a prefix: the source has to begin with the command's name,
    // and whatever follows is left open.
    EXPECT_EQ(0u, failed.source.rfind(L"Fails", 0)) << failed.source;
    ASSERT_EQ(1u, FakeCommand::of(fails).calls().size());
    EXPECT_EQ(2, statusOf(FakeCommand::of(fails).calls()[0].transaction)); // closed, not with an error

    // The text starts like a number, but the trailing letters make the convertor refuse all of it.
    // The command therefore never runs, unlike "Fails", which was executed once.
    const Outcome refused = call(L"Count", {_variant_t(L"12abc")});
    EXPECT_EQ(DISP_E_EXCEPTION, refused.hr);
    EXPECT_EQ(static_cast<HRESULT>(0x80045631), refused.scode);
    EXPECT_EQ(L"Invalid parameter value.", refused.description);
    // The command's name comes first and the original source follows on a new line, so neither
    // hides the other.
    EXPECT_EQ(L"Count\nCKavrelHelper7.ParameterConvertor.1", refused.source);
    EXPECT_TRUE(FakeCommand::of(counted).calls().empty());

    const Outcome bare = call(L"Bare");
    EXPECT_EQ(DISP_E_EXCEPTION, bare.hr);
    // The command is connected and would echo, but it offers no IKV_Resource, and the call ends
    // with E_POINTER.
    EXPECT_EQ(E_POINTER, bare.scode);
    EXPECT_EQ(L"Bare", bare.source);

    const Outcome anonymous = call(L"");
    EXPECT_EQ(DISP_E_EXCEPTION, anonymous.hr);
    EXPECT_EQ(0u, anonymous.source.rfind(L"ElectronicComponentImp::invokeCustom ", 0)) << anonymous.source;
    // Covers all four failures above: in the command, in the conversion, for the missing resource
    // and for the command without a name.
    EXPECT_EQ(0, openTransactions());
}

// Stands outside the fixture, which always uses a connected project, and sets up its own
// components instead.
TEST(ComponentCommandsProject, WithoutAConnectedProjectOrAnyProjectACallFails)
{
    // Declared first so that it is destroyed last, after the COM pointers of the loop have been
    // released.
    comsupp::ScopedComInit com{COINIT_MULTITHREADED};
    for (const bool withProject : {true, false}) {
        const IKV_ProjectPtr project = CommandsProject::create(false);
        const IKV_ElectronicComponentPtr component = commandstest::createComponent(withProject ? project : nullptr);
        const IKV_CommandPtr echo = FakeCommand::create(L"echo", true);
        commandstest::addCommand(component, echo, L"Echo");

        const IDispatchPtr dispatch(component);
        LPOLESTR names[] = {const_cast<LPOLESTR>(L"Echo")};
        DISPID id = DISPID_UNKNOWN;
        ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXCEPINFO exception{};
        EXPECT_EQ(DISP_E_EXCEPTION, dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &exception, nullptr));
        // The two causes stay distinguishable: a disconnected project refuses CreateTransaction
        // with its own code and text, while a component without a project reports E_POINTER.
        if (withProject) {
            EXPECT_EQ(kProjectNotConnected, exception.scode);
            EXPECT_EQ(L"The project is not connected", textOf(exception.bstrDescription));
        } else {
            EXPECT_EQ(E_POINTER, exception.scode);
        }
        // In both cases the call fails before the command is reached, even though the command
        // itself is connected.
        EXPECT_TRUE(FakeCommand::of(echo).calls().empty());
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        IKV_DisposablePtr(component)->Dispose();
    }
}

} // namespace
