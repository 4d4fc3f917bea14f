// Smart pointers of the object model's shared interfaces, as the server code uses them.
#pragma once

#include "CKavrel7Pointers.h"

_COM_SMARTPTR_TYPEDEF(IUnknown, IID_IUnknown);
_COM_SMARTPTR_TYPEDEF(IDispatch, IID_IDispatch);
