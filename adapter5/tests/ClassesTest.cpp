// The registered classes from C++: the engine's version and chip database, the registry
// settings with sub-settings and root keys, the in-memory settings and the settings wrapper.
#include "CKavrel5Adapter.h"
#include "ClassCreation.h"
#include "com/SettingsWrapper.h"
#include "kcl/ScopedCoInitialize.h"
#include "ncl/Exceptions.h"

#include <gtest/gtest.h>

#include <atlbase.h>
#include <comdef.h>

#include <string>

namespace {

using adaptertest::create;

// Reads one value and frees the BSTR that get_Item hands over. A null BSTR becomes an empty text,
// so a caller that must tell a missing value from an empty one passes result and checks the
// HRESULT.
std::wstring item(ISettings* settings, const wchar_t* name, HRESULT* result = nullptr)
{
    BSTR value = nullptr;
    const HRESULT hr = settings->get_Item(_bstr_t(name), &value);
    if (result)
        *result = hr;
    std::wstring text = value ? value : L"";
    SysFreeString(value);
    return text;
}

class AdapterClasses : public ::testing::Test {
protected:
    // As a member of the fixture this is built before the test body and destroyed after the body's
    // locals, so the interface pointers of a test are released while COM is still initialised.
    kcl::ScopedCoInitialize m_com{COINIT_APARTMENTTHREADED};
};

TEST_F(AdapterClasses, EngineVersionAndChipDatabase)
{
    auto engine = create<IKavrelEngine>(L"CKavrel.KavrelEngine");
    // create returns null on failure, and ASSERT ends the test here before the null pointer is
    // used.
    ASSERT_TRUE(engine);
    ATL::CComPtr<IVersion> version;
    ASSERT_EQ(engine->QueryInterface(IID_IVersion, reinterpret_cast<void**>(&version)), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(version->get_Version(&text), S_OK);
    EXPECT_STREQ(text, L"CKavrel5 Adapter 7.4.0.0");
    SysFreeString(text);

    ATL::CComPtr<IChipDB> first;
    ATL::CComPtr<IChipDB> second;
    ASSERT_EQ(engine->get_ChipDB(&first), S_OK);
    ASSERT_EQ(engine->get_ChipDB(&second), S_OK);
    EXPECT_NE(first.p, second.p);
    // The 99 shows that get_ChipCount really stores its 0 and does not just leave the variable
    // alone.
    long count = 99;
    EXPECT_EQ(first->get_ChipCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(first->Detect(), S_OK);
    EXPECT_EQ(first->Load(_bstr_t(L"C:\\")), S_OK);

    // Each read is a new object; all of them share the engine's state.
    ATL::CComPtr<IInterpreter> interpreter;
    ATL::CComPtr<IInterpreter> another;
    ASSERT_EQ(engine->get_Interpreter(&interpreter), S_OK);
    ASSERT_EQ(engine->get_Interpreter(&another), S_OK);
    EXPECT_NE(interpreter.p, another.p);
}

TEST_F(AdapterClasses, RegistrySettingsRootsAndSubSettings)
{
    const char* scratch = "Software\\Orvane\\CKavrelTests\\Settings";
    // Removes what an interrupted earlier run may have left, since the checks below need the key
    // to be absent. The result is ignored because the key usually does not exist.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, scratch);
    auto settings = create<ISettings2>(L"CKavrel.Settings");
    ASSERT_TRUE(settings);
    BSTR root = nullptr;
    settings->get_RegistryRootKey(&root);
    EXPECT_STREQ(root, L"Software\\Orvane\\CKavrel\\1.0");
    SysFreeString(root);
    ATL::CComPtr<ISettings> inner;
    // Having no inner settings is no error: the call succeeds and returns null.
    EXPECT_EQ(settings->get_InnerSettings(&inner), S_OK);
    EXPECT_FALSE(inner);

    // Setting the root does not create the key; the first write does.
    ASSERT_EQ(settings->put_RegistryRootKey(_bstr_t(scratch)), S_OK);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, scratch, 0, KEY_READ, &key), ERROR_SUCCESS);
    HRESULT hr = S_OK;
    item(settings, L"ser_Port", &hr);
    EXPECT_EQ(hr, E_FAIL);
    ASSERT_EQ(settings->put_Item(_bstr_t(L"ser_Port"), _bstr_t(L"COM3")), S_OK);
    EXPECT_EQ(item(settings, L"ser_Port"), L"COM3");
    item(settings, L"bad.name", &hr);
    EXPECT_EQ(hr, E_FAIL);

    ATL::CComPtr<ISettings> serial;
    ASSERT_EQ(settings->get_SubSettings(_bstr_t(L"Connection Dialog\\Serial"), &serial), S_OK);
    ASSERT_EQ(serial->put_Item(_bstr_t(L"ser_Port"), _bstr_t(L"COM4")), S_OK);
    EXPECT_EQ(item(serial, L"ser_Port"), L"COM4");
    // The sub-settings have a store of their own: writing COM4 under the same name leaves the
    // parent's COM3 as it was.
    EXPECT_EQ(item(settings, L"ser_Port"), L"COM3");
    ATL::CComPtr<ISettings> buffers;
    ASSERT_EQ(serial->get_SubSettings(_bstr_t(L"Buffers"), &buffers), S_OK);
    ASSERT_EQ(buffers->put_Item(_bstr_t(L"size"), _bstr_t(L"64")), S_OK);
    // Sub-settings taken from other sub-settings hang directly below the root key. "Buffers" was
    // asked of serial, yet its key is Settings\Buffers and not Settings\Connection
    // Dialog\Serial\Buffers.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orvane\\CKavrelTests\\Settings\\Buffers", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // A new root: the earlier sub-settings keep the old store.
    ASSERT_EQ(settings->put_RegistryRootKey(_bstr_t(L"Software\\Orvane\\CKavrelTests\\Settings\\Other")), S_OK);
    item(settings, L"ser_Port", &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(item(serial, L"ser_Port"), L"COM4");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, scratch);
}

TEST_F(AdapterClasses, InMemorySettingsFallBackToInner)
{
    auto memory = create<ISettings>(L"CKavrel.InMemorySettings");
    auto inner = create<ISettings>(L"CKavrel.InMemorySettings");
    ASSERT_TRUE(memory && inner);
    ATL::CComPtr<ISettings> none;
    EXPECT_EQ(memory->get_InnerSettings(&none), S_OK);
    EXPECT_FALSE(none);
    HRESULT hr = S_OK;
    memory->put_Item(_bstr_t(L"port"), _bstr_t(L"COM1"));
    EXPECT_EQ(item(memory, L"port"), L"COM1");
    // Names are case-sensitive in memory: "port" was stored, so "Port" is not found.
    item(memory, L"Port", &hr);
    EXPECT_EQ(hr, E_FAIL);

    inner->put_Item(_bstr_t(L"x"), _bstr_t(L"1"));
    ATL::CComPtr<ISettings> innerChild;
    inner->get_SubSettings(_bstr_t(L"A"), &innerChild);
    innerChild->put_Item(_bstr_t(L"deep"), _bstr_t(L"yes"));
    // From here on a name that memory lacks is looked up in inner. Writes stay in memory, so
    // storing "2" for x hides the inner "1" without changing it.
    memory->put_InnerSettings(inner);
    EXPECT_EQ(item(memory, L"x"), L"1");
    memory->put_Item(_bstr_t(L"x"), _bstr_t(L"2"));
    EXPECT_EQ(item(memory, L"x"), L"2");
    EXPECT_EQ(item(inner, L"x"), L"1");

    ATL::CComPtr<ISettings> first;
    ATL::CComPtr<ISettings> second;
    memory->get_SubSettings(_bstr_t(L"A"), &first);
    memory->get_SubSettings(_bstr_t(L"A"), &second);
    // Asking twice for one name must give the same object, otherwise a value written through first
    // would not be seen through second.
    EXPECT_EQ(first.p, second.p);
    // The fallback follows the tree: the child "A" of memory falls back to the child "A" of inner,
    // which holds "deep". Writes do not travel that way, so "own" never reaches innerChild.
    EXPECT_EQ(item(first, L"deep"), L"yes");
    first->put_Item(_bstr_t(L"own"), _bstr_t(L"3"));
    EXPECT_EQ(item(second, L"own"), L"3");
    item(innerChild, L"own", &hr);
    EXPECT_EQ(hr, E_FAIL);
}

TEST_F(AdapterClasses, SettingsWrapperReadsAnySettings)
{
    auto memory = create<ISettings>(L"CKavrel.InMemorySettings");
    ASSERT_TRUE(memory);
    memory->put_Item(_bstr_t(L"flag"), _bstr_t(L"on"));
    memory->put_Item(_bstr_t(L"count"), _bstr_t(L"12"));
    Kavrel::SettingsWrapper wrapper(memory);
    // Settings hold text only, and the wrapper converts: "on" reads as true and "12" as 12. In the
    // other direction setInteger below stores 7 as the text "7".
    EXPECT_TRUE(wrapper.getBoolean("flag"));
    EXPECT_EQ(wrapper.getInteger("count"), 12);
    EXPECT_EQ(ncl::getStringOr(wrapper, "missing", "d"), "d");
    ncl::Settings& child = wrapper.subSettings("Child");
    // subSettings returns a reference, and repeated calls with one name must return the same
    // child.
    EXPECT_EQ(&child, &wrapper.subSettings("Child"));
    child.setInteger("n", 7);
    ATL::CComPtr<ISettings> memoryChild;
    memory->get_SubSettings(_bstr_t(L"Child"), &memoryChild);
    EXPECT_EQ(item(memoryChild, L"n"), L"7");

    // A wrapper around a null pointer acts as empty settings. Reads, even through its
    // sub-settings, give the caller's default, but a write has nowhere to go and throws.
    Kavrel::SettingsWrapper empty(nullptr);
    EXPECT_EQ(ncl::getStringOr(empty.subSettings("x"), "y", "fallback"), "fallback");
    EXPECT_THROW(empty.setString("y", "1"), ncl::ESettings);
}

} // namespace
