// The Active Scripting host "ScriptCore.ScriptInterpreter": one engine chosen by language name,
// code modules, host objects as named items, and every script error turned into COM error
// information. Takes no lock of its own: calls from several threads are not serialised.
#pragma once

#include <atlcom.h>
#include <activscp.h>

#include <ScriptCoreLib.h>

#include <map>
#include <string>
#include <vector>

namespace ScriptCore {

inline constexpr wchar_t kInterpreterProgId[] = L"ScriptCore.ScriptInterpreter.1";

// The object acts as the engine's site as well as the host's interface, so the engine calls back
// into the same instance that is serving a host call. CComMultiThreadModel makes the reference
// count interlocked and protects nothing else.
class ATL_NO_VTABLE CScriptInterpreter
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CScriptInterpreter, &CLSID_ScriptInterpreter>,
      public ISupportErrorInfoImpl<&IID_IScriptInterpreter>,
      public IActiveScriptSite,
      public IActiveScriptSiteWindow,
      public IScriptInterpreter {
public:
    // Under the Neutral model a call runs on the caller's own thread without a switch, so two
    // threads can be inside one object at once.
    static constexpr ATL::ClassRegistration registration{.description = L"ScriptInterpreter Class",
                                                         .progId = kInterpreterProgId,
                                                         .versionIndependentProgId = L"ScriptCore.ScriptInterpreter",
                                                         .threadingModel = L"Neutral",
                                                         .appIdValue = true};

    // ATL answers IUnknown with the first entry, which therefore has to stay a plain
    // COM_INTERFACE_ENTRY.
    BEGIN_COM_MAP(CScriptInterpreter)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IActiveScriptSite)
        COM_INTERFACE_ENTRY(IActiveScriptSiteWindow)
        COM_INTERFACE_ENTRY_IID(IID_IScriptInterpreter, IScriptInterpreter)
    END_COM_MAP()

    // IScriptInterpreter
    STDMETHOD(Create)(BSTR language) override;
    // May be called twice. Afterwards calls that need the engine fail with E_FAIL until Create
    // starts a new one.
    STDMETHOD(Close)() override;
    STDMETHOD(AddModule)(BSTR moduleName) override;
    STDMETHOD(AddCode)(BSTR moduleName, BSTR code) override;
    // A null array means no arguments. Otherwise its elements must be VARIANTs, with any lower
    // bound, in the order of the procedure's parameters.
    STDMETHOD(ExecuteMethod)(BSTR moduleName, BSTR methodName, SAFEARRAY* arguments, VARIANT* result) override;
    STDMETHOD(AddNamedItem)(BSTR name, LONG flags, IUnknown* object) override;
    STDMETHOD(ExecuteCode)(BSTR moduleName, BSTR code) override;

    // IActiveScriptSite
    STDMETHOD(GetLCID)(LCID* lcid) override;
    STDMETHOD(GetItemInfo)(LPCOLESTR name, DWORD mask, IUnknown** unknownOut, ITypeInfo** typeInfoOut) override;
    STDMETHOD(GetDocVersionString)(BSTR* version) override;
    STDMETHOD(OnScriptTerminate)(const VARIANT* result, const EXCEPINFO* exception) override;
    STDMETHOD(OnStateChange)(SCRIPTSTATE state) override;
    STDMETHOD(OnScriptError)(IActiveScriptError* error) override;
    STDMETHOD(OnEnterScript)() override;
    STDMETHOD(OnLeaveScript)() override;

    // IActiveScriptSiteWindow
    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(EnableModeless)(BOOL enable) override;

private:
    // The files being added by the #include directives that enclose the current text.
    struct IncludeChain {
        std::vector<std::wstring> files;
        // Counts nesting, not files: a chain deeper than 64 levels is refused even if its files
        // all differ.
        int depth = 0;
    };

    void beginOperation();
    HRESULT reportError(const std::wstring& text);
    HRESULT reportUnlessReported(const wchar_t* text, HRESULT code);
    void releaseEngine();
    DWORDLONG sourceContext();

    HRESULT addCode(BSTR moduleName, const wchar_t* code, std::size_t length, IncludeChain& chain);
    HRESULT runDirective(BSTR moduleName, const std::wstring& name, const std::wstring& argument,
                         IncludeChain& chain);
    HRESULT evaluateToText(BSTR moduleName, const std::wstring& expression, const wchar_t* directive,
                           std::wstring& text);
    HRESULT includeFile(BSTR moduleName, const std::wstring& fileName, IncludeChain& chain);
    HRESULT addPlainCode(const std::wstring& code, BSTR moduleName);
    HRESULT evaluateExpression(const std::wstring& expression, BSTR moduleName, VARIANT* value);
    // IDispatch expects the last argument first, hence the reversed list. The caller's array keeps
    // ownership of its values.
    HRESULT prepareArguments(SAFEARRAY* arguments, std::vector<VARIANT>& reversed);

    // Each entry holds a reference to its host object. The keys compare by case, so "Store" and
    // "store" are two items.
    std::map<std::wstring, CComPtr<IUnknown>> m_namedItems;
    bool m_initialized = false;
    CComPtr<IActiveScript> m_engine;
    // The 64-bit parse interface takes its source context as a DWORDLONG, the type sourceContext
    // returns.
    CComPtr<IActiveScriptParse64> m_parser;
    bool m_errorReported = false;
};

} // namespace ScriptCore
