// The error road of every COM method: a caught failure becomes the method's HRESULT, the
// calling thread's error information and one line in the error log.
#pragma once

#include "kcl/Exception.h"

namespace kcl {

// Installs error information with `interfaceId` as its GUID and the exception's message as
// its description, logs the message at error severity 1 and returns the exception's code.
// E_FAIL, with nothing logged, when no error-information object can be created.
HRESULT setComErrorInfo(const Exception& exception, const GUID& interfaceId);

} // namespace kcl
