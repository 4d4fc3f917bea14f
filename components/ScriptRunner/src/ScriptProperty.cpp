/*
 * Reads text and presence of properties on a database script object and runs such text as script
 * source. runScriptProperty fetches the text under the procedure's own name and passes it to
 * runScriptSource, which loads it into a new wrapper and calls the procedure. Failed property
 * calls become _com_error.
 */
#include "ScriptProperty.h"

#include "kcl/ScriptWrapper.h"

namespace ScriptRunner {

_bstr_t scriptText(IKV_DatabaseObject* script, const wchar_t* property)
{
    BSTR text = nullptr;
    const HRESULT result = script->GetProperty(_bstr_t(property), &text);
    if (FAILED(result))
        _com_issue_errorex(result, script, IID_IKV_DatabaseObject);
    // false hands the BSTR over without a copy; the _bstr_t frees it.
    return _bstr_t(text, false);
}

bool hasProperty(IKV_DatabaseObject* script, const wchar_t* property)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    const HRESULT result = script->HasProperty(_bstr_t(property), &present);
    if (FAILED(result))
        _com_issue_errorex(result, script, IID_IKV_DatabaseObject);
    return present == VARIANT_TRUE;
}

_variant_t runScriptSource(const _bstr_t& procedure, const _bstr_t& source, IDispatch* component)
{
    const ztk::auto_ptr<kcl::ScriptWrapper> wrapper(new kcl::ScriptWrapper());
    wrapper->addCode(source);
    // true adds a reference for the argument, so the caller keeps its own.
    return wrapper->callMethod(procedure, _variant_t(component, true));
}

_variant_t runScriptProperty(const _bstr_t& property, IKV_DatabaseObject* script, IKV_ElectronicComponent* component)
{
    return runScriptSource(property, scriptText(script, property), component);
}

} // namespace ScriptRunner
