#include "com/KavrelEngine.h"

#include "com/ChipDB.h"

#include <cstdio>
#include <vector>

namespace Kavrel {
namespace {

template <class Interface>
HRESULT notServedYet(Interface** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return E_NOTIMPL;
}

} // namespace

STDMETHODIMP CKavrelEngine::get_Interpreter(IInterpreter** interpreter) { return notServedYet(interpreter); }
STDMETHODIMP CKavrelEngine::get_Options(IOptions** options) { return notServedYet(options); }
STDMETHODIMP CKavrelEngine::get_ScriptCore(IScriptCore** core) { return notServedYet(core); }
STDMETHODIMP CKavrelEngine::get_TerminalEngine(ITerminalEngine** engine) { return notServedYet(engine); }
STDMETHODIMP CKavrelEngine::get_Messenger(IMessenger** messenger) { return notServedYet(messenger); }

STDMETHODIMP CKavrelEngine::get_ChipDB(IChipDB** chipDb)
{
    if (!chipDb)
        return E_POINTER;
    *chipDb = nullptr;
    try {
        ATL::CComObject<CChipDB>* object = nullptr;
        const HRESULT hr = ATL::CComObject<CChipDB>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        object->AddRef();
        const HRESULT queried = object->QueryInterface(IID_IChipDB, reinterpret_cast<void**>(chipDb));
        object->Release();
        return queried;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CKavrelEngine::get_Version(BSTR* version)
{
    if (!version)
        return E_POINTER;
    try {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(ATL::_pAtlModule->GetModuleInstance(), path, MAX_PATH);
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path, &handle);
        std::vector<BYTE> data(size ? size : 1);
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (!size || !GetFileVersionInfoW(path, 0, size, data.data()) ||
            !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info)
            return E_FAIL;
        wchar_t text[96];
        std::swprintf(text, 96, L"CKavrel5 Adapter %d.%d.%d.%d", HIWORD(info->dwProductVersionMS),
                      LOWORD(info->dwProductVersionMS), HIWORD(info->dwProductVersionLS),
                      LOWORD(info->dwProductVersionLS));
        *version = SysAllocString(text);
    } catch (...) {
        *version = SysAllocString(L"Unknown");
    }
    return S_OK;
}

} // namespace Kavrel
