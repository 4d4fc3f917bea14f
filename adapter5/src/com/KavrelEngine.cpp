/*
 * Implements the top-level COM object from which a client obtains the interpreter, options,
 * messenger, script core and terminal engine objects. FinalConstruct creates one engine state, and
 * each of those getters passes a reference to it into a new object, so what one of them does to
 * the engine is seen by the others. The chip database object gets no engine state, and the version
 * comes from the module's own resource.
 */
#include "com/KavrelEngine.h"

#include "com/ChipDB.h"
#include "com/Interpreter.h"
#include "com/Messenger.h"
#include "com/NewObject.h"
#include "com/Options.h"
#include "com/ScriptCore.h"
#include "com/TerminalEngine.h"

#include <ErrorInfoHook.h>

#include <cstdio>
#include <vector>

namespace Kavrel {
namespace {

// The channel hook that carries a local server's error information lives in this module, which
// therefore stays loaded once it is registered.
void receiveServerErrorInfo()
{
    // The initialiser runs once per process, however many engines are created, and the function's
    // own address selects the module to pin. Without the pin the hook is not installed, since it
    // would point at unmapped code after an unload.
    static const bool pinned = [] {
        HMODULE self = nullptr;
        return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                  reinterpret_cast<LPCWSTR>(&receiveServerErrorInfo), &self) != FALSE;
    }();
    if (pinned)
        comsupp::installErrorInfoHook();
}

} // namespace

HRESULT CKavrelEngine::FinalConstruct()
{
    try {
        m_engine = EngineRef(new EngineImplementation);
        receiveServerErrorInfo();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CKavrelEngine::get_Interpreter(IInterpreter** interpreter)
{
    return newSharing<CInterpreter>(m_engine, IID_IInterpreter, interpreter);
}

STDMETHODIMP CKavrelEngine::get_Options(IOptions** options)
{
    return newSharing<COptions>(m_engine, IID_IOptions, options);
}

STDMETHODIMP CKavrelEngine::get_Messenger(IMessenger** messenger)
{
    return newSharing<CMessenger>(m_engine, IID_IMessenger, messenger);
}

STDMETHODIMP CKavrelEngine::get_ScriptCore(IScriptCore** core)
{
    return newSharing<CScriptCore>(m_engine, IID_IScriptCore, core);
}

STDMETHODIMP CKavrelEngine::get_TerminalEngine(ITerminalEngine** engine)
{
    return newSharing<CTerminalEngine>(m_engine, IID_ITerminalEngine, engine);
}

STDMETHODIMP CKavrelEngine::get_ChipDB(IChipDB** chipDb)
{
    return newObject<CChipDB>(IID_IChipDB, chipDb, [](CChipDB&) {});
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
        // The order matters: a size of 0 ends the test before the one-byte buffer is used. On
        // success `info` points into `data`, so it is valid only while the vector lives.
        if (!size || !GetFileVersionInfoW(path, 0, size, data.data()) ||
            !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info)
            return E_FAIL;
        wchar_t text[96];
        // Each DWORD packs two numbers: 0x00050002 and 0x0001000A give 5.2.1.10.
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
