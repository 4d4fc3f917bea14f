/*
 * Runs one late-bound command call from the script's DISPPARAMS to its VARIANT result.
 * callCommand() refuses a disconnected command, puts the arguments in order, converts them, opens
 * a transaction on the project, joins the command to it, executes, closes and only then delivers
 * the results. The helpers throw _com_error on failure; callCommand() catches it, closes the
 * transaction if one is open and fills in the EXCEPINFO through raise().
 */
#include "CommandCall.h"

#include "ParameterConvertor.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/VariantArray.h>

namespace CKavrel {
namespace {

// As milliseconds this is 268,435,455, or about three days.
const LONG kCallLifespanMs = 0x0FFFFFFF;

// A null object and a missing interface end alike, in E_POINTER, so callers can use the pointer
// unchecked.
template <class Interface>
_com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> required(IUnknown* object)
{
    _com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> result;
    if (!object || FAILED(object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&result))))
        _com_issue_error(E_POINTER);
    return result;
}

// The argument values in the order the script wrote them (DISPPARAMS holds them last first);
// references are followed, so nothing points into the caller's frame after the call.
SafeArrayOwner argumentArray(const DISPPARAMS* params)
{
    const UINT count = params && params->rgvarg ? params->cArgs : 0;
    kcl::detail::NewVariantArray array(static_cast<long>(count));
    for (UINT index = 0; index < count; ++index) {
        // With three arguments, element 0 comes from rgvarg[2] and element 2 from rgvarg[0].
        const HRESULT hr = VariantCopyInd(&array.elements()[index], &params->rgvarg[count - 1 - index]);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    return ownedArray(array.release());
}

IKV_TransactionPtr createTransaction(IKV_Project* project)
{
    const IKV_TransactionManagerPtr manager = required<IKV_TransactionManager>(project);
    IKV_Transaction* transaction = nullptr;
    const HRESULT hr = manager->CreateTransaction(kCallLifespanMs, &transaction);
    if (FAILED(hr))
        _com_issue_errorex(hr, manager, IID_IKV_TransactionManager);
    // The false takes over the reference that CreateTransaction returned, without adding another.
    return IKV_TransactionPtr(transaction, false);
}

void join(IKV_Command* command, IKV_Transaction* transaction)
{
    const IKV_ResourcePtr resource = required<IKV_Resource>(command);
    const HRESULT hr = resource->JoinTransaction(transaction);
    if (FAILED(hr))
        _com_issue_errorex(hr, resource, IID_IKV_Resource);
}

SafeArrayOwner execute(IKV_Command* command, IKV_Transaction* transaction, SAFEARRAY* parameters)
{
    SAFEARRAY* results = nullptr;
    const HRESULT hr = command->Execute(transaction, parameters, &results);
    if (FAILED(hr))
        _com_issue_errorex(hr, command, IID_IKV_Command);
    // The array gets its owner before the check, so it is freed if the check throws.
    SafeArrayOwner owner = ownedArray(results);
    requireVariantArray(results);
    return owner;
}

void close(IKV_Transaction* transaction)
{
    const HRESULT hr = transaction->Close();
    if (FAILED(hr))
        _com_issue_errorex(hr, transaction, IID_IKV_Transaction);
}

// A failed call leaves no transaction open; a failing Close adds nothing to the report.
void closeAfterFailure(IKV_TransactionPtr& transaction) noexcept
{
    if (transaction)
        transaction->Close();
    transaction = nullptr;
}

_bstr_t sourceOf(const ComponentCommandInfo& command)
{
    return command.name.length() ? command.name : _bstr_t(L"ElectronicComponentImp::invokeCustom ");
}

HRESULT raise(EXCEPINFO* exception, const _bstr_t& source, const _bstr_t& description, HRESULT code) noexcept
{
    try {
        kcl::Log::error(5, kcl::format(L"%s: %s", source.length() ? static_cast<const wchar_t*>(source) : L"",
                                       description.length() ? static_cast<const wchar_t*>(description) : L"")
                               .c_str());
    } catch (...) {
        // the report goes to the caller all the same
    }
    if (exception) {
        *exception = EXCEPINFO{};
        // SysAllocString returns null for a null pointer, so an empty _bstr_t leaves the field
        // null. The real error code travels in scode, since the return value is DISP_E_EXCEPTION
        // either way.
        exception->bstrSource = SysAllocString(static_cast<const wchar_t*>(source));
        exception->bstrDescription = SysAllocString(static_cast<const wchar_t*>(description));
        exception->scode = code;
    }
    return DISP_E_EXCEPTION;
}

void deliver(SafeArrayOwner results, VARIANT* result)
{
    if (!result)
        return;
    // The result is initialised, not cleared, so old contents are not freed. Without a results
    // array it stays VT_EMPTY.
    VariantInit(result);
    if (results) {
        V_VT(result) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(result) = results.release();
    }
}

} // namespace

HRESULT callCommand(const ComponentCommandInfo& command, IKV_Project* project, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, UINT* argError) noexcept
{
    if (!(flags & DISPATCH_METHOD)) {
        if (argError)
            *argError = 0;
        return DISP_E_TYPEMISMATCH;
    }
    // Needed although the id was found: ComponentCommands::idOf() gives out an id even when no
    // command of that name is connected.
    if (!isConnected(command.command))
        return raise(exception, command.name, L"Command exists but is not connected.", E_FAIL);

    IKV_TransactionPtr transaction;
    try {
        // Conversion comes before the transaction, so bad arguments fail without opening one.
        const SafeArrayOwner converted = convertParameters(command.command, argumentArray(params).get());
        transaction = createTransaction(project);
        join(command.command, transaction);
        SafeArrayOwner results = execute(command.command, transaction, converted.get());
        close(transaction);
        // Dropping the closed transaction keeps the handlers from closing it again if a later step
        // throws.
        transaction = nullptr;
        deliver(std::move(results), result);
        return S_OK;
    } catch (const _com_error& error) {
        closeAfterFailure(transaction);
        try {
            _bstr_t source = sourceOf(command);
            // A command "Read" whose error source is "Port" is reported as "Read", a line break
            // and "Port". If building this text throws, the inner handler still reports the code,
            // with empty texts.
            if (error.Source().length())
                source += _bstr_t(L"\n") + error.Source();
            return raise(exception, source, error.Description(), error.Error());
        } catch (...) {
            return raise(exception, _bstr_t(), _bstr_t(), error.Error());
        }
    } catch (...) {
        closeAfterFailure(transaction);
        try {
            return raise(exception, sourceOf(command), L"Unexpected unknown error.", E_UNEXPECTED);
        } catch (...) {
            return raise(exception, _bstr_t(), _bstr_t(), E_UNEXPECTED);
        }
    }
}

} // namespace CKavrel
