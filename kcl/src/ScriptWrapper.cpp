#include "kcl/ScriptWrapper.h"

#include "ComPointers.h"
#include "kcl/VariantArray.h"

#include <cwchar>
#include <memory>

namespace kcl {
namespace {

const wchar_t kProgId[] = L"ScriptCore.ScriptInterpreter";
const wchar_t kModule[] = L"CKAVRELMODULE";

// The interpreter is registered for the neutral apartment, whose objects run on the calling
// thread. Wine has no neutral apartment and hosts such an object in the main apartment, so a
// worker's script would run on the GUI thread: the object is made through its library's class
// object here, in the calling thread. Null when the library cannot be reached.
detail::UnknownPtr createInThisThread(const CLSID& classId)
{
    wchar_t key[64] = L"CLSID\\";
    StringFromGUID2(classId, key + 6, 40);
    wcscat(key, L"\\InprocServer32");
    wchar_t library[MAX_PATH] = {};
    LONG size = sizeof library;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, key, library, &size) != ERROR_SUCCESS)
        return nullptr;
    // Kept loaded for the process's life, as COM keeps the libraries of its objects.
    HMODULE module = LoadLibraryW(library);
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto getClassObject = module ? reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject")) : nullptr;
    IClassFactory* factory = nullptr;
    if (!getClassObject || FAILED(getClassObject(classId, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return nullptr;
    detail::UnknownPtr object;
    factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
    factory->Release();
    return object;
}

} // namespace

IScriptInterpreterPtr createScriptInterpreter()
{
    CLSID classId;
    if (FAILED(CLSIDFromProgID(kProgId, &classId)))
        return nullptr;
    detail::UnknownPtr object = createInThisThread(classId);
    if (!object &&
        (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))) ||
         !object))
        return nullptr;
    if (FAILED(OleRun(object)))
        return nullptr;
    IScriptInterpreterPtr interpreter;
    if (FAILED(object->QueryInterface(__uuidof(IScriptInterpreter), reinterpret_cast<void**>(&interpreter))))
        return nullptr;
    return interpreter;
}

ScriptWrapper::ScriptWrapper() : m_interpreter(createScriptInterpreter())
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
    const _variant_t* arguments[] = {&argument1, &argument2, &argument3};
    return executeWith(procedure, arguments, 3);
}

_variant_t ScriptWrapper::callMethod(const _bstr_t& procedure, const _variant_t& argument)
{
    const _variant_t* arguments[] = {&argument};
    return executeWith(procedure, arguments, 1);
}

_variant_t ScriptWrapper::executeWith(const _bstr_t& procedure, const _variant_t* const* arguments, long count)
{
    detail::NewVariantArray building(count);
    for (long i = 0; i < count; ++i) {
        if (FAILED(VariantCopy(&building.elements()[i], const_cast<_variant_t*>(arguments[i]))))
            _com_issue_error(E_OUTOFMEMORY);
    }
    const std::unique_ptr<SAFEARRAY, detail::SafeArrayDestroyer> array(building.release());
    return execute(procedure, array.get());
}

} // namespace kcl
