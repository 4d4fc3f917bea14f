// Running one script property of a chip-database script object: the property's VBScript source
// in a fresh interpreter, its procedure of the same name called with the component.
#pragma once

#include <comdef.h>

#include "CKavrel7Pointers.h"

namespace ScriptRunner {

// Raises _com_error (E_POINTER when no interpreter can be made, else the interpreter's error).
_variant_t runScriptSource(const _bstr_t& procedure, const _bstr_t& source, IDispatch* component);
_variant_t runScriptProperty(const _bstr_t& property, IKV_DatabaseObject* script, IKV_ElectronicComponent* component);

// The property's text; raises _com_error.
_bstr_t scriptText(IKV_DatabaseObject* script, const wchar_t* property);
bool hasProperty(IKV_DatabaseObject* script, const wchar_t* property);

} // namespace ScriptRunner
