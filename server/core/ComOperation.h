// The body of every COM operation of the object model: the operation runs inside a handler
// that turns each kind of failure into the HRESULT, the thread's error information and a line
// of the error log.
//
//   STDMETHODIMP CThing::Do(LONG value)
//   {
//       return CKavrel::comOperation(CLSID_Thing, [&] { m_thing.use(value); });
//   }
//
// The operation may return nothing (S_OK) or its own HRESULT.
#pragma once

#include <kcl/ComErrorInfo.h>
#include <kcl/Exception.h>

#include <comdef.h>

#include <type_traits>

namespace CKavrel {

// Reports a failure: error information with `guid`, the log line, the exception's HRESULT.
inline HRESULT reportFailure(const kcl::Exception& failure, const GUID& guid) noexcept
{
    try {
        return kcl::setComErrorInfo(failure, guid);
    } catch (...) {
        return E_FAIL; // no memory even for the report
    }
}

// `context` names the operation in the report of a failed call to another interface; most
// operations give none.
template <class Operation>
HRESULT comOperation(const GUID& guid, Operation&& operation, const wchar_t* context = L"") noexcept
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Operation&>>) {
            operation();
            return S_OK;
        } else {
            return operation();
        }
    } catch (const _com_error& error) {
        try {
            return reportFailure(kcl::ComException(error, context), guid);
        } catch (...) {
            return reportFailure(kcl::Exception(), guid);
        }
    } catch (const kcl::Exception& failure) {
        return reportFailure(failure, guid);
    } catch (...) {
        return reportFailure(kcl::Exception(), guid);
    }
}

// An out-pointer or array argument that must not be null.
template <class T>
void requireArgument(const T* argument)
{
    if (!argument)
        throw kcl::Exception::invalidParameter();
}

} // namespace CKavrel
