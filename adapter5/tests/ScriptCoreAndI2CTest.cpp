// The engine's script engine without a connection (its named objects, results, script errors),
// and the I2C classes' refusals that need no board: settings that name no device, the oldest
// I2C object's members.
#include "CKavrel5Adapter.h"
#include "ClassCreation.h"
#include "kcl/ScopedCoInitialize.h"

#include <gtest/gtest.h>

#include <atlbase.h>
#include <comdef.h>

#include <string>

namespace {

using adaptertest::create;

std::wstring errorDescription()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return L"<none>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::wstring description = text ? text : L"";
    SysFreeString(text);
    info->Release();
    return description;
}

// Each test gets a script core from a new engine. The engine variable is local to SetUp, so the
// tests keep hold of m_core alone. run() leaves the HRESULT in m_failure and the description in
// m_description, where the next run overwrites them.
class ScriptCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto engine = create<IKavrelEngine>(L"CKavrel.KavrelEngine");
        ASSERT_TRUE(engine);
        ASSERT_EQ(engine->get_ScriptCore(&m_core), S_OK);
        ASSERT_TRUE(m_core);
    }

    // The result as text (or "failed"), and the error description after a failure.
    std::wstring run(const wchar_t* code)
    {
        _variant_t result;
        m_failure = m_core->Execute(_bstr_t(code), &result);
        m_description = FAILED(m_failure) ? errorDescription() : L"";
        if (FAILED(m_failure))
            return L"failed";
        // Converting to text lets one string comparison serve results of different types: the
        // number 5 gives "5". A result with no text form gives "?", distinct from "failed".
        _variant_t text;
        return SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR)) ? std::wstring(V_BSTR(&text)) : L"?";
    }

    // Declared before m_core because members are destroyed in reverse order, so the script core is
    // released while COM is still initialised.
    kcl::ScopedCoInitialize m_com{COINIT_APARTMENTTHREADED};
    ATL::CComPtr<IScriptCore> m_core;
    HRESULT m_failure = S_OK;
    std::wstring m_description;
};

TEST_F(ScriptCoreTest, MainGivesTheResultWithTheNamedObjects)
{
    EXPECT_EQ(run(L"Function MAIN\r\n  MAIN = 5\r\nEnd Function\r\n"), L"5");
    // The interpreter's members are global, the options object's are not.
    EXPECT_EQ(run(L"Function MAIN\r\n  MAIN = ShortDelay & \" \" & Interpreter.LongDelay\r\nEnd Function"),
              L"1000 15000");
    EXPECT_EQ(run(L"Function MAIN\r\n  MAIN = Options.IsConnected\r\nEnd Function"), L"0");
    // Option Explicit is needed here: without it VBScript would take the unknown name as a new
    // empty variable and the script would succeed.
    EXPECT_EQ(run(L"Option Explicit\r\nFunction MAIN\r\n  MAIN = IsConnected\r\nEnd Function"), L"failed");
    // Nothing of one script reaches the next.
    EXPECT_EQ(run(L"Dim kept\r\nkept = 7\r\nFunction MAIN\r\n  MAIN = kept\r\nEnd Function"), L"7");
    // Reads the variable the previous script set to 7. If state carried over, IsEmpty would give
    // False.
    EXPECT_EQ(run(L"Function MAIN\r\n  MAIN = CStr(IsEmpty(kept))\r\nEnd Function"), L"True");
}

TEST_F(ScriptCoreTest, ScriptErrorsCarryLineAndColumn)
{
    EXPECT_EQ(run(L"Function MAIN\r\n  MAIN = (1 +\r\nEnd Function"), L"failed");
    EXPECT_EQ(m_failure, E_FAIL);
    // Lines count from 1, and the unfinished expression stands on the second line of the script.
    EXPECT_NE(m_description.find(L"\nLine: 2 Column: "), std::wstring::npos) << m_description;

    // A failing engine call inside the script, on its own line.
    EXPECT_EQ(run(L"Function MAIN\r\n  x = 1\r\n  MAIN = RegisterRead(&H10)\r\nEnd Function"), L"failed");
    EXPECT_EQ(m_failure, E_FAIL);
    EXPECT_NE(m_description.find(L"\nLine: 3 Column: "), std::wstring::npos) << m_description;
}

TEST_F(ScriptCoreTest, WindowAndTerminalAreStored)
{
    // Starts at -1, so a getter that succeeds without writing its result would be noticed.
    long window = -1;
    ASSERT_EQ(m_core->get_hWnd(&window), S_OK);
    EXPECT_EQ(window, 0);
    EXPECT_EQ(m_core->put_hWnd(0x1234), S_OK);
    m_core->get_hWnd(&window);
    EXPECT_EQ(window, 0x1234);
    ATL::CComPtr<ITerminal> terminal;
    ASSERT_EQ(m_core->get_Terminal(&terminal), S_OK);
    // With no terminal set the getter still succeeds and hands back null, so callers must check
    // the pointer as well as the HRESULT.
    EXPECT_FALSE(terminal);
}

TEST(I2CClasses, RegistrySettingsThatNameNoDevice)
{
    kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    const char* scratch = "Software\\Orvane\\CKavrelTests\\I2C";
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, scratch);
    auto connection = create<II2C2Connection>(L"CKavrel.I2C2Connection");
    ASSERT_TRUE(connection);

    // A missing root key is read, never created.
    II2C2* i2c = reinterpret_cast<II2C2*>(1);
    EXPECT_EQ(connection->ConnectFromRegistry(_bstr_t(scratch), &i2c), E_FAIL);
    // The pointer went in as 1, so null proves that the call clears its output even when it fails.
    EXPECT_EQ(i2c, nullptr);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, scratch, 0, KEY_READ, &key), ERROR_SUCCESS);

    const std::string device = std::string(scratch) + "\\Connection Dialog\\I2CConnection";
    for (const char* value : {"parallel", "usb", "Serial", ""}) {
        // RegSetKeyValueA creates the missing subkeys itself. The size of a REG_SZ value includes
        // the closing zero, so "usb" is stored as 4 bytes.
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, device.c_str(), "i2c_Device", REG_SZ, value,
                        static_cast<DWORD>(strlen(value) + 1));
        EXPECT_EQ(connection->ConnectFromRegistry(_bstr_t(scratch), &i2c), E_FAIL) << value;
        EXPECT_EQ(i2c, nullptr);
    }
    // Deletes one level above the scratch key, so the parent that the writes created goes too.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Orvane\\CKavrelTests");
}

TEST(I2CClasses, OldestObjectDoesNothing)
{
    kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    auto i2c = create<II2C>(L"CKavrel.I2C");
    ASSERT_TRUE(i2c);
    EXPECT_EQ(i2c->StartCondition(), S_OK);
    EXPECT_EQ(i2c->StopCondition(), S_OK);
    // A non-null start value again, so the null below must come from Read, which succeeds and
    // gives no array although 4 bytes were asked for.
    SAFEARRAY* data = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(i2c->Read(4, &data), S_OK);
    EXPECT_EQ(data, nullptr);
    // Asks the same object for its second interface; the pointer stays null if the object does not
    // support it.
    ATL::CComQIPtr<IOrvaneConnection> connection(i2c);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->Connect(0x378, 100000), S_OK);
}

} // namespace
