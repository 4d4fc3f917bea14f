// Test-only local server: serves electronic components with fake commands in fake projects to
// a script in another process.
#include "CommandFakes.h"
#include "CommandsTest.h"
#include "ComOperation.h"

#include <kcl/VariantArray.h>

#include <atlcom.h>

namespace {

// {A9E4C1D7-5B3F-4E26-8C1A-7D0F2B6E9A43}
constexpr GUID kAppId = {0xa9e4c1d7, 0x5b3f, 0x4e26, {0x8c, 0x1a, 0x7d, 0x0f, 0x2b, 0x6e, 0x9a, 0x43}};

using commandstest::CommandInputs;
using commandstest::CommandResults;
using commandstest::FakeCommand;

// Gives a script a component with a fixed set of commands, and later tells it in which
// transactions one of them was executed. The script runs the commands through the component
// itself, so the factory keeps no state between the two calls.
class ATL_NO_VTABLE CommandsTestFactory
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CommandsTestFactory, &CLSID_CommandsTestFactory>,
      public ATL::IDispatchImpl<ICommandsTestFactory, &IID_ICommandsTestFactory, &LIBID_CommandsTestLib>,
      public ATL::ISupportErrorInfoImpl<&IID_ICommandsTestFactory> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"CommandsTestFactory Class",
                                                         .progId = L"KavrelTest.Commands.1",
                                                         .versionIndependentProgId = L"KavrelTest.Commands",
                                                         .appIdValue = true};
    BEGIN_COM_MAP(CommandsTestFactory)
        COM_INTERFACE_ENTRY(ICommandsTestFactory)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP CreateComponent(VARIANT_BOOL projectConnected, IDispatch** component) override
    {
        // The component is handed out as the last step, so a failure while adding commands leaves
        // the output untouched and releases what was built.
        return run([&] {
            CKavrel::requireArgument(component);
            const IKV_ElectronicComponentPtr created =
                commandstest::createComponent(commandstest::CommandsProject::create(projectConnected != VARIANT_FALSE));
            const auto add = [&](const wchar_t* uid, const wchar_t* name, bool connected, CommandResults results,
                                 CommandInputs inputs = CommandInputs::anything) {
                commandstest::addCommand(created, FakeCommand::create(uid, connected, results, inputs), name);
            };
            // The order of these lines is part of the contract: command ids count from 1 in
            // registration order, so Echo is 1, Nothing 2 and Offline 3. The first text is the uid
            // that ExecutedTransactions looks up, the second the name a script calls.
            add(L"echo", L"Echo", true, CommandResults::echo);
            add(L"nothing", L"Nothing", true, CommandResults::none);
            add(L"offline", L"Offline", false, CommandResults::echo);
            // Two commands share one name and the first is disconnected, so "Twin" resolves to the
            // second, id 5, and not to id 4.
            add(L"twin1", L"Twin", false, CommandResults::echo);
            add(L"twin2", L"Twin", true, CommandResults::echo);
            add(L"fails", L"Fails", true, CommandResults::fail);
            add(L"count", L"Count", true, CommandResults::echo, CommandInputs::count);
            add(L"bytes", L"Bytes", true, CommandResults::echo, CommandInputs::bytes);
            *component = IDispatchPtr(created).Detach();
        });
    }

    STDMETHODIMP ExecutedTransactions(IDispatch* component, BSTR uid, SAFEARRAY** transactions) override
    {
        return run([&] {
            CKavrel::requireArgument(transactions);
            // The conversion queries for the interface and yields null both for a null argument
            // and for an object that is no electronic component.
            const IKV_ElectronicComponentPtr owner = component;
            if (!owner)
                throw kcl::Exception::invalidParameter();
            IKV_ElectronicComponentFeature* feature = nullptr;
            const HRESULT hr = owner->GetFeature(uid, &feature);
            // Raised with the owner's error information, so the script sees the component's own
            // description where there is one.
            if (FAILED(hr))
                _com_issue_errorex(hr, owner, IID_IKV_ElectronicComponent);
            // GetFeature returned a reference that is ours; false makes the pointer adopt it
            // without adding another, and the temporary releases it once IKV_Command has been
            // queried.
            const IKV_CommandPtr command(IKV_ElectronicComponentFeaturePtr(feature, false));
            // Works on a copy of the records, in the order of execution. A command that has not
            // run gives an empty array. The uid must name a fake command, as of() does not check.
            const std::vector<commandstest::ExecutedCall> calls = FakeCommand::of(command).calls();
            kcl::detail::NewVariantArray array(static_cast<long>(calls.size()));
            for (size_t index = 0; index < calls.size(); ++index) {
                V_VT(&array.elements()[index]) = VT_DISPATCH;
                V_DISPATCH(&array.elements()[index]) = IKV_TransactionPtr(calls[index].transaction).Detach();
            }
            *transactions = array.release();
        });
    }

private:
    // Both methods run their bodies through here, so failures reach the client as an HRESULT for
    // this interface. Being noexcept, it would end the process if an exception got past
    // comOperation.
    template <class Operation>
    static HRESULT run(Operation&& operation) noexcept
    {
        return CKavrel::comOperation(IID_ICommandsTestFactory, std::forward<Operation>(operation));
    }
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_CommandsTestFactory, CommandsTestFactory)
END_OBJECT_MAP()

constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, L"CommandsTest", L"commands_test_server.exe"};

class CommandsTestModule : public ATL::CAtlExeModuleT<CommandsTestModule> {
public:
    CommandsTestModule() : CAtlExeModuleT({ObjectMap, &LIBID_CommandsTestLib, &kAppIdRegistration}) {}
};

// ATL finds the module through this one global object, so it has to exist before wWinMain runs.
CommandsTestModule _AtlModule;

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show)
{
    // ATL handles the registration switches such as /RegServer here; otherwise it registers the
    // class objects and pumps messages until the last lock on the module is gone.
    return _AtlModule.WinMain(show);
}
