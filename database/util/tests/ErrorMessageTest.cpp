// The user's text of real failures: of CKavrel.exe's BigInteger in its own process, of the
// core server's property objects, and of a call that left no error information.
#include "KavrelUtil/KavrelUtil.h"
#include "UtilTestSupport.h"

#include "features/ElectronicComponentImp.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

namespace {

using utiltest::comErrorOf;
using utiltest::text;

class ExpandErrorMessage : public testing::Test {
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(m_com.result()); }

    // A new BigInteger served by CKavrel.exe.
    static IKV_BigIntegerPtr serverBigInteger()
    {
        CLSID classId;
        IKV_BigIntegerPtr number;
        if (SUCCEEDED(CLSIDFromProgID(L"CKavrel7.BigInteger", &classId)))
            CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_BigInteger, reinterpret_cast<void**>(&number));
        return number;
    }
    // The _com_error of a failed call on the number, with its error information.
    static _com_error failureOf(const IKV_BigIntegerPtr& number, HRESULT hr)
    {
        EXPECT_TRUE(FAILED(hr));
        const auto error = comErrorOf([&] { _com_issue_errorex(hr, number, IID_IKV_BigInteger); });
        return error ? *error : _com_error(S_OK);
    }
    static std::wstring expanded(const wchar_t* message, _com_error& error)
    {
        _bstr_t text = message;
        KavrelUtil::ExpandErrorMessage(text, error);
        return utiltest::text(text);
    }

    comsupp::ScopedComInit m_com;
};

TEST_F(ExpandErrorMessage, DescriptionSystemTextAndCodeOfAServerFailure)
{
    const IKV_BigIntegerPtr number = serverBigInteger();
    ASSERT_TRUE(number);
    LONG value = 0;
    _com_error notInitialized = failureOf(number, number->ToLong(&value));
    // A code of the interface range has no system text of its own.
    EXPECT_EQ(L"Not initialized.\nIDispatch error #22560\nError Code: 0x80045a20", expanded(nullptr, notInitialized));
    EXPECT_EQ(L"Reading the value\nNot initialized.\nIDispatch error #22560\nError Code: 0x80045a20",
              expanded(L"Reading the value", notInitialized));
}

TEST_F(ExpandErrorMessage, ADescriptionThatIsTheSystemTextStandsOnce)
{
    const IKV_BigIntegerPtr number = serverBigInteger();
    ASSERT_TRUE(number);
    ASSERT_HRESULT_SUCCEEDED(number->Create(32));
    _com_error invalid = failureOf(number, number->SetBit(0, 2));
    ASSERT_EQ(E_INVALIDARG, invalid.Error());
    ASSERT_EQ(L"Invalid parameter.", text(invalid.Description()));
    ASSERT_EQ(std::wstring(L"Invalid parameter."), invalid.ErrorMessage()) << "the platform's text of E_INVALIDARG";
    EXPECT_EQ(L"Invalid parameter.\nError Code: 0x80070057", expanded(L"", invalid));
}

TEST_F(ExpandErrorMessage, PropertyObjectFailureAndNoErrorInformation)
{
    const IKV_PropertiesPtr properties = CKavrel::ElectronicComponentImp::create();
    auto missing = comErrorOf([&] { KavrelUtil::GetProperty(properties, L"Baud Rate"); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(L"Property not found: Baud Rate\nIDispatch error #21539\nError Code: 0x80045623",
              expanded(nullptr, *missing));

    // No error information: the system text and the code.
    auto none = comErrorOf([] { KavrelUtil::GetProperty(nullptr, L"Name"); });
    ASSERT_TRUE(none);
    ASSERT_TRUE(none->ErrorMessage() && *none->ErrorMessage());
    EXPECT_EQ(L"Before\n" + std::wstring(none->ErrorMessage()) + L"\nError Code: 0x80004003", expanded(L"Before", *none));
}

} // namespace
