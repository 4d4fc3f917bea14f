// VBScript through the system's script interpreter ("ScriptCore.ScriptInterpreter"): one
// interpreter, one module "CKAVRELMODULE". Calls on one wrapper come from one thread at a time.
#pragma once

#include <ztk/auto_ptr.h>
#include <ztk/crit_sect.h>
#include <ztk/ref_obj.h>

#include <windows.h>
#include <comdef.h>

#include <ScriptInterpreter.h>

namespace kcl {

_COM_SMARTPTR_TYPEDEF(IScriptInterpreter, __uuidof(IScriptInterpreter));

// A new "ScriptCore.ScriptInterpreter", run; null when it is not registered or refuses to be
// created or run.
IScriptInterpreterPtr createScriptInterpreter();

class ScriptWrapper : public ztk::ref_obj {
public:
    // Raises _com_error: E_POINTER when the interpreter cannot be created, else the
    // interpreter's failure with its error information.
    ScriptWrapper();
    ~ScriptWrapper() override;

    HRESULT addCode(const _bstr_t& text);
    // Calls a procedure of the module with a one-dimensional array of VARIANT arguments.
    _variant_t execute(const _bstr_t& procedure, SAFEARRAY* arguments);
    _variant_t execute(const _bstr_t& procedure, const _variant_t& argument1, const _variant_t& argument2,
                       const _variant_t& argument3);
    // Calls a procedure of the module with one argument.
    _variant_t callMethod(const _bstr_t& procedure, const _variant_t& argument);

private:
    HRESULT check(HRESULT result) const;
    // The arguments copied into a new array (lower bound 0) for the call.
    _variant_t executeWith(const _bstr_t& procedure, const _variant_t* const* arguments, long count);

    IScriptInterpreterPtr m_interpreter;
    ztk::crit_sect m_lock;
};

} // namespace kcl
