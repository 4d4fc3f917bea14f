// VbsHelper and ValueDescription in process.
#include "CVbsHelper.h"
#include "ServerTestSupport.h"
#include "ValueDescriptionImp.h"

#include <ErrorInfoHook.h>
#include <kcl/Log.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Creates one object of class T for each test. The two aliases below also serve as the test suite
// names, so renaming them renames the tests in the report.
template <class T>
class ComObjectFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, ATL::CComObject<T>::CreateInstance(&m_object));
        // The new object has a count of zero; this is the only reference the fixture holds, and
        // TearDown gives it back.
        m_object->AddRef();
    }
    void TearDown() override { m_object->Release(); }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    ATL::CComObject<T>* m_object = nullptr;
};

using ValueDescription = ComObjectFixture<CKavrel::ValueDescriptionImp>;
using VbsHelper = ComObjectFixture<CKavrel::CVbsHelper>;

TEST_F(ValueDescription, StartsEmptyAndKeepsWhatIsPut)
{
    IKV_ValueDescription* d = m_object;
    // The variables start with values that differ from the expected defaults, so a getter that
    // writes nothing is noticed. The pointer is never read or freed; get_Name must overwrite it
    // with null.
    BSTR name = reinterpret_cast<BSTR>(1);
    LONG type = 0;
    double minimum = 1, maximum = 1;
    VARIANT_BOOL flag = VARIANT_TRUE;
    ASSERT_EQ(S_OK, d->get_Name(&name));
    EXPECT_EQ(nullptr, name);
    d->get_Type(&type);
    EXPECT_EQ(1, type);
    d->get_MinValue(&minimum);
    d->get_MaxValue(&maximum);
    EXPECT_EQ(0.0, minimum);
    EXPECT_EQ(0.0, maximum);
    for (auto get : {&IKV_ValueDescription::get_IsArray, &IKV_ValueDescription::get_AllowEmpty,
                     &IKV_ValueDescription::get_IsOptional, &IKV_ValueDescription::get_IsRepeatable}) {
        // Set again for every getter, or the VARIANT_FALSE of the previous one would pass for an
        // answer.
        flag = VARIANT_TRUE;
        (d->*get)(&flag);
        EXPECT_EQ(VARIANT_FALSE, flag);
    }

    ASSERT_EQ(S_OK, d->put_Name(_bstr_t(L"Address")));
    ASSERT_EQ(S_OK, d->get_Name(&name));
    EXPECT_STREQ(L"Address", name);
    SysFreeString(name);
    d->put_MinValue(5.0); // no check against the maximum
    d->get_MinValue(&minimum);
    EXPECT_EQ(5.0, minimum);
    d->put_IsRepeatable(VARIANT_TRUE);
    d->get_IsRepeatable(&flag);
    EXPECT_EQ(VARIANT_TRUE, flag);
}

TEST_F(ValueDescription, TypeOutsideOneToSixIsRefusedAndKept)
{
    IKV_ValueDescription* d = m_object;
    // 6 is the highest accepted type and differs from the default 1, so reading it back at the end
    // shows that the refusals changed nothing.
    ASSERT_EQ(S_OK, d->put_Type(6));
    for (LONG wrong : {0L, 7L}) {
        EXPECT_EQ(static_cast<HRESULT>(0x80045634), d->put_Type(wrong));
        const auto info = servertest::takeErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(CLSID_ValueDescription, info->guid);
        EXPECT_EQ(L"Invalid type value", info->description);
    }
    LONG type = 0;
    d->get_Type(&type);
    EXPECT_EQ(6, type);
}

TEST(ScriptTextToLong, HexadecimalDecimalAndNothing)
{
    struct Case {
        const wchar_t* text;
        LONG value;
    };
    // Hexadecimal text is read as a 32-bit pattern, so 0x80000000 gives the lowest LONG and
    // 0xFFFFFFFF gives -1. Decimal text skips leading blanks, stops at the first character that is
    // no digit, and is held at the LONG limits when it is too large. Text without a usable digit,
    // and null, give 0.
    const Case cases[] = {
        {L"0x1F", 31},          {L"0X80000000", LONG(0x80000000u)}, {L"0xFFFFFFFF", -1},
        {L"  -12abc", -12},     {L"abc", 0},                      {L"99999999999", 2147483647},
        {L"-99999999999", LONG(0x80000000u)}, {L"0x", 0},           {L"", 0},
        {nullptr, 0},           {L"0x123456789", -1}, // an overflowing hexadecimal value saturates
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, CKavrel::scriptTextToLong(c.text)) << (c.text ? c.text : L"(null)");
}

TEST_F(VbsHelper, GlobalsAreCaseSensitiveCopies)
{
    IVbsHelper* h = m_object;
    ASSERT_EQ(S_OK, h->SetGlobal(_bstr_t(L"a"), _variant_t(1L)));
    _variant_t value;
    // Only "a" has been set, so "A" is a different, unknown name. The result variant stays empty.
    EXPECT_EQ(E_FAIL, h->GetGlobal(_bstr_t(L"A"), &value));
    EXPECT_FALSE(servertest::takeErrorInfo()); // a plain E_FAIL
    EXPECT_EQ(VT_EMPTY, value.vt);
    ASSERT_EQ(S_OK, h->GetGlobal(_bstr_t(L"a"), &value));
    EXPECT_EQ(1L, static_cast<long>(value));

    // A by-reference value is stored as the value it refers to.
    long held = 7;
    VARIANT byReference;
    byReference.vt = VT_BYREF | VT_I4;
    byReference.plVal = &held;
    ASSERT_EQ(S_OK, h->SetGlobal(_bstr_t(L"a"), byReference));
    // Changing the variable after the call shows whether the helper kept a copy: 7 must come back,
    // as a plain VT_I4.
    held = 8;
    value.Clear();
    ASSERT_EQ(S_OK, h->GetGlobal(_bstr_t(L"a"), &value));
    EXPECT_EQ(VT_I4, value.vt);
    EXPECT_EQ(7L, value.lVal);

    // Removing a name that was never set counts as success.
    EXPECT_EQ(S_OK, h->RemoveGlobal(_bstr_t(L"never set")));
    ASSERT_EQ(S_OK, h->SetGlobal(_bstr_t(L"b"), _variant_t(L"text")));
    ASSERT_EQ(S_OK, h->RemoveAllGlobals());
    value.Clear();
    EXPECT_EQ(E_FAIL, h->GetGlobal(_bstr_t(L"b"), &value));
}

TEST_F(VbsHelper, ClockAndVersion)
{
    IVbsHelper* h = m_object;
    LONG version = 0;
    ASSERT_EQ(S_OK, h->get_Version(&version));
    EXPECT_EQ(60001, version);
    LONG before = 0, after = 0;
    ASSERT_EQ(S_OK, h->MillisecondsCount(&before));
    ASSERT_EQ(S_OK, h->Sleep(50));
    ASSERT_EQ(S_OK, h->MillisecondsCount(&after));
    // The bound is 40 and not 50 because a millisecond count may advance in coarse steps and show
    // slightly less than the time slept.
    EXPECT_GE(after - before, 40);
    // The Win32 Sleep would take -1 as INFINITE, so a negative time must not reach it unchanged.
    EXPECT_EQ(S_OK, h->Sleep(-1)); // returns at once
}

TEST_F(VbsHelper, DebugPrintWritesTheTextAsItStands)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"server_core_tests_trace.log";
    struct Case {
        int traceLevel;
        const wchar_t* text;
        bool written;
    };
    // Tracing is written from level 1 upwards and is off at 0. The %s and %d must reach the file
    // unchanged, since a script's text is not a format string.
    for (const Case c : {Case{5, L"trace with %s and %d", true}, Case{1, L"trace at level one", true},
                         Case{0, L"trace while disabled", false}}) {
        DeleteFileW(path.c_str());
        {
            // The error level is 0 here, so only the trace level can let the text through. The
            // block closes the file before it is read.
            kcl::FileLog log(path.c_str(), 0, c.traceLevel);
            EXPECT_EQ(S_OK, m_object->DebugPrint(_bstr_t(c.text)));
        }
        std::ifstream file(static_cast<const char*>(_bstr_t(path.c_str())));
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(c.written, content.find(static_cast<const char*>(_bstr_t(c.text))) != std::string::npos)
            << static_cast<const char*>(_bstr_t(c.text));
    }
    // A null BSTR is an empty string by COM convention, and the call accepts it even with no log
    // open.
    EXPECT_EQ(S_OK, m_object->DebugPrint(nullptr));
}

} // namespace
