// Smart pointers of the object model's shared interfaces (g++ has no #import). A failing call
// made through one returns its HRESULT; pass it to _com_issue_errorex with the pointer so that
// the _com_error carries the callee's error information.
#pragma once

#include "CKavrel7.h"

#include <comdef.h>

_COM_SMARTPTR_TYPEDEF(IKV_BigInteger, IID_IKV_BigInteger);
_COM_SMARTPTR_TYPEDEF(IKV_ValueDescription, IID_IKV_ValueDescription);
