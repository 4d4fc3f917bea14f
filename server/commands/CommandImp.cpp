/*
 * Implements the common part of a command: its input and output descriptions and the frame around
 * its execution. Execute takes the lock, checks the arguments against the input descriptions, runs
 * the virtual execute through runAttempts and checks the results against the output descriptions.
 * Descriptions cross the interface as arrays of VT_DISPATCH elements and are kept as lists of
 * smart pointers; describe fills both lists from plain field records through the same public
 * setters that outside callers use.
 */
#include "CommandImp.h"

#include "CommandErrors.h"
#include "ComOperation.h"
#include "ParameterCheck.h"
#include "ValueDescriptionImp.h"

#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <stdexcept>

namespace CKavrel {
namespace {

// The descriptions of a caller's array: every element exactly VT_DISPATCH with
// IKV_ValueDescription; a malformed array is "Unknown reason.".
CommandImp::Descriptions descriptionsOf(SAFEARRAY* array)
{
    VARTYPE type = VT_EMPTY;
    LONG lower = 0;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT ||
        FAILED(SafeArrayGetLBound(array, 1, &lower)) || lower != 0)
        throw std::invalid_argument("malformed description array");
    const kcl::detail::VariantArrayReader reader(array);
    CommandImp::Descriptions list;
    for (long i = 0; i < reader.count(); ++i) {
        const VARIANT& element = reader.at(i);
        IKV_ValueDescriptionPtr description;
        // The HRESULT can be ignored because a failed query leaves the pointer null, which the
        // next test turns into an error. A successful one hands over a reference that the smart
        // pointer releases.
        if (V_VT(&element) == VT_DISPATCH && V_DISPATCH(&element))
            V_DISPATCH(&element)->QueryInterface(IID_IKV_ValueDescription, reinterpret_cast<void**>(&description));
        if (!description)
            throw ECommonCommandImp(errors::commandInvalidDescriptors);
        list.push_back(description);
    }
    return list;
}

bool isTimeOut(std::exception_ptr failure) noexcept
{
    return failureCode(failure) == kTimeOutCode;
}

} // namespace

HRESULT failureCode(std::exception_ptr failure) noexcept
{
    // Rethrowing is the way to learn the type behind an exception_ptr. Exceptions of other types
    // give S_OK, meaning "no code known" rather than success.
    try {
        std::rethrow_exception(failure);
    } catch (const _com_error& error) {
        return error.Error();
    } catch (const kcl::Exception& error) {
        return error.code();
    } catch (...) {
        return S_OK;
    }
}

IKV_ValueDescriptionPtr createValueDescription(const ValueDescriptionFields& fields)
{
    ATL::CComObject<ValueDescriptionImp>* created = nullptr;
    const HRESULT hr = ATL::CComObject<ValueDescriptionImp>::CreateInstance(&created);
    if (FAILED(hr))
        _com_issue_error(hr);
    // CreateInstance returns an object with a reference count of zero; this pointer takes the
    // first reference, and from here on a throw frees the object.
    IKV_ValueDescriptionPtr description(static_cast<IKV_ValueDescription*>(created));
    const auto flag = [](bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; };
    description->put_Name(_bstr_t(fields.name));
    if (FAILED(description->put_Type(fields.type)))
        _com_issue_errorex(E_INVALIDARG, description, IID_IKV_ValueDescription);
    description->put_MinValue(fields.minValue);
    description->put_MaxValue(fields.maxValue);
    description->put_IsArray(flag(fields.isArray));
    description->put_IsOptional(flag(fields.isOptional));
    description->put_IsRepeatable(flag(fields.isRepeatable));
    description->put_AllowEmpty(flag(fields.allowEmpty));
    return description;
}

CommandImp::CommandImp() = default;
CommandImp::~CommandImp() = default;

HRESULT CommandImp::getDescriptions(SAFEARRAY** descriptions, const Descriptions& list)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(descriptions);
        kcl::detail::NewVariantArray array(static_cast<long>(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            V_VT(&array.elements()[i]) = VT_DISPATCH;
            V_DISPATCH(&array.elements()[i]) = list[i];
            // The array releases its elements when it is destroyed, so each needs a reference
            // besides the one held by the list. descriptionsOf lets no null pointer into a list.
            list[i].GetInterfacePtr()->AddRef();
        }
        *descriptions = array.release();
    });
}

HRESULT CommandImp::setDescriptions(SAFEARRAY* descriptions, Descriptions& list)
{
    // The new list is complete before it is assigned, so a rejected array leaves the old
    // descriptions in place.
    return comOperation(IID_IKV_Command, [&] { list = descriptionsOf(descriptions); });
}

STDMETHODIMP CommandImp::GetInputDescriptions(SAFEARRAY** descriptions)
{
    return getDescriptions(descriptions, m_inputs);
}

STDMETHODIMP CommandImp::SetInputDescriptions(SAFEARRAY* descriptions)
{
    return setDescriptions(descriptions, m_inputs);
}

STDMETHODIMP CommandImp::GetOutputDescriptions(SAFEARRAY** descriptions)
{
    return getDescriptions(descriptions, m_outputs);
}

STDMETHODIMP CommandImp::SetOutputDescriptions(SAFEARRAY* descriptions)
{
    return setDescriptions(descriptions, m_outputs);
}

STDMETHODIMP CommandImp::Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    return comOperation(IID_IKV_Command, [&] {
        // Held across the checks and all attempts, so a retry cannot interleave with another
        // Execute on the same command.
        ztk::single_lock lock(m_lock, true);
        if (m_argumentCheck)
            checkValues(arguments, m_inputs);
        runAttempts(transaction, arguments, results);
        // Switching the argument check off also switches off the check of the results.
        if (!m_argumentCheck)
            return;
        try {
            checkValues(results ? *results : nullptr, m_outputs);
        } catch (...) {
            // A caller gets no results with a failure.
            if (results && *results) {
                SafeArrayDestroy(*results);
                *results = nullptr;
            }
            throw;
        }
    });
}

void CommandImp::runAttempts(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    long left = m_attempts;
    for (;;) {
        // Counted down before the attempt: with m_attempts of 3, left is 2, 1 and 0, and the third
        // time-out is passed on. A count of 0 still runs the command once.
        --left;
        try {
            execute(transaction, arguments, results);
            return;
        } catch (...) {
            // Only a time-out is worth another attempt; any other failure leaves at once with its
            // original exception.
            if (left <= 0 || !isTimeOut(std::current_exception()))
                throw;
        }
    }
}

STDMETHODIMP CommandImp::GetResultText(SAFEARRAY*, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        *text = SysAllocString(L"Command successfully executed\r\n");
    });
}

void CommandImp::execute(IKV_Transaction*, SAFEARRAY*, SAFEARRAY**)
{
    throw ECommonCommandImp(errors::commandNotImplemented);
}

void CommandImp::describe(std::initializer_list<ValueDescriptionFields> inputs,
                          std::initializer_list<ValueDescriptionFields> outputs)
{
    const auto setList = [](std::initializer_list<ValueDescriptionFields> fields, auto setter) {
        kcl::detail::NewVariantArray array(static_cast<long>(fields.size()));
        long i = 0;
        for (const ValueDescriptionFields& field : fields) {
            V_VT(&array.elements()[i]) = VT_DISPATCH;
            // Detach passes the pointer's reference to the array, so no AddRef is needed here,
            // unlike in getDescriptions.
            V_DISPATCH(&array.elements()[i]) = createValueDescription(field).Detach();
            ++i;
        }
        SAFEARRAY* list = array.release();
        const HRESULT hr = setter(list);
        // The setter reports failure by HRESULT and has taken its own references, so the array is
        // destroyed on both outcomes before an error is raised.
        SafeArrayDestroy(list);
        if (FAILED(hr))
            _com_issue_error(hr);
    };
    setList(inputs, [this](SAFEARRAY* list) { return SetInputDescriptions(list); });
    // Runs after the inputs are stored; if it fails, the new input descriptions stay set.
    setList(outputs, [this](SAFEARRAY* list) { return SetOutputDescriptions(list); });
}

} // namespace CKavrel
