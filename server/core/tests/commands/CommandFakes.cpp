/*
 * Builds commands and a project that live in memory, and records what a command sees while it is
 * being executed. A command gets its answer mode and input descriptions at creation, is attached
 * to a component under a name, and from then on stores one record per Execute before it answers,
 * so a failing call leaves a trace too. Execute asks the command's own project whether the
 * transaction is listed as open, which ties the records to the project's transaction manager. The
 * joined transactions and the records are shared state under m_lock, and calls() hands out a copy.
 */
#include "CommandFakes.h"

#include "ComOperation.h"
#include "ServerErrors.h"
#include "ValueDescriptionImp.h"
#include "features/ElectronicComponentImp.h"

#include <kcl/VariantArray.h>

namespace commandstest {
namespace {

// ComponentCommandsTest.cpp compares the reported scode with its own copy of this value, so the
// two must change together.
constexpr HRESULT kBoardSilent = static_cast<HRESULT>(0x80045F99);

// The object comes back with a reference count of zero, so the caller must put it into a smart
// pointer before doing anything that can throw. A failed creation is reported as E_OUTOFMEMORY,
// whatever code CreateInstance returned.
template <class T>
T* createObject()
{
    ATL::CComObject<T>* object = nullptr;
    if (FAILED(ATL::CComObject<T>::CreateInstance(&object)))
        _com_issue_error(E_OUTOFMEMORY);
    return object;
}

void check(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

// A null project, a project without a transaction manager and a failed listing all count as "not
// announced" instead of raising an error, so the record simply holds false.
bool isAnnounced(IKV_Project* project, IKV_Transaction* transaction)
{
    IKV_TransactionManagerPtr manager;
    if (!project || FAILED(project->QueryInterface(IID_IKV_TransactionManager, reinterpret_cast<void**>(&manager))))
        return false;
    SAFEARRAY* open = nullptr;
    if (FAILED(manager->GetTransactions(&open)))
        return false;
    bool found = false;
    {
        // The block ends the reader's life before SafeArrayDestroy runs on the array it reads.
        kcl::detail::VariantArrayReader reader(open);
        for (long index = 0; index < reader.count(); ++index) {
            VARIANT_BOOL same = VARIANT_FALSE;
            // Identity is decided by the transaction itself, not by comparing pointers, since the
            // list may hold another interface pointer to the same object. A comparison that fails
            // counts as no match.
            if (SUCCEEDED(transaction->IsSameTransaction(V_UNKNOWN(&reader.at(index)), &same)) && same)
                found = true;
        }
    }
    // The array returned by GetTransactions belongs to the caller; destroying it also releases the
    // interface pointers in its elements.
    SafeArrayDestroy(open);
    return found;
}

// The maximum is 255 whatever the type, and open sets optional and repeatable together, so one
// description can stand for zero, one or many parameters.
IKV_ValueDescriptionPtr description(const wchar_t* name, long type, bool isArray, bool open)
{
    const IKV_ValueDescriptionPtr created(static_cast<IKV_ValueDescription*>(createObject<CKavrel::ValueDescriptionImp>()));
    created->put_Name(_bstr_t(name));
    created->put_Type(type);
    created->put_MaxValue(255.0);
    created->put_IsArray(isArray ? VARIANT_TRUE : VARIANT_FALSE);
    created->put_IsOptional(open ? VARIANT_TRUE : VARIANT_FALSE);
    created->put_IsRepeatable(open ? VARIANT_TRUE : VARIANT_FALSE);
    return created;
}

std::vector<IKV_ValueDescriptionPtr> inputsOf(CommandInputs inputs)
{
    switch (inputs) {
    case CommandInputs::count:
        return {description(L"Count", 1, false, false)};
    case CommandInputs::bytes:
        return {description(L"Data", 1, true, false)};
    default:
        return {description(L"[Values]", 6, false, true)};
    }
}

} // namespace

// A template, so that a derived class goes through the same set-up as FakeCommand itself.
template <class T>
IKV_CommandPtr FakeCommand::configured(const wchar_t* uid, bool connected, CommandResults results,
                                       CommandInputs inputs)
{
    T* command = createObject<T>();
    // Takes the first reference right away: if a later step throws, the object is released instead
    // of leaked, and the raw pointer stays valid as long as result lives.
    IKV_CommandPtr result(static_cast<IKV_Command*>(command));
    command->put_Uid(_bstr_t(uid));
    command->m_results = results;
    command->m_inputs = inputsOf(inputs);
    command->setConnected(connected);
    return result;
}

IKV_CommandPtr FakeCommand::create(const wchar_t* uid, bool connected, CommandResults results, CommandInputs inputs)
{
    return configured<FakeCommand>(uid, connected, results, inputs);
}

STDMETHODIMP FakeCommand::GetInputDescriptions(SAFEARRAY** descriptions)
{
    return CKavrel::comOperation(IID_IKV_Command, [&] {
        CKavrel::requireArgument(descriptions);
        std::lock_guard lock(m_lock);
        kcl::detail::NewVariantArray array(static_cast<long>(m_inputs.size()));
        for (std::size_t index = 0; index < m_inputs.size(); ++index) {
            V_VT(&array.elements()[index]) = VT_DISPATCH;
            // The temporary pointer adds a reference and Detach passes it to the array, so
            // m_inputs keeps its own and the caller can destroy the array freely.
            V_DISPATCH(&array.elements()[index]) = IKV_ValueDescriptionPtr(m_inputs[index]).Detach();
        }
        *descriptions = array.release();
    });
}

STDMETHODIMP FakeCommand::SetInputDescriptions(SAFEARRAY*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FakeCommand::GetOutputDescriptions(SAFEARRAY** descriptions)
{
    return CKavrel::comOperation(IID_IKV_Command, [&] {
        // No outputs are described, yet the caller gets an array of length zero and not a null
        // pointer.
        CKavrel::requireArgument(descriptions);
        *descriptions = kcl::detail::NewVariantArray(0).release();
    });
}

STDMETHODIMP FakeCommand::SetOutputDescriptions(SAFEARRAY*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FakeCommand::GetResultText(SAFEARRAY*, LONG, LONG, BSTR* text)
{
    return CKavrel::comOperation(IID_IKV_Command, [&] {
        CKavrel::requireArgument(text);
        *text = _bstr_t(L"Command successfully executed\r\n").Detach();
    });
}

// The cast is unchecked: the pointer must come from FakeCommand or a class derived from it, in
// this process. A proxy or another implementation of IKV_Command would give undefined behaviour.
FakeCommand& FakeCommand::of(IKV_Command* command)
{
    return *static_cast<FakeCommand*>(command);
}

STDMETHODIMP FakeCommand::Connect()
{
    setConnected(true);
    return S_OK;
}

STDMETHODIMP FakeCommand::Disconnect()
{
    setConnected(false);
    return S_OK;
}

STDMETHODIMP FakeCommand::JoinTransaction(IKV_Transaction* transaction)
{
    std::lock_guard lock(m_lock);
    m_joined.emplace_back(transaction);
    return S_OK;
}

STDMETHODIMP FakeCommand::Execute(IKV_Transaction* transaction, SAFEARRAY* parameters, SAFEARRAY** results)
{
    return CKavrel::comOperation(IID_IKV_Command, [&] {
        CKavrel::requireArgument(results);
        *results = nullptr;
        ExecutedCall call;
        call.transaction = transaction;
        // The project and the status are queried before m_lock is taken, so the lock covers just
        // the command's own lists.
        call.announcedByProject = isAnnounced(project(), transaction);
        transaction->get_Status(&call.status);
        {
            kcl::detail::VariantArrayReader reader(parameters);
            // Copies the values, because the parameter array belongs to the caller and the record
            // outlives the call.
            for (long index = 0; index < reader.count(); ++index)
                call.parameters.emplace_back(reader.at(index));
        }
        {
            std::lock_guard lock(m_lock);
            // Compares with the latest join alone: after joining A and then B, an Execute with A
            // records false.
            call.joinedBefore = !m_joined.empty() && m_joined.back() == IKV_TransactionPtr(transaction);
            m_calls.push_back(call);
        }
        switch (m_results) {
        case CommandResults::echo:
            // The caller gets a separate array, so parameters and results can be destroyed
            // independently.
            check(SafeArrayCopy(parameters, results));
            break;
        case CommandResults::none:
            break;
        case CommandResults::fail:
            // Thrown after the record was stored, so tests can still inspect the failed execution.
            throw kcl::Exception(L"The board did not answer.", kBoardSilent);
        }
    });
}

std::vector<ExecutedCall> FakeCommand::calls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

IKV_CommandPtr CommandWithoutResource::create(const wchar_t* uid)
{
    // Connected and echoing, so the missing IKV_Resource is what sets it apart from an ordinary
    // working command.
    return configured<CommandWithoutResource>(uid, true, CommandResults::echo);
}

IKV_ProjectPtr CommandsProject::create(bool connected)
{
    CommandsProject* project = createObject<CommandsProject>();
    IKV_ProjectPtr result(static_cast<IKV_Project*>(project));
    project->m_connected = connected;
    return result;
}

// The monitor runs from here until FinalRelease, which ATL calls before the destructor, so it is
// stopped while m_transactions still exists.
HRESULT CommandsProject::FinalConstruct()
{
    m_transactions.startMonitor();
    return S_OK;
}

void CommandsProject::FinalRelease()
{
    m_transactions.stopMonitor();
}

STDMETHODIMP CommandsProject::IsConnected(VARIANT_BOOL* connected)
{
    if (!connected)
        return E_POINTER;
    *connected = m_connected ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CommandsProject::CreateTransaction(LONG lifespan, IKV_Transaction** transaction)
{
    return CKavrel::comOperation(CLSID_Project, [&] {
        CKavrel::requireArgument(transaction);
        // Stored before the connection check, so a refused request also leaves its lifespan
        // behind.
        lastLifespan = lifespan;
        if (!m_connected)
            throw CKavrel::EProject(CKavrel::errors::projectNotConnected);
        *transaction = m_transactions.createTransaction(lifespan).Detach();
    });
}

STDMETHODIMP CommandsProject::GetTransactions(SAFEARRAY** transactions)
{
    return CKavrel::comOperation(CLSID_Project, [&] {
        CKavrel::requireArgument(transactions);
        *transactions = m_transactions.transactions();
    });
}

// A null project is accepted and passed on; the tests use that for a component without any
// project.
IKV_ElectronicComponentPtr createComponent(IKV_Project* project)
{
    const IKV_ElectronicComponentPtr component = CKavrel::ElectronicComponentImp::create();
    const IKV_ProjectObjectPtr projectObject = component;
    check(projectObject->putref_Project(project));
    return component;
}

// Attaches the command as a feature first and then registers its name. The component must be an
// ElectronicComponentImp, as createComponent returns, because the last cast is unchecked.
void addCommand(IKV_ElectronicComponent* component, IKV_Command* command, const wchar_t* name)
{
    IKV_ElectronicComponentAccessor* accessor = nullptr;
    check(component->QueryInterface(IID_IKV_ElectronicComponentAccessor, reinterpret_cast<void**>(&accessor)));
    const IKV_ElectronicComponentFeaturePtr feature = command;
    // The result is kept and checked after Release, since check throws and would otherwise leak
    // the raw accessor pointer.
    const HRESULT hr = accessor->AddFeature(feature);
    accessor->Release();
    check(hr);
    static_cast<CKavrel::ElectronicComponentImp*>(component)->registerCommand(_bstr_t(name), command);
}

} // namespace commandstest
