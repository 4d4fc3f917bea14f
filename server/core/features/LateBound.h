// Calls by name through an object's IDispatch, for the interfaces of which the server knows
// only the identity so far (the project's weak references, the chip database's objects).
#pragma once

#include <comdef.h>

namespace CKavrel {

// Invokes the method `name` without arguments and returns its result. A failure raises
// _com_error carrying `source` as the callee's identity and the callee's description.
_variant_t invokeByName(IDispatch* object, const wchar_t* name, const IID& source);

} // namespace CKavrel
