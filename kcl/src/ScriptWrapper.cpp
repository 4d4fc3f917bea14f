#include "kcl/ScriptWrapper.h"

#include "ComPointers.h"
#include "kcl/VariantArray.h"

#include <memory>

namespace kcl {
namespace {

const wchar_t kProgId[] = L"ScriptCore.ScriptInterpreter";
const wchar_t kModule[] = L"CKAVRELMODULE";

// Null when the interpreter is not registered or refuses to be created or run.
IScriptInterpreterPtr createInterpreter()
{
    CLSID classId;
    if (FAILED(CLSIDFromProgID(kProgId, &classId)))
        return nullptr;
    detail::UnknownPtr object;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))) ||
        !object)
        return nullptr;
    if (FAILED(OleRun(object)))
        return nullptr;
    IScriptInterpreterPtr interpreter;
    if (FAILED(object->QueryInterface(__uuidof(IScriptInterpreter), reinterpret_cast<void**>(&interpreter))))
        return nullptr;
    return interpreter;
}

} // namespace

ScriptWrapper::ScriptWrapper() : m_interpreter(createInterpreter())
{
    check(m_interpreter->Create(_bstr_t(L"VBScript")));
    try {
        check(m_interpreter->AddModule(_bstr_t(kModule)));
    } catch (...) {
        // The destructor will not run: the engine must still be closed before the release.
        m_interpreter->Close();
        throw;
    }
}

ScriptWrapper::~ScriptWrapper()
{
    if (m_interpreter)
        m_interpreter->Close();
}

HRESULT ScriptWrapper::check(HRESULT result) const
{
    if (FAILED(result))
        _com_issue_errorex(result, m_interpreter, __uuidof(IScriptInterpreter));
    return result;
}

HRESULT ScriptWrapper::addCode(const _bstr_t& text)
{
    return check(m_interpreter->AddCode(_bstr_t(kModule), text));
}

_variant_t ScriptWrapper::execute(const _bstr_t& procedure, SAFEARRAY* arguments)
{
    _variant_t result;
    check(m_interpreter->ExecuteMethod(_bstr_t(kModule), procedure, arguments, &result));
    return result;
}

_variant_t ScriptWrapper::execute(const _bstr_t& procedure, const _variant_t& argument1,
                                  const _variant_t& argument2, const _variant_t& argument3)
{
    detail::NewVariantArray building(3);
    const _variant_t* arguments[] = {&argument1, &argument2, &argument3};
    for (int i = 0; i < 3; ++i) {
        if (FAILED(VariantCopy(&building.elements()[i], const_cast<_variant_t*>(arguments[i]))))
            _com_issue_error(E_OUTOFMEMORY);
    }
    const std::unique_ptr<SAFEARRAY, detail::SafeArrayDestroyer> array(building.release());
    return execute(procedure, array.get());
}

} // namespace kcl
