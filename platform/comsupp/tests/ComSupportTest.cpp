// _bstr_t, _variant_t and _com_error over our COM support runtime.
#include <windows.h>
#include <comdef.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(ComSupport, NullStringsStayNull)
{
    EXPECT_EQ(nullptr, _com_util::ConvertStringToBSTR(nullptr));
    EXPECT_EQ(nullptr, _com_util::ConvertBSTRToString(nullptr));

    // The cast picks the narrow constructor, which a bare nullptr would leave ambiguous.
    _bstr_t empty(static_cast<const char*>(nullptr));
    EXPECT_EQ(nullptr, static_cast<const wchar_t*>(empty));
    EXPECT_EQ(0u, empty.length());
}

TEST(ComSupport, TextRoundTripsThroughTheAnsiCodePage)
{
    // Every code page Wine picks here holds plain ASCII; a character outside it must not
    // corrupt the rest of the text.
    _bstr_t ascii("Register 0x1F");
    EXPECT_STREQ(L"Register 0x1F", static_cast<const wchar_t*>(ascii));
    EXPECT_STREQ("Register 0x1F", static_cast<const char*>(ascii));

    wchar_t accented[] = {L'c', 0x00E9, L'l', 0};
    char ansi[8] = {};
    // Set by WideCharToMultiByte when it had to use the default character. The expected bytes come
    // from the code page in use, not from a fixed table.
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, 0, accented, -1, ansi, sizeof ansi, nullptr, &lost);
    _bstr_t fromWide(accented);
    const char* narrow = fromWide;
    EXPECT_STREQ(ansi, narrow);
    // A replaced character cannot be turned back into the original, so the way back is checked
    // only when none was.
    if (!lost) {
        _bstr_t back(narrow);
        EXPECT_STREQ(accented, static_cast<const wchar_t*>(back));
    }
}

TEST(ComSupport, EmbeddedLengthIsKept)
{
    BSTR raw = SysAllocStringLen(L"ab\0cd", 5);
    char* narrow = _com_util::ConvertBSTRToString(raw);
    ASSERT_NE(nullptr, narrow);
    // Six bytes cover the five characters and the terminating null. A strcmp would stop at the
    // embedded null and miss "cd".
    EXPECT_EQ(0, std::memcmp(narrow, "ab\0cd", 6));
    // The converter allocates with new char[], so the caller frees with delete[].
    delete[] narrow;
    SysFreeString(raw);
}

TEST(ComSupport, VariantConversionsRaiseComErrors)
{
    _variant_t number(42L);
    EXPECT_EQ(_bstr_t(L"42"), _bstr_t(number));
    _variant_t text(L"not a number");
    // The text does not parse as a number, and the failed conversion must surface as an exception
    // instead of a zero.
    EXPECT_THROW(static_cast<long>(text), _com_error);
    EXPECT_EQ(VT_ERROR, V_VT(&vtMissing));
    EXPECT_EQ(DISP_E_PARAMNOTFOUND, V_ERROR(&vtMissing));
}

TEST(ComSupport, ComErrorCarriesTheThreadsErrorInfo)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(S_OK, CreateErrorInfo(&create));
    create->SetDescription(const_cast<LPOLESTR>(L"Cannot reach the board"));
    create->SetGUID(IID_IDispatch);
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    create->Release();
    // The thread's slot holds its own reference, so the local one can go.
    SetErrorInfo(0, info);
    info->Release();

    // No object: _com_issue_errorex raises without error info.
    try {
        // With a null object the function never calls GetErrorInfo, so the error info set above
        // stays on the thread for the next step.
        _com_issue_errorex(E_FAIL, nullptr, IID_IDispatch);
        FAIL();
    } catch (const _com_error& error) {
        EXPECT_EQ(E_FAIL, error.Error());
        EXPECT_EQ(nullptr, error.ErrorInfo());
    }

    IErrorInfo* current = nullptr;
    // This empties the thread's slot and passes the reference to us; the _com_error raised below
    // takes it over, so the test does not release it.
    ASSERT_EQ(S_OK, GetErrorInfo(0, &current));
    try {
        _com_raise_error(E_ACCESSDENIED, current);
        FAIL();
    } catch (const _com_error& error) {
        EXPECT_EQ(_bstr_t(L"Cannot reach the board"), error.Description());
        EXPECT_TRUE(error.GUID_() == IID_IDispatch);
    }

    try {
        _com_issue_error(E_OUTOFMEMORY);
        // Reached only if the call above returned instead of throwing.
        FAIL();
    } catch (const _com_error& error) {
        EXPECT_EQ(E_OUTOFMEMORY, error.Error());
    }
}
