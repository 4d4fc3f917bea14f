// kcl's script wrapper over the real interpreter: its module, its procedure calls and its
// failures as _com_error.
#include "ScriptTestSupport.h"

#include <kcl/ScriptWrapper.h>

#include <gtest/gtest.h>

namespace {

TEST(ScriptWrapperWithScriptCore, RunsAProcedureOfItsModule)
{
    // COM has to be up before the wrapper is created.
    scripttest::keepComInitialised();
    ztk::auto_ptr<kcl::ScriptWrapper> wrapper(new kcl::ScriptWrapper());
    wrapper->addCode(L"' project script\r\nFunction Sum(a, b, c)\r\n Sum = a + 10 * b + 100 * c\r\nEnd Function\r\n"
                     L"Function Fail(a, b, c)\r\n Fail = 1 / 0\r\nEnd Function\r\n");
    // The weights give each argument a digit of its own: 1 + 10 * 2 + 100 * 3 = 321. Reversed
    // arguments would give 123.
    const _variant_t sum = wrapper->execute(L"Sum", _variant_t(1L), _variant_t(2L), _variant_t(3L));
    EXPECT_EQ(static_cast<long>(sum), 321);

    try {
        // The procedure declares three parameters, so three empty variants fill them.
        wrapper->execute(L"Fail", _variant_t(), _variant_t(), _variant_t());
        FAIL() << "the raised error did not come back";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), DISP_E_DIVBYZERO);
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(error.Description())), L"80020012\nLine: 4, Char: 1");
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(error.Source())), L"ScriptCore.ScriptInterpreter.1");
    }
}

} // namespace

namespace {

TEST(ScriptWrapperWithScriptCore, CallsAProcedureWithOneArgument)
{
    scripttest::keepComInitialised();
    ztk::auto_ptr<kcl::ScriptWrapper> wrapper(new kcl::ScriptWrapper());
    wrapper->addCode(L"Function Twice(value)\r\n Twice = LBound(Array(1)) + 2 * value\r\nEnd Function\r\n"
                     L"Function Kind(value)\r\n Kind = TypeName(value)\r\nEnd Function\r\n");
    // LBound of a VBScript array is 0, which leaves 2 * 21 = 42.
    EXPECT_EQ(static_cast<long>(wrapper->callMethod(L"Twice", _variant_t(21L))), 42);
    // A string argument must reach the script as a string, which TypeName calls "String".
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(_bstr_t(wrapper->callMethod(L"Kind", _variant_t(L"x"))))),
              L"String");
    // A procedure the module does not define fails with the interpreter's error.
    EXPECT_THROW(wrapper->callMethod(L"Missing", _variant_t(1L)), _com_error);
}

} // namespace
