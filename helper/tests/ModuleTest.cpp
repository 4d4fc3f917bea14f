// The library as a whole: what registering wrote, the lock count seen by DllCanUnloadNow, the
// named mutex, and the error convention of every operation.
#include "HelperErrors.h"
#include "HelperTestSupport.h"

#include <ClassesRegistry.h>

#include <atlcom.h>

#include <stdexcept>

namespace {

using helpertest::takeError;
using kvtest::registryKeyExists;
using kvtest::registryText;

// Checked in three places: as each class's AppID value, as a key of its own, and as the value
// under the library's file name.
const std::wstring kAppId = L"{4135475D-C91E-47DB-A13B-E8FE69451843}";

TEST(HelperRegistration, ClassesAppIdAndTypeLibraries)
{
    // The expected ProgIDs and descriptions are built from these names: BufferAccessor gives
    // CKavrelHelper7.BufferAccessor, the same with ".1", and "BufferAccessor Class".
    const struct {
        const CLSID& clsid;
        const wchar_t* name;
    } classes[] = {{CLSID_BufferAccessor, L"BufferAccessor"},
                   {CLSID_ParameterConvertor, L"ParameterConvertor"},
                   {CLSID_PrintLogger, L"PrintLogger"},
                   {CLSID_Settings, L"Settings"}};
    for (const auto& c : classes) {
        const std::wstring key = L"CLSID\\" + ATL::guidText(c.clsid);
        const std::wstring progId = std::wstring(L"CKavrelHelper7.") + c.name;
        const std::wstring versioned = progId + L".1";
        const std::wstring description = std::wstring(c.name) + L" Class";
        SCOPED_TRACE(progId);
        // A missing key or value is replaced by "(missing)", so it appears in the failure output
        // as an ordinary mismatch.
        EXPECT_EQ(registryText(key).value_or(L"(missing)"), description);
        const std::wstring server = registryText(key + L"\\InprocServer32").value_or(L"(missing)");
        // Only the file name is looked for, since the folder depends on where the library was
        // registered from.
        EXPECT_NE(std::wstring::npos, server.find(L"CKavrelHelper.dll")) << server;
        EXPECT_EQ(registryText(key + L"\\InprocServer32", L"ThreadingModel").value_or(L"(missing)"), L"Free");
        EXPECT_EQ(registryText(key + L"\\ProgID").value_or(L"(missing)"), versioned);
        EXPECT_EQ(registryText(key + L"\\VersionIndependentProgID").value_or(L"(missing)"), progId);
        EXPECT_TRUE(registryKeyExists(key + L"\\Programmable"));
        EXPECT_EQ(registryText(key, L"AppID").value_or(L"(missing)"), kAppId);
        EXPECT_EQ(registryText(key + L"\\TypeLib").value_or(L"(missing)"), L"{DE2DAB34-AD81-4E89-A5B2-B80E4582E4BF}");
        EXPECT_EQ(registryText(progId).value_or(L"(missing)"), description);
        EXPECT_EQ(registryText(progId + L"\\CLSID").value_or(L"(missing)"), ATL::guidText(c.clsid));
        EXPECT_EQ(registryText(progId + L"\\CurVer").value_or(L"(missing)"), versioned);
        // The versioned and the plain ProgID must both lead to the same class.
        EXPECT_EQ(registryText(versioned + L"\\CLSID").value_or(L"(missing)"), ATL::guidText(c.clsid));
    }
    EXPECT_EQ(registryText(L"AppID\\" + kAppId).value_or(L"(missing)"), L"CKavrelHelper7");
    EXPECT_EQ(registryText(L"AppID\\CKavrelHelper.DLL", L"AppID").value_or(L"(missing)"), kAppId);
    EXPECT_TRUE(registryKeyExists(L"TypeLib\\{DE2DAB34-AD81-4E89-A5B2-B80E4582E4BF}\\1.0"));
    // A second type library, the one with the interfaces' LIBID, has to be registered beside the
    // library's own.
    EXPECT_TRUE(registryKeyExists(L"TypeLib\\" + ATL::guidText(LIBID_CKavrel7) + L"\\1.0"));
}

// The library loaded by hand, its class objects asked directly.
class LoadedLibrary : public helpertest::ComTest {
protected:
    // Calling the exports directly leaves out COM's registry lookup and its own handling of loaded
    // libraries, so the tests can watch the lock count themselves. The function pointers are valid
    // only until TearDown frees the library.
    void SetUp() override
    {
        m_module = LoadLibraryW(L"CKavrelHelper.dll");
        ASSERT_NE(nullptr, m_module);
        m_canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(m_module, "DllCanUnloadNow"));
        m_getClassObject = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
            GetProcAddress(m_module, "DllGetClassObject"));
        ASSERT_TRUE(m_canUnload && m_getClassObject);
    }
    void TearDown() override { FreeLibrary(m_module); }

    HMODULE m_module = nullptr;
    HRESULT(STDAPICALLTYPE* m_canUnload)() = nullptr;
    HRESULT(STDAPICALLTYPE* m_getClassObject)(REFCLSID, REFIID, void**) = nullptr;
};

TEST_F(LoadedLibrary, CanUnloadOnlyWhenNoObjectLivesAndTheMutexExistsWhileLoaded)
{
    // Only the mutex's existence is of interest. The handle is closed at once, because an open one
    // would keep the mutex alive beyond the library.
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"e19406ed-3d16-41bc-b05f-aa76242c9e0e");
    EXPECT_NE(nullptr, mutex);
    if (mutex)
        CloseHandle(mutex);

    for (const CLSID* clsid : {&CLSID_BufferAccessor, &CLSID_ParameterConvertor, &CLSID_Settings}) {
        IClassFactory* factory = nullptr;
        ASSERT_EQ(S_OK, m_getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        IUnknown* object = nullptr;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)));
        // The factory goes first, so that the object alone is what makes the next DllCanUnloadNow
        // answer S_FALSE.
        factory->Release();
        EXPECT_EQ(S_FALSE, m_canUnload());
        object->Release();
        // S_OK requires that nothing else in this process still holds an object of the library, so
        // a reference leaked by an earlier round would show up here.
        EXPECT_EQ(S_OK, m_canUnload());
    }
    void* none = nullptr;
    // An interface id passed as a class id: a well-formed GUID that the library has no class for.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, m_getClassObject(IID_IKV_Buffer, IID_IClassFactory, &none));
}

TEST_F(LoadedLibrary, ObjectsCanBeAggregated)
{
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, m_getClassObject(CLSID_Settings, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    // A minimal outer object: the inner's own unknown is what aggregation hands back.
    struct Outer : IUnknown {
        // Counts references only. The object lives on the stack, so Release must not delete it
        // when the count falls.
        LONG count = 1;
        STDMETHODIMP QueryInterface(REFIID, void** out) override
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++count; }
        STDMETHODIMP_(ULONG) Release() override { return --count; }
    } outer;
    IUnknown* inner = nullptr;
    // When an outer object is given, COM allows only IUnknown to be asked for; the pointer that
    // comes back is the inner object's own and does not forward to the outer.
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    factory->Release();
    IKV_Settings* settings = nullptr;
    // Asked through the inner unknown, since the outer refuses every interface. The settings
    // pointer counts its references on the outer, which is why the outer has to stay alive until
    // it is released.
    EXPECT_EQ(S_OK, inner->QueryInterface(IID_IKV_Settings, reinterpret_cast<void**>(&settings)));
    if (settings)
        settings->Release(); // through the outer
    // Gives up the last reference to the inner object itself, so the library must be free to
    // unload afterwards.
    inner->Release();
    EXPECT_EQ(S_OK, m_canUnload());
}

// Adds nothing to the base but its own test suite name; the tests need COM initialised.
class ErrorConvention : public helpertest::ComTest {};

TEST_F(ErrorConvention, AFailingLoadNamesTheVersionedProgIdAndTheInterface)
{
    const IKV_BufferPtr buffer = helpertest::create<IKV_BufferPtr>(L"CKavrelHelper7.BufferAccessor");
    ASSERT_TRUE(buffer);
    EXPECT_EQ(static_cast<HRESULT>(0x80045803), buffer->Load(_bstr_t(L"Z:\\no\\such\\file.bin")));
    // Taken right after the failing call, because a later COM call on this thread could replace or
    // clear the error information.
    const helpertest::ErrorReport error = takeError();
    EXPECT_EQ(L"File not found.", error.description);
    // The object was created by the plain ProgID, yet the source is the versioned one, so it does
    // not depend on what the caller used.
    EXPECT_EQ(L"CKavrelHelper7.BufferAccessor.1", error.source);
    EXPECT_EQ(IID_IKV_Buffer, error.guid);
    ISupportErrorInfoPtr support(buffer);
    EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IKV_Buffer));
    // S_FALSE is the answer for an interface this object does not report errors for.
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IKV_Settings));
}

TEST_F(ErrorConvention, EachKindOfFailureGivesItsCodeAndText)
{
    struct Case {
        const char* what;
        // The lambdas below capture nothing, which is what lets them convert to a plain function
        // pointer.
        void (*fail)();
        HRESULT code;
        std::wstring description;
    };
    // One case for each kind of exception that helperCall turns into a result code. Exceptions
    // that carry a code keep it, the toolkit and standard ones give E_FAIL with their own text,
    // and a thrown int gives E_UNEXPECTED with a fixed text.
    const Case cases[] = {
        {"COM error", [] { _com_issue_error(E_ACCESSDENIED); }, E_ACCESSDENIED, L"Access denied."},
        {"ATL exception", [] { ATL::AtlThrow(E_OUTOFMEMORY); }, E_OUTOFMEMORY, CKavrel::systemText(E_OUTOFMEMORY)},
        {"library exception", [] { throw kcl::Exception(L"Own text.", static_cast<HRESULT>(0x80045999)); },
         static_cast<HRESULT>(0x80045999), L"Own text."},
        {"toolkit exception", [] { throw ztk::exception("Toolkit text."); }, E_FAIL, L"Toolkit text."},
        {"standard exception", [] { throw std::runtime_error("out of range."); }, E_FAIL, L"out of range."},
        {"anything else", [] { throw 42; }, E_UNEXPECTED, L"Unexpected error."},
    };
    for (const Case& c : cases) {
        // Clears what the thread may still hold, so that the report read below can only come from
        // this case.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(c.code, CKavrel::helperCall(CLSID_Settings, IID_IKV_Settings, c.fail)) << c.what;
        const helpertest::ErrorReport error = takeError();
        EXPECT_EQ(c.description, error.description) << c.what;
        EXPECT_EQ(L"CKavrelHelper7.Settings.1", error.source) << c.what;
        EXPECT_EQ(IID_IKV_Settings, error.guid) << c.what;
    }
    // A success leaves no error information behind, not even an earlier one.
    CKavrel::helperCall(CLSID_Settings, IID_IKV_Settings, [] { throw 1; });
    EXPECT_EQ(S_OK, CKavrel::helperCall(CLSID_Settings, IID_IKV_Settings, [] {}));
    IErrorInfo* left = nullptr;
    // S_FALSE means that the thread has no error object, although the call before the successful
    // one had failed.
    EXPECT_EQ(S_FALSE, GetErrorInfo(0, &left));
}

} // namespace
