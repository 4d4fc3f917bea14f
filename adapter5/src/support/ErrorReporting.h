// Failures of automation methods as COM error information with the method's interface IID.
#pragma once

#include "kcl/Exception.h"
#include "ncl/Exceptions.h"

#include <comdef.h>

namespace Kavrel {

// Source: the HRESULT as a signed decimal number; Description: the error's own. E_FAIL.
HRESULT reportError(const _com_error& error, REFIID iid);
// Source: the exception's name; Description: its message. E_FAIL.
HRESULT reportError(const ncl::NCLException& exception, REFIID iid);
// Description: the message (also logged); the exception's own HRESULT.
HRESULT reportError(const kcl::Exception& exception, REFIID iid);
// Source: "Unknow"; Description: the text. E_FAIL.
HRESULT reportError(const char* text, REFIID iid);

// Error information and the log line of a class-library failure; its HRESULT to return.
HRESULT setErrorInfoFromException(const kcl::Exception& exception, REFIID iid);

// Runs body, reporting whatever it throws against iid.
template <class Body>
HRESULT guarded(REFIID iid, Body&& body) noexcept
{
    try {
        return body();
    } catch (const _com_error& error) {
        return reportError(error, iid);
    } catch (const ncl::NCLException& exception) {
        return reportError(exception, iid);
    } catch (const kcl::Exception& exception) {
        return reportError(exception, iid);
    } catch (const std::exception& exception) {
        return reportError(exception.what(), iid);
    } catch (...) {
        return reportError("Unknown", iid);
    }
}

} // namespace Kavrel
