/*
 * Runs a script text and returns the value of its MAIN as a VARIANT. Each call builds a fresh
 * control, sets it up in a fixed order, adds the objects and the code, and then evaluates MAIN.
 * The stored window reaches every run when it is not zero, while the terminal is only held for the
 * client. Failures come back as E_FAIL, with the script's own error preferred over the exception
 * that reported it.
 */
#include "com/ScriptCore.h"

#include "com/Interpreter.h"
#include "com/Messenger.h"
#include "com/NewObject.h"
#include "com/Options.h"
#include "com/ScriptControl.h"
#include "support/ErrorReporting.h"

#include <memory>

namespace Kavrel {
namespace {

// A new object of the engine's class as its IDispatch; a failed creation raises its HRESULT.
template <class Class>
ATL::CComPtr<IDispatch> scriptObject(const EngineRef& engine)
{
    ATL::CComPtr<IDispatch> object;
    const HRESULT hr = newSharing<Class>(engine, IID_IDispatch, &object);
    if (FAILED(hr))
        _com_issue_error(hr);
    return object;
}

} // namespace

STDMETHODIMP CScriptCore::get_hWnd(long* window)
{
    if (!window)
        return E_POINTER;
    *window = m_window;
    return S_OK;
}

STDMETHODIMP CScriptCore::put_hWnd(long window)
{
    m_window = window;
    return S_OK;
}

STDMETHODIMP CScriptCore::get_Terminal(ITerminal** terminal)
{
    if (!terminal)
        return E_POINTER;
    *terminal = nullptr;
    // Without a stored terminal this succeeds with a null pointer, so the caller must test the
    // pointer and not only the result.
    return m_terminal ? m_terminal->QueryInterface(IID_ITerminal, reinterpret_cast<void**>(terminal)) : S_OK;
}

STDMETHODIMP CScriptCore::put_Terminal(ITerminal* terminal)
{
    m_terminal = terminal;
    return S_OK;
}

STDMETHODIMP CScriptCore::Execute(BSTR code, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    // Done before anything can fail, so the caller holds an empty VARIANT on each later failure
    // path.
    VariantInit(result);
    // Declared outside the main try block because its handler still reads the script error from
    // the control. Creation has its own handler, so the later one never meets a null control.
    std::unique_ptr<ScriptControl> control;
    try {
        control = std::make_unique<ScriptControl>();
    } catch (...) {
        return E_FAIL;
    }
    try {
        control->setLanguage(L"VBSCRIPT");
        control->setTimeout(60000);
        control->setAllowUI(true);
        if (m_window != 0)
            control->setSiteWindow(m_window);
        // The objects go in before the code, because addCode runs statements that stand outside
        // procedures at once and these may already use the names.
        control->addObject(L"Interpreter", scriptObject<CInterpreter>(m_engine), true);
        control->addObject(L"Messenger", scriptObject<CMessenger>(m_engine), true);
        control->addObject(L"Options", scriptObject<COptions>(m_engine), false);
        control->addCode(code);
        _variant_t value = control->eval(L"MAIN");
        *result = value.Detach();
        return S_OK;
    } catch (...) {
        if (reportScriptError(*control))
            return E_FAIL;
        // Rethrows the exception still being handled, only to sort it by type.
        try {
            throw;
        } catch (const ncl::NCLException& exception) {
            return reportError(exception, IID_IScriptCore);
        } catch (const _com_error& error) {
            // The failing call's own error information stays set for the caller.
            if (error.ErrorInfo())
                SetErrorInfo(0, error.ErrorInfo());
            return E_FAIL;
        } catch (...) {
            return E_FAIL;
        }
    }
}

} // namespace Kavrel
