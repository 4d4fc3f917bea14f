/*
 * Hosts an ActiveX script engine behind a COM object: clients choose a language, add modules,
 * objects and code, then run code or call procedures, while the engine calls back into the site
 * methods. Create has to succeed before the engine can be used; m_initialized guards that until
 * Close or a failed start. AddCode splits its text into directives and body, and directives lead
 * back into addCode with a shared IncludeChain. Failures travel as an HRESULT plus the thread's
 * COM error object, and m_errorReported keeps a general message from replacing the engine's
 * detailed one.
 */
#include "ScriptInterpreterImpl.h"

#include "Preprocessor.h"
#include "ScriptErrorMessage.h"

#include <algorithm>
#include <cwchar>

namespace ScriptCore {
namespace {

constexpr wchar_t kVersionText[] = L"ScriptCore Script Interpreter 1.0";
// Nested #include and #addCode texts beyond this are refused: a text that adds itself would
// otherwise recurse until the stack overflows.
constexpr int kMaxNesting = 64;

std::wstring textOf(BSTR text)
{
    // A null BSTR stands for an empty string. The length comes from the BSTR itself, so embedded
    // zeros are kept.
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

bool sameFile(const std::wstring& left, const std::wstring& right)
{
    // An ordinal comparison that ignores case, so "C:\A.vbs" and "c:\a.VBS" are the same file
    // whatever the user's locale.
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

std::wstring fullPath(const std::wstring& fileName)
{
    // With no buffer the call returns the size including the terminator; the second call returns
    // the length without it. For "C:\s\a.vbs" that is 11, then 10.
    const DWORD needed = GetFullPathNameW(fileName.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return fileName;
    std::wstring path(needed, L'\0');
    const DWORD written = GetFullPathNameW(fileName.c_str(), needed, path.data(), nullptr);
    // If the path grew between the two calls, the second returns a size above the buffer's; the
    // minimum keeps resize from extending the string.
    path.resize(std::min<DWORD>(written, needed));
    return path;
}

// An EXCEPINFO whose strings are freed with it.
struct ExceptionRecord : EXCEPINFO {
    // Zeroed so that the destructor frees null strings, which SysFreeString accepts, when the
    // engine fills in nothing.
    ExceptionRecord() : EXCEPINFO{} {}
    ~ExceptionRecord()
    {
        SysFreeString(bstrSource);
        SysFreeString(bstrDescription);
        SysFreeString(bstrHelpFile);
    }
    // A copy would free the same strings twice.
    ExceptionRecord(const ExceptionRecord&) = delete;
    ExceptionRecord& operator=(const ExceptionRecord&) = delete;
};

ScriptErrorDetails detailsOf(IActiveScriptError* error)
{
    ScriptErrorDetails details;
    ExceptionRecord exception;
    if (SUCCEEDED(error->GetExceptionInfo(&exception))) {
        // An engine may put off filling the record; the strings are there to read only after this
        // callback has run.
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        details.source = textOf(exception.bstrSource);
        details.description = textOf(exception.bstrDescription);
        details.code = exception.scode;
    }
    DWORD context = 0;
    // The context is the value from sourceContext() and is not needed here. Line and character
    // start at zero in ScriptErrorDetails.
    error->GetSourcePosition(&context, &details.line, &details.character);
    CComBSTR sourceLine;
    // When the engine has no source line to give, the field stays empty and the message ends after
    // the position.
    if (SUCCEEDED(error->GetSourceLineText(&sourceLine)))
        details.sourceLine = textOf(sourceLine);
    return details;
}

// Grants access to a SAFEARRAY's data for its lifetime.
class ArrayDataAccess {
public:
    explicit ArrayDataAccess(SAFEARRAY* array) : m_array(array)
    {
        // A null pointer marks failed access: the destructor then skips the unlock, and the user
        // of the class tests elements() for it.
        if (FAILED(SafeArrayAccessData(array, &m_data)))
            m_data = nullptr;
    }
    ~ArrayDataAccess()
    {
        if (m_data)
            SafeArrayUnaccessData(m_array);
    }
    // A copy would release the array's lock twice.
    ArrayDataAccess(const ArrayDataAccess&) = delete;
    ArrayDataAccess& operator=(const ArrayDataAccess&) = delete;

    // The cast holds only for arrays of VARIANT, which prepareArguments checks first. The pointer
    // is valid only while this object lives.
    const VARIANT* elements() const { return static_cast<const VARIANT*>(m_data); }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
};

} // namespace

// Clears the flag and the thread's error object, so that a failure is not explained by an older
// message. addPlainCode and evaluateExpression call it again, so each step of an AddCode starts
// afresh.
void CScriptInterpreter::beginOperation()
{
    m_errorReported = false;
    SetErrorInfo(0, nullptr);
}

// Puts the text into the thread's error object. The fixed E_FAIL lets guards return the call
// directly; "return reportError(...), hr" drops it through the comma operator and returns the more
// exact code.
HRESULT CScriptInterpreter::reportError(const std::wstring& text)
{
    CComPtr<ICreateErrorInfo> created;
    if (SUCCEEDED(CreateErrorInfo(&created))) {
        created->SetDescription(const_cast<LPOLESTR>(text.c_str()));
        created->SetSource(const_cast<LPOLESTR>(kInterpreterProgId));
        created->SetGUID(IID_IScriptInterpreter);
        CComPtr<IErrorInfo> info;
        if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))))
            SetErrorInfo(0, info);
    }
    m_errorReported = true;
    return E_FAIL;
}

// An engine call that fails may already have gone through OnScriptError, whose message has the
// position and source line. The general text is used only when that did not happen; the code is
// returned either way.
HRESULT CScriptInterpreter::reportUnlessReported(const wchar_t* text, HRESULT code)
{
    if (!m_errorReported)
        reportError(text);
    return code;
}

DWORDLONG CScriptInterpreter::sourceContext()
{
    // The object's address serves as a plain number that the engine hands back with error
    // positions. No reference is added.
    return reinterpret_cast<DWORDLONG>(GetUnknown());
}

// Leaves m_initialized alone: Create calls this before setting it, while Close and ExecuteMethod
// clear it themselves.
void CScriptInterpreter::releaseEngine()
{
    m_parser.Release();
    if (m_engine) {
        SCRIPTSTATE state = SCRIPTSTATE_UNINITIALIZED;
        // The engine holds this object as its site while this object holds the engine. Close makes
        // the engine let go of its site, which breaks the cycle.
        if (SUCCEEDED(m_engine->GetScriptState(&state)) && state != SCRIPTSTATE_CLOSED)
            m_engine->Close();
        m_engine.Release();
    }
    // Cleared last, so GetItemInfo can still answer while the engine is closing.
    m_namedItems.clear();
}

STDMETHODIMP CScriptInterpreter::Create(BSTR language)
{
    beginOperation();
    // A second Create succeeds without looking at the language; the present engine stays until
    // Close.
    if (m_initialized)
        return S_OK;
    CLSID engineClass;
    HRESULT hr = CLSIDFromProgID(language ? language : L"", &engineClass);
    if (FAILED(hr))
        return reportError(L"Create: Unknown scripting language."), hr;
    // m_engine is empty here, since each later failure path releases it. A pointer left in it
    // would be overwritten without being released.
    hr = CoCreateInstance(engineClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript),
                          reinterpret_cast<void**>(&m_engine));
    if (FAILED(hr))
        return reportError(L"Create: Cannot create ActiveScript."), hr;
    hr = m_engine->QueryInterface(__uuidof(IActiveScriptParse64), reinterpret_cast<void**>(&m_parser));
    if (FAILED(hr)) {
        // The engine is released before the error is reported, so calls made while it closes
        // cannot disturb the new error object.
        releaseEngine();
        return reportError(L"Create: Cannot create ActiveScriptParse."), hr;
    }
    // The engine must be initialized through its parser before it takes code. Once that is done,
    // SetScriptSite brings it to the initialized state.
    hr = m_parser->InitNew();
    if (FAILED(hr)) {
        releaseEngine();
        return reportUnlessReported(L"Create: Cannot initialize ActiveScriptParse.", hr);
    }
    CComPtr<IActiveScriptSite> site;
    hr = QueryInterface(__uuidof(IActiveScriptSite), reinterpret_cast<void**>(&site));
    if (FAILED(hr)) {
        releaseEngine();
        return reportError(L"Create: Cannot query ActiveScriptSite."), hr;
    }
    hr = m_engine->SetScriptSite(site);
    if (FAILED(hr)) {
        releaseEngine();
        return reportUnlessReported(L"Create: SetScriptSite failed.", hr);
    }
    // Set last, so the guards in the other methods let calls through only to a complete engine
    // with its site.
    m_initialized = true;
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::Close()
{
    beginOperation();
    // Cleared before the release, so a call that arrives while the engine closes meets the guards
    // and not an empty pointer. Closing an interpreter that was not created succeeds too.
    m_initialized = false;
    releaseEngine();
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::AddModule(BSTR moduleName)
{
    beginOperation();
    if (!m_initialized)
        return reportError(L"AddModule: Interpreter has not been initialized");
    if (!moduleName)
        return reportError(L"AddModule: Invalid module name.");
    // A code-only item is just a name space for code. The engine has no object to ask the site
    // for, so m_namedItems gets no entry.
    const HRESULT hr = m_engine->AddNamedItem(moduleName, SCRIPTITEM_CODEONLY);
    return FAILED(hr) ? reportUnlessReported(L"AddModule: AddNamedItem failed", hr) : hr;
}

STDMETHODIMP CScriptInterpreter::AddCode(BSTR moduleName, BSTR code)
{
    beginOperation();
    // A new chain for each call: nesting depth and open files are counted within one AddCode. Null
    // code has length zero and succeeds without doing anything.
    IncludeChain chain;
    return addCode(moduleName, code, code ? SysStringLen(code) : 0, chain);
}

HRESULT CScriptInterpreter::addCode(BSTR moduleName, const wchar_t* code, std::size_t length, IncludeChain& chain)
{
    ScriptHeader header;
    try {
        header = parseDirectives(code, length);
    } catch (...) {
        return E_FAIL;
    }
    // Directives run in order and before the body, so the body, and the expressions of later
    // directives, can use what earlier ones have added. The first failure stops the rest, but code
    // already added stays in the engine.
    for (const Directive& directive : header.directives) {
        const HRESULT hr = runDirective(moduleName, directive.name, directive.argument, chain);
        if (FAILED(hr))
            return hr;
    }
    if (!header.body.empty()) {
        const HRESULT hr = addPlainCode(header.body, moduleName);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CScriptInterpreter::runDirective(BSTR moduleName, const std::wstring& name, const std::wstring& argument,
                                         IncludeChain& chain)
{
    // Names are matched exactly, with case: "#Include" is refused as unknown.
    const bool isAddCode = name == L"#addCode";
    const bool isInclude = name == L"#include";
    if (!isAddCode && !isInclude)
        return reportError(L"Interpreter: Unknown preprocessor instruction: " + name);
    std::wstring text;
    // The script engine evaluates the argument within the module, so in VBScript "a" & ".vbs"
    // names the file a.vbs. This happens before the depth is checked.
    HRESULT hr = evaluateToText(moduleName, argument, isAddCode ? L"#addCode" : L"#include", text);
    if (FAILED(hr))
        return hr;
    // Text given to AddCode has depth 0 and each nested text one more, so a directive at depth 64
    // is refused. The number in the message is written out and has to follow kMaxNesting.
    if (chain.depth >= kMaxNesting)
        return reportError(L"Interpreter: " + name + L": too deeply nested (more than 64 levels).");
    if (isInclude)
        return includeFile(moduleName, text, chain);
    // The depth is raised only around the nested call: ten directives in a row each run at depth
    // 1.
    ++chain.depth;
    hr = addCode(moduleName, text.c_str(), text.size(), chain);
    --chain.depth;
    return hr;
}

HRESULT CScriptInterpreter::evaluateToText(BSTR moduleName, const std::wstring& expression, const wchar_t* directive,
                                           std::wstring& text)
{
    CComVariant value;
    HRESULT hr = evaluateExpression(expression, moduleName, &value);
    if (FAILED(hr))
        return hr;
    // Other types are converted in place, so the number 5 becomes "5"; a value with no string form
    // is an error.
    if (value.vt != VT_BSTR) {
        hr = VariantChangeType(&value, &value, 0, VT_BSTR);
        if (FAILED(hr))
            return reportError(std::wstring(directive) + L": expression couldn't evaluate to a string value."), hr;
    }
    text = textOf(value.bstrVal);
    return S_OK;
}

HRESULT CScriptInterpreter::includeFile(BSTR moduleName, const std::wstring& fileName, IncludeChain& chain)
{
    // Full paths are compared, so "a.vbs" and ".\a.vbs" count as one file.
    const std::wstring path = fullPath(fileName);
    const auto including = std::find_if(chain.files.begin(), chain.files.end(),
                                        [&](const std::wstring& file) { return sameFile(file, path); });
    // The chain holds only the files being included at this moment. If a includes b and b includes
    // a, the chain is {a, b} and the second a is refused; including one file twice in a row is
    // allowed.
    if (including != chain.files.end())
        return reportError(L"Interpreter: #include: the file includes itself: '" + fileName + L"'");
    const std::optional<std::wstring> text = loadScriptFile(fileName);
    // A missing, unreadable or empty file all end in the same message.
    if (!text || text->empty())
        return reportError(L"Interpreter: load_file: \n'" + fileName + L"'");
    chain.files.push_back(path);
    ++chain.depth;
    const HRESULT hr = addCode(moduleName, text->c_str(), text->size(), chain);
    --chain.depth;
    // The result is kept in hr, so the chain is restored on failure as well as on success.
    chain.files.pop_back();
    return hr;
}

HRESULT CScriptInterpreter::addPlainCode(const std::wstring& code, BSTR moduleName)
{
    beginOperation();
    if (!m_initialized)
        return reportError(L"add_plain_code: Interpreter has not been initialized.");
    ExceptionRecord exception;
    // No value is asked for. The exception record only receives and frees the engine's strings;
    // the message comes from OnScriptError or the general text.
    const HRESULT hr = m_parser->ParseScriptText(code.c_str(), moduleName, nullptr, nullptr, sourceContext(), 0, 0,
                                                 nullptr, &exception);
    return FAILED(hr) ? reportUnlessReported(L"add_plain_code: ParseScriptText failed.", hr) : hr;
}

HRESULT CScriptInterpreter::evaluateExpression(const std::wstring& expression, BSTR moduleName, VARIANT* value)
{
    beginOperation();
    if (!m_initialized)
        return reportError(L"evaluate_expression: Interpreter has not been initialized.");
    // The variant is set to empty without being cleared, so the caller must not pass one that
    // still owns a value.
    VariantInit(value);
    ExceptionRecord exception;
    // The expression flag makes the engine return a value instead of running statements: in
    // VBScript "x = 1" then compares and does not assign.
    const HRESULT hr = m_parser->ParseScriptText(expression.c_str(), moduleName, nullptr, nullptr, sourceContext(),
                                                 0, SCRIPTTEXT_ISEXPRESSION, value, &exception);
    return FAILED(hr) ? reportUnlessReported(L"evaluate_expression failed.", hr) : hr;
}

HRESULT CScriptInterpreter::prepareArguments(SAFEARRAY* arguments, std::vector<VARIANT>& reversed)
{
    // No array: the procedure is called without arguments.
    if (!arguments)
        return S_OK;
    if (!(arguments->fFeatures & FADF_VARIANT))
        return reportError(L"ExecuteMethod: SAFEARRAY parameters are not VARIANT types.");
    LONG lower = 0;
    LONG upper = 0;
    // Only the first dimension's bounds are read.
    if (FAILED(SafeArrayGetLBound(arguments, 1, &lower)) || FAILED(SafeArrayGetUBound(arguments, 1, &upper)))
        return reportError(L"ExecuteMethod: Accessing SAFEARRAY bounds failed.");
    const ArrayDataAccess access(arguments);
    if (!access.elements())
        return reportError(L"ExecuteMethod: Accessing SAFEARRAY data failed.");
    // DISPPARAMS lists the last argument first. Bitwise copies: the caller's array keeps the values.
    for (LONG i = upper - lower; i >= 0; --i)
        reversed.push_back(access.elements()[i]);
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::ExecuteMethod(BSTR moduleName, BSTR methodName, SAFEARRAY* arguments,
                                               VARIANT* result)
{
    beginOperation();
    if (!m_initialized)
        return reportError(L"ExecuteMethod: script site not initialized.");
    SCRIPTSTATE state = SCRIPTSTATE_UNINITIALIZED;
    HRESULT hr = m_engine->GetScriptState(&state);
    if (FAILED(hr))
        return reportUnlessReported(L"ExecuteMethod: GetScriptState failed.", hr);
    // Code added earlier has only been parsed. The first call starts the engine, which runs the
    // waiting top-level code before the procedure is looked up.
    if (state == SCRIPTSTATE_INITIALIZED) {
        hr = m_engine->SetScriptState(SCRIPTSTATE_STARTED);
        if (FAILED(hr)) {
            // An engine that fails to start is discarded, and the client has to call Create again.
            // An error reported during the start survives, as releasing does not reset
            // m_errorReported.
            releaseEngine();
            m_initialized = false;
            return reportUnlessReported(L"ExecuteMethod: SetScriptState(SCRIPTSTATE_STARTED) failed.", hr);
        }
    }
    CComPtr<IDispatch> module;
    hr = m_engine->GetScriptDispatch(moduleName, &module);
    if (FAILED(hr))
        return reportUnlessReported(L"ExecuteMethod: GetScriptDispatch failed.", hr);
    LPOLESTR names[] = {methodName};
    DISPID member = DISPID_UNKNOWN;
    hr = module->GetIDsOfNames(IID_NULL, names, 1, GetUserDefaultLCID(), &member);
    if (FAILED(hr))
        return reportUnlessReported(L"ExecuteMethod: GetIDsOfNames failed.", hr);
    // Plain VARIANT copies whose contents must not be cleared here, because the caller's array
    // still owns them.
    std::vector<VARIANT> reversed;
    hr = prepareArguments(arguments, reversed);
    if (FAILED(hr))
        return hr;
    // Invoke gets an empty variant whatever the caller's memory held. A null result means that the
    // return value is not wanted.
    if (result)
        VariantInit(result);
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    ExceptionRecord exception;
    UINT argumentError = 0;
    hr = module->Invoke(member, IID_NULL, GetUserDefaultLCID(), DISPATCH_METHOD, &parameters, result, &exception,
                        &argumentError);
    return FAILED(hr) ? reportUnlessReported(L"ExecuteMethod: Invoke failed.", hr) : hr;
}

STDMETHODIMP CScriptInterpreter::AddNamedItem(BSTR name, LONG flags, IUnknown* object)
{
    beginOperation();
    if (!m_initialized)
        return reportError(L"AddNamedItem: Script Site Not Initialized.");
    // A null object would leave the engine asking for an item it cannot be given.
    if (!object)
        return reportError(L"AddNamedItem: Invalid object."), E_INVALIDARG;
    const std::wstring key = textOf(name);
    if (m_namedItems.count(key))
        return reportError(L"AddNamedItem: Item with same name already exists.");
    // Stored before the engine is told, because the engine may ask GetItemInfo for the object
    // during AddNamedItem. If the engine refuses the name, the entry is taken out again, so the
    // name can be used in a later try.
    m_namedItems.emplace(key, object);
    const HRESULT hr = m_engine->AddNamedItem(name, static_cast<DWORD>(flags));
    if (FAILED(hr)) {
        m_namedItems.erase(key);
        return reportUnlessReported(L"AddNamedItem failed.", hr);
    }
    return hr;
}

STDMETHODIMP CScriptInterpreter::ExecuteCode(BSTR moduleName, BSTR code)
{
    beginOperation();
    if (!m_initialized)
        return reportError(L"ExecuteCode: The interpreter has not been initialized.");
    if (!code)
        return S_OK;
    SCRIPTSTATE state = SCRIPTSTATE_UNINITIALIZED;
    HRESULT hr = m_engine->GetScriptState(&state);
    if (FAILED(hr))
        return reportUnlessReported(L"ExecuteCode: ActiveScript::GetScriptState failed.", hr);
    // Going back to the initialized state makes the parsed code wait until the engine is started
    // below. The text goes straight to the parser, so header directives are not handled as in
    // AddCode.
    if (state != SCRIPTSTATE_INITIALIZED) {
        hr = m_engine->SetScriptState(SCRIPTSTATE_INITIALIZED);
        if (FAILED(hr))
            return reportUnlessReported(L"ExecuteCode: SetScriptState(SCRIPTSTATE_INITIALIZED) failed.", hr);
    }
    ExceptionRecord exception;
    hr = m_parser->ParseScriptText(code, moduleName, nullptr, nullptr, sourceContext(), 0, 0, nullptr, &exception);
    if (FAILED(hr))
        return reportUnlessReported(L"ExecuteCode: ParseScriptText failed.", hr);
    // This step runs the code; the engine then stays started, so ExecuteMethod need not start it
    // again.
    hr = m_engine->SetScriptState(SCRIPTSTATE_STARTED);
    if (FAILED(hr))
        return reportUnlessReported(L"ExecuteCode: SetScriptState(SCRIPTSTATE_STARTED) failed.", hr);
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::GetLCID(LCID* lcid)
{
    // The locale reported here is the one ExecuteMethod uses for its name lookup and call.
    if (!lcid)
        return E_POINTER;
    *lcid = GetUserDefaultLCID();
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** unknownOut,
                                             ITypeInfo** typeInfoOut)
{
    const auto item = m_namedItems.find(name ? name : L"");
    // The engine asks by name for objects added through AddNamedItem; other names get the code for
    // an unknown element.
    if (item == m_namedItems.end())
        return TYPE_E_ELEMENTNOTFOUND;
    // The requested outputs are nulled first, so an object without class information leaves a null
    // type info pointer.
    if ((mask & SCRIPTINFO_IUNKNOWN) && unknownOut)
        *unknownOut = nullptr;
    if ((mask & SCRIPTINFO_ITYPEINFO) && typeInfoOut)
        *typeInfoOut = nullptr;
    // The engine receives a reference of its own, which it has to release.
    if ((mask & SCRIPTINFO_IUNKNOWN) && unknownOut) {
        *unknownOut = item->second;
        (*unknownOut)->AddRef();
    }
    if ((mask & SCRIPTINFO_ITYPEINFO) && typeInfoOut) {
        // Type information can come only from an object that offers IProvideClassInfo.
        CComPtr<IProvideClassInfo> classInfo;
        if (FAILED(item->second->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&classInfo))))
            return E_UNEXPECTED;
        return classInfo->GetClassInfo(typeInfoOut);
    }
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::GetDocVersionString(BSTR* version)
{
    if (!version)
        return E_POINTER;
    *version = SysAllocString(kVersionText);
    // The caller owns the string and frees it.
    return *version ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CScriptInterpreter::OnScriptError(IActiveScriptError* error)
{
    if (!error)
        return E_POINTER;
    const ScriptErrorDetails details = detailsOf(error);
    // Runs inside the engine call that failed. It sets m_errorReported, so the method that made
    // the call keeps this text when it reaches reportUnlessReported.
    reportError(scriptErrorMessage(details));
    return details.code;
}

STDMETHODIMP CScriptInterpreter::OnScriptTerminate(const VARIANT*, const EXCEPINFO*)
{
    return S_OK;
}

// State changes are not tracked; the methods that depend on the state ask the engine for it.
STDMETHODIMP CScriptInterpreter::OnStateChange(SCRIPTSTATE)
{
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::OnEnterScript()
{
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::OnLeaveScript()
{
    return S_OK;
}

// A null window tells the engine that there is no owner window for its dialogs, which leaves
// EnableModeless nothing to switch.
STDMETHODIMP CScriptInterpreter::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = nullptr;
    return S_OK;
}

STDMETHODIMP CScriptInterpreter::EnableModeless(BOOL)
{
    return S_OK;
}

} // namespace ScriptCore
