// The script wrapper against a small interpreter registered in this process under the
// interpreter's ProgID.
#include "kcl/ScopedCoInitialize.h"
#include "kcl/ScriptWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// {4E0B3C9A-7D21-4F6B-8A5E-1C2D3E4F5A6B}: the test interpreter's class.
const CLSID kFakeInterpreterClass = {0x4e0b3c9a, 0x7d21, 0x4f6b, {0x8a, 0x5e, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, 0x6b}};
// The key under HKEY_CLASSES_ROOT whose CLSID subkey decides which class the ProgID leads to. The
// fixture points it at the fake for the length of a test.
const wchar_t kProgIdKey[] = L"ScriptCore.ScriptInterpreter";

// What the interpreters of one test were asked to do.
struct Journal {
    std::vector<std::wstring> calls;
    int closes = 0;
    bool failAddModule = false;
};
// Global because COM creates the interpreters through the factory and the tests never hold a
// pointer to one. SetUp replaces it, so nothing carries over between tests.
Journal g_journal;

// Leaves a description as the thread's error object and hands back the code, so a method can fail
// in one return statement. SetErrorInfo takes its own reference, which is why both local ones are
// released.
HRESULT reportError(const wchar_t* text, HRESULT code)
{
    ICreateErrorInfo* created = nullptr;
    CreateErrorInfo(&created);
    created->SetDescription(const_cast<wchar_t*>(text));
    created->SetGUID(__uuidof(IScriptInterpreter));
    IErrorInfo* info = nullptr;
    created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    SetErrorInfo(0, info);
    info->Release();
    created->Release();
    return code;
}

// Knows the procedures named "Function <name>" in the code it was given; each returns the
// sum of its arguments.
class FakeInterpreter : public IScriptInterpreter, public ISupportErrorInfo {
public:
    virtual ~FakeInterpreter() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // Both bases derive from IUnknown, so the cast has to name one. IUnknown is answered
        // through the same base each time, because COM compares that pointer to tell whether two
        // interfaces belong to one object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IScriptInterpreter)))
            *out = static_cast<IScriptInterpreter*>(this);
        else if (IsEqualIID(iid, IID_ISupportErrorInfo))
            *out = static_cast<ISupportErrorInfo*>(this);
        else
            return (*out = nullptr), E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied first, since the member is gone once the object has deleted itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    // COM clients ask this before they use the thread's error object. Without S_OK for this
    // interface, the descriptions set by reportError would be ignored.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return IsEqualIID(iid, __uuidof(IScriptInterpreter)) ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Create(BSTR language) override
    {
        g_journal.calls.push_back(std::wstring(L"Create ") + language);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        ++g_journal.closes;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddModule(BSTR module) override
    {
        g_journal.calls.push_back(std::wstring(L"AddModule ") + module);
        return g_journal.failAddModule ? reportError(L"AddModule: AddNamedItem failed", E_UNEXPECTED) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddCode(BSTR module, BSTR code) override
    {
        g_journal.calls.push_back(std::wstring(L"AddCode ") + module);
        // A "Sub" without a name stands for any syntax error. The refused text is not added to the
        // known code.
        if (std::wstring(code).find(L"Sub (") != std::wstring::npos)
            return reportError(L"Syntax error", static_cast<HRESULT>(0x800A03EA));
        m_code += code;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ExecuteMethod(BSTR module, BSTR procedure, SAFEARRAY* arguments, VARIANT* result) override
    {
        g_journal.calls.push_back(std::wstring(L"ExecuteMethod ") + module + L" " + procedure);
        // The search includes the opening parenthesis, so a procedure "Add" is not found in
        // "Function Add3(". The module name is recorded but plays no part in the lookup.
        if (m_code.find(std::wstring(L"Function ") + procedure + L"(") == std::wstring::npos)
            return reportError(L"Unknown runtime error", DISP_E_UNKNOWNNAME);
        // Both start at -1, so a failed bound query is refused by the check for a lower bound of 0
        // and does not pass as an empty argument list.
        long lower = -1, upper = -1;
        SafeArrayGetLBound(arguments, 1, &lower);
        SafeArrayGetUBound(arguments, 1, &upper);
        if (lower != 0)
            return E_INVALIDARG;
        long sum = 0;
        for (long i = 0; i <= upper; ++i) {
            VARIANT element, number;
            VariantInit(&element);
            VariantInit(&number);
            SafeArrayGetElement(arguments, &i, &element);
            // Converting lets numbers and numeric text add up alike: 1, "2" and 3 give 6. An
            // argument that has no conversion is left out of the sum.
            if (SUCCEEDED(VariantChangeType(&number, &element, 0, VT_I4)))
                sum += V_I4(&number);
            // SafeArrayGetElement made a copy that may own a string. The converted number owns
            // nothing and needs no clearing.
            VariantClear(&element);
        }
        V_VT(result) = VT_I4;
        V_I4(result) = sum;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddNamedItem(BSTR, LONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecuteCode(BSTR, BSTR) override { return E_NOTIMPL; }

private:
    // Starts at zero, so whoever creates the object must take the first reference. Atomic because
    // the tests run in the multithreaded apartment.
    std::atomic<ULONG> m_references{0};
    std::wstring m_code;
};

// Lives as a member of the fixture, not on the heap, so its reference counts are constants and
// Release must not delete it. It has to be revoked before the fixture goes, which TearDown does.
class FakeInterpreterFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        FakeInterpreter* interpreter = new FakeInterpreter;
        // Holds a reference during QueryInterface. On success the count goes 1, 2, 1 and the
        // caller owns the last one; if the interface is unknown, Release takes it to 0 and the
        // object is deleted.
        interpreter->AddRef();
        const HRESULT result = interpreter->QueryInterface(iid, out);
        interpreter->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

class ScriptWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_journal = Journal();
        // Registering the class object lets COM find the factory in this process, with no DLL
        // behind the class id.
        ASSERT_EQ(S_OK, CoRegisterClassObject(kFakeInterpreterClass, &m_factory, CLSCTX_INPROC_SERVER,
                                              REGCLS_MULTIPLEUSE, &m_registration));
        // Must be read before registerProgId overwrites it; otherwise TearDown would put the
        // fake's own class back.
        m_registeredClass = registeredClass();
        registerProgId();
    }
    void TearDown() override
    {
        CoRevokeClassObject(m_registration);
        // Put back a real interpreter's registration that the fake shadowed.
        if (m_registeredClass)
            setClass(*m_registeredClass);
        else
            RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgIdKey);
    }

    static std::wstring classKey() { return std::wstring(kProgIdKey) + L"\\CLSID"; }
    static std::optional<std::wstring> registeredClass()
    {
        // The size is in bytes, not characters, both here and in the value that RegQueryValueW
        // returns.
        wchar_t text[64] = {};
        LONG size = sizeof text;
        if (RegQueryValueW(HKEY_CLASSES_ROOT, classKey().c_str(), text, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return std::wstring(text);
    }
    // Also creates the key when it is missing, so it serves both for registering the fake and for
    // restoring.
    static void setClass(const std::wstring& classText)
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueW(HKEY_CLASSES_ROOT, classKey().c_str(), REG_SZ, classText.c_str(),
                                              static_cast<DWORD>(classText.size() * sizeof(wchar_t))));
    }
    static void registerProgId()
    {
        // A class id as text takes 38 characters with its braces, plus the terminator.
        wchar_t classText[40];
        StringFromGUID2(kFakeInterpreterClass, classText, 40);
        setClass(classText);
    }
    static void unregisterProgId() { RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey().c_str()); }

    // Declared first, so COM is initialized before the other members are built and released after
    // they are gone.
    kcl::ScopedCoInitialize m_com{COINIT_MULTITHREADED};
    FakeInterpreterFactory m_factory;
    DWORD m_registration = 0;
    std::optional<std::wstring> m_registeredClass;
};

// Turns a raised _com_error into its code and returns S_OK if the call succeeds. Other exceptions
// pass through. The description is written only on failure.
HRESULT failureOf(const std::function<void()>& call, std::wstring* description = nullptr)
{
    try {
        call();
    } catch (const _com_error& error) {
        if (description) {
            // An error without a description yields a null pointer here, which must not be
            // assigned to a std::wstring; it becomes an empty text.
            const _bstr_t text = error.Description();
            *description = static_cast<const wchar_t*>(text) ? static_cast<const wchar_t*>(text) : L"";
        }
        return error.Error();
    }
    return S_OK;
}

} // namespace

TEST_F(ScriptWrapperTest, RunsAProcedureOfItsModule)
{
    {
        // The inner scope ends the wrapper before the journal is checked: no close while it lives,
        // exactly one after it.
        ztk::auto_ptr<kcl::ScriptWrapper> wrapper(new kcl::ScriptWrapper);
        EXPECT_EQ(S_OK, wrapper->addCode(L"Function Add3(a, b, c)\n  Add3 = a + b + c\nEnd Function\n"));
        // The middle argument is text on purpose, to show that variants reach the interpreter as
        // given. The sum is 1 + 2 + 3 = 6.
        const _variant_t result = wrapper->execute(L"Add3", _variant_t(1L), _variant_t(L"2"), _variant_t(3L));
        EXPECT_EQ(VT_I4, V_VT(&result));
        EXPECT_EQ(6, V_I4(&result));
        EXPECT_EQ(0, g_journal.closes);
    }
    EXPECT_EQ(1, g_journal.closes);
    // Building the wrapper creates the interpreter and adds the module, in that order, before code
    // arrives. The same module name has to appear in the later calls.
    EXPECT_EQ((std::vector<std::wstring>{L"Create VBScript", L"AddModule CKAVRELMODULE", L"AddCode CKAVRELMODULE",
                                         L"ExecuteMethod CKAVRELMODULE Add3"}),
              g_journal.calls);
}

TEST_F(ScriptWrapperTest, InterpreterFailuresArriveWithTheirErrorInformation)
{
    ztk::auto_ptr<kcl::ScriptWrapper> wrapper(new kcl::ScriptWrapper);
    std::wstring description;
    EXPECT_EQ(DISP_E_UNKNOWNNAME,
              failureOf([&] { wrapper->execute(L"Missing", _variant_t(), _variant_t(), _variant_t()); }, &description));
    EXPECT_EQ(L"Unknown runtime error", description);
    // The failed execute before this leaves the wrapper usable: the next call still reaches the
    // interpreter and brings its own error, not the earlier one.
    EXPECT_EQ(static_cast<HRESULT>(0x800A03EA), failureOf([&] { wrapper->addCode(L"Sub ( broken"); }, &description));
    EXPECT_EQ(L"Syntax error", description);
}

TEST_F(ScriptWrapperTest, AFailedSetUpClosesTheInterpreter)
{
    g_journal.failAddModule = true;
    std::wstring description;
    // The constructor throws after Create has succeeded. No finished wrapper exists that could
    // close the interpreter later, so the single close has to happen on the way out of
    // construction.
    EXPECT_EQ(E_UNEXPECTED, failureOf([] { kcl::ScriptWrapper wrapper; }, &description));
    EXPECT_EQ(L"AddModule: AddNamedItem failed", description);
    EXPECT_EQ(1, g_journal.closes);
}

TEST_F(ScriptWrapperTest, WithoutTheInterpreterRegisteredNoWrapperResults)
{
    unregisterProgId();
    // A missing ProgID shows up as E_POINTER, not as a class lookup error. The empty journal
    // confirms that no interpreter was set up.
    EXPECT_EQ(E_POINTER, failureOf([] { kcl::ScriptWrapper wrapper; }));
    EXPECT_TRUE(g_journal.calls.empty());
}
