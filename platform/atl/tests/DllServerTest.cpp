// The test dll, registered by regsvr32: created in process by CLSID and ProgID, its registry
// records with their threading models, its exports, and unregistration in process.
#include <gtest/gtest.h>

#include <atlcom.h>

#include "AtlTestObjects.h"
#include "ErrorInfoHook.h"
#include "TestDllIdentity.h"
#include "TestSupport.h"

namespace atltest {
namespace {

using Export = HRESULT(STDAPICALLTYPE*)();
using GetClassObjectExport = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// One row per class that regsvr32 must have recorded: the keys to compare with the registry, and
// the ThreadingModel text expected beside the InprocServer32 path.
struct DllClass {
    ExpectedClass keys;
    const wchar_t* threadingModel;
};

// Both registry tests loop over this table, so a class gets its registration and removal checked
// only if it has a row here. Only the Free class is tied to the dll's AppID; the nullptr in the
// other rows means none is given.
const DllClass kClasses[] = {
    {{CLSID_AtlTestFree, L"AtlTestFree Class", kFreeProgId, kFreeVersionIndependentProgId, &LIBID_AtlTestObjectsLib,
      &kDllAppId},
     L"Free"},
    {{CLSID_AtlTestBoth, L"AtlTestBoth Class", kBothProgId, kBothVersionIndependentProgId, &LIBID_AtlTestObjectsLib,
      nullptr},
     L"Both"},
    {{CLSID_AtlTestNeutral, L"AtlTestNeutral Class", kNeutralProgId, kNeutralVersionIndependentProgId,
      &LIBID_AtlTestObjectsLib, nullptr},
     L"Neutral"},
};

// The dll, loaded for the test's duration.
class LoadedDll {
public:
    // A failed load leaves m_module null without any report here; SetUp asserts on it before a
    // test body runs.
    LoadedDll() : m_module(LoadLibraryW((binFolder() + kDllFileName).c_str())) {}
    ~LoadedDll()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    // A copy would call FreeLibrary a second time for the one LoadLibraryW.
    LoadedDll(const LoadedDll&) = delete;
    LoadedDll& operator=(const LoadedDll&) = delete;

    HMODULE module() const { return m_module; }
    // Gives null when the export is missing, so callers assert on the result before calling it. F
    // is taken on trust: nothing checks it against the real signature or calling convention.
    template <class F>
    F entry(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }

private:
    HMODULE m_module;
};

// The version subkey matches the 1, 0 that the type library test passes to LoadRegTypeLib; the two
// must change together.
std::wstring typeLibKey()
{
    return L"TypeLib\\" + ATL::guidText(LIBID_AtlTestObjectsLib) + L"\\1.0";
}

class AtlDllServer : public testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests use COM and the dll
    // without checking again.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.result()));
        ASSERT_TRUE(m_dll.module());
    }

    // Members are destroyed in reverse order, so m_dll is freed before m_com goes. Swapping the
    // two would reverse that.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    LoadedDll m_dll;
};

TEST_F(AtlDllServer, ClassesAreCreatedInProcessByClsidAndProgId)
{
    CComPtr<IAtlTestFirst> free, both;
    ASSERT_EQ(S_OK, free.CoCreateInstance(CLSID_AtlTestFree, nullptr, CLSCTX_INPROC_SERVER));
    // The string overload looks the CLSID up from the ProgID, so this also covers the
    // version-independent ProgID's record.
    ASSERT_EQ(S_OK, both.CoCreateInstance(kBothVersionIndependentProgId, nullptr, CLSCTX_INPROC_SERVER));
    LONG pid = 0, sum = 0;
    EXPECT_EQ(S_OK, free->ProcessId(&pid));
    // An equal process id shows that the call ran in this process and not in a surrogate.
    EXPECT_EQ(static_cast<LONG>(GetCurrentProcessId()), pid);
    EXPECT_EQ(S_OK, both->Add(20, 22, &sum));
    EXPECT_EQ(42, sum);

    const auto canUnloadNow = m_dll.entry<Export>("DllCanUnloadNow");
    ASSERT_TRUE(canUnloadNow);
    EXPECT_EQ(S_FALSE, canUnloadNow()) << "live objects hold the dll";
    // Both pointers must go before the next check, as either object alone would keep the answer at
    // S_FALSE. The fixture's own LoadLibraryW reference keeps the code mapped after the dll says
    // it can unload.
    free.Release();
    both.Release();
    EXPECT_EQ(S_OK, canUnloadNow());

    const auto getClassObject = m_dll.entry<GetClassObjectExport>("DllGetClassObject");
    ASSERT_TRUE(getClassObject);
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, getClassObject(CLSID_AtlTestFree, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    EXPECT_EQ(S_OK, canUnloadNow()) << "a class object alone does not hold the dll";
    void* none = nullptr;
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(CLSID_AtlTestHidden, IID_IClassFactory, &none))
        << "a class without a class object";
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(CLSID_AtlTestObject, IID_IClassFactory, &none));
    EXPECT_EQ(nullptr, none);
}

// Proxies and stubs load the registered library and let it go as they come and go: from its first
// class object on the module holds it, so that it never drops to no references meanwhile.
TEST_F(AtlDllServer, TheRegisteredTypeLibraryIsHeldFromTheFirstClassObjectOn)
{
    CComPtr<IAtlTestFirst> free;
    ASSERT_EQ(S_OK, free.CoCreateInstance(CLSID_AtlTestFree, nullptr, CLSCTX_INPROC_SERVER));
    // A raw pointer, because the test counts references by hand. The load gives one, AddRef a
    // second and the module's own makes three; without the module's, the count could be 2. Other
    // holders may add more, hence the "at least" check.
    ITypeLib* library = nullptr;
    ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_AtlTestObjectsLib, 1, 0, LOCALE_NEUTRAL, &library));
    const ULONG references = library->AddRef();
    // One release for the AddRef and one for the load.
    library->Release();
    library->Release();
    EXPECT_GE(references, 3u) << "the test's two references and the module's";
}

TEST_F(AtlDllServer, RegistrationWritesEachClassWithItsThreadingModel)
{
    // Asked of the loaded module, so the registered path must name the very file under test.
    const std::wstring dllPath = ATL::moduleFileName(m_dll.module());
    for (const DllClass& c : kClasses) {
        SCOPED_TRACE(c.keys.description);
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // each mismatch.
        EXPECT_EQ(std::vector<std::wstring>(), registrationMismatches(c.keys));
        const std::wstring inproc = clsidKey(c.keys.clsid) + L"\\InprocServer32";
        EXPECT_EQ(dllPath, registryText(inproc).value_or(L"(missing)"));
        EXPECT_EQ(c.threadingModel, registryText(inproc, L"ThreadingModel").value_or(L"(missing)"));
        EXPECT_FALSE(registryKeyExists(clsidKey(c.keys.clsid) + L"\\LocalServer32"));
    }
    EXPECT_FALSE(registryKeyExists(clsidKey(CLSID_AtlTestHidden))) << "a class without a record";
    const std::wstring appId = ATL::guidText(kDllAppId);
    EXPECT_EQ(kDllAppName, registryText(L"AppID\\" + appId).value_or(L"(missing)"));
    EXPECT_EQ(appId, registryText(std::wstring(L"AppID\\") + kDllModuleKey, L"AppID").value_or(L"(missing)"));
    EXPECT_TRUE(registryKeyExists(typeLibKey()));
}

TEST_F(AtlDllServer, UnregisteringKeepsTheRootsAndRestoresTheThreadLocale)
{
    const auto unregisterServer = m_dll.entry<Export>("DllUnregisterServer");
    const auto registerServer = m_dll.entry<Export>("DllRegisterServer");
    ASSERT_TRUE(unregisterServer && registerServer);
    const LCID previous = GetThreadLocale();
    // A locale set on purpose, so that a call which changes the thread's locale and does not put
    // it back shows up in the checks below.
    const LCID german = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    ASSERT_TRUE(SetThreadLocale(german));

    EXPECT_EQ(S_OK, unregisterServer());
    EXPECT_EQ(german, GetThreadLocale());
    for (const DllClass& c : kClasses)
        EXPECT_EQ(std::vector<std::wstring>(), remainingKeys(c.keys));
    EXPECT_FALSE(registryKeyExists(L"AppID\\" + ATL::guidText(kDllAppId)));
    EXPECT_FALSE(registryKeyExists(std::wstring(L"AppID\\") + kDllModuleKey));
    EXPECT_FALSE(registryKeyExists(typeLibKey()));
    // These roots are shared with every other registered class, so removing the dll's records must
    // leave them.
    EXPECT_TRUE(registryKeyExists(L"AppID"));
    EXPECT_TRUE(registryKeyExists(L"CLSID"));

    // Puts the records back, since the other tests in this fixture create classes and read keys
    // from the registry.
    EXPECT_EQ(S_OK, registerServer());
    EXPECT_EQ(german, GetThreadLocale());
    for (const DllClass& c : kClasses)
        EXPECT_EQ(std::vector<std::wstring>(), registrationMismatches(c.keys));
    EXPECT_TRUE(registryKeyExists(typeLibKey()));
    // The locale belongs to the thread, which later tests share. The checks since the change are
    // EXPECTs, which do not return early, so this line is reached even when they fail.
    SetThreadLocale(previous);
}

} // namespace
} // namespace atltest
