// The object model's conventions: several dual interfaces behind one IDispatch, and the error
// road of every operation (HRESULT, error information, one log line).
#include "ComOperation.h"
#include "MultiDispatch.h"
#include "ServerErrors.h"
#include "ServerTestObjects.h"
#include "ServerTestSupport.h"

#include <ErrorInfoHook.h>
#include <kcl/Log.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// A small object with two dual interfaces whose methods succeed or fail on request, each through
// comOperation. The order of the dispatch map matters: the first entry gets 1 as the high word of
// its dispids, the second gets 2.
class ATL_NO_VTABLE TwoFaces
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<TwoFaces, IServerTestFirst, IServerTestSecond>,
      public ATL::ISupportErrorInfoImpl<&IID_IServerTestFirst, &IID_IServerTestSecond> {
public:
    // Both interfaces derive from IDispatch, so a plain entry for it would be ambiguous; the entry
    // names the branch to take. ISupportErrorInfo has an entry of its own so that clients can ask
    // for it.
    BEGIN_COM_MAP(TwoFaces)
        COM_INTERFACE_ENTRY(IServerTestFirst)
        COM_INTERFACE_ENTRY(IServerTestSecond)
        COM_INTERFACE_ENTRY2(IDispatch, IServerTestFirst)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(TwoFaces)
        MULTI_DISPATCH_ENTRY(IServerTestFirst, IID_IServerTestFirst, LIBID_ServerTestLib)
        MULTI_DISPATCH_ENTRY(IServerTestSecond, IID_IServerTestSecond, LIBID_ServerTestLib)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP First(LONG* value) override { return answer(value, 1); }
    STDMETHODIMP Second(LONG* value) override { return answer(value, 2); }
    // Throws the caller's code and text inside comOperation, so a test can check what becomes of
    // any failure it chooses.
    STDMETHODIMP Fail(LONG code, BSTR text) override
    {
        return CKavrel::comOperation(CLSID_ServerTestTwoFaces,
                                     [&] { throw kcl::Exception(text, static_cast<HRESULT>(code)); });
    }
    STDMETHODIMP FailWithStandardException() override
    {
        return CKavrel::comOperation(CLSID_ServerTestTwoFaces, [] { throw std::runtime_error("standard"); });
    }
    // Fails because another object failed. The callee's HRESULT and error information are raised
    // again as a COM error, and the last argument of comOperation supplies the text that is joined
    // to the callee's message.
    STDMETHODIMP FailThrough(IServerTestFirst* other, LONG code, BSTR text) override
    {
        return CKavrel::comOperation(
            CLSID_ServerTestTwoFaces,
            [&] {
                const HRESULT hr = other->Fail(code, text);
                if (FAILED(hr))
                    _com_issue_errorex(hr, other, IID_IServerTestFirst);
            },
            L"TwoFaces::FailThrough failed");
    }

private:
    // The null check runs inside comOperation, so a missing output pointer becomes a reported
    // error before anything is written through it.
    static HRESULT answer(LONG* value, LONG which)
    {
        return CKavrel::comOperation(CLSID_ServerTestTwoFaces, [&] {
            CKavrel::requireArgument(value);
            *value = which;
        });
    }
};

class ComConventions : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the object is made, since the dispatch map refers to its interfaces through
        // the id of this type library.
        servertest::registerTestTypeLib();
        ASSERT_EQ(S_OK, ATL::CComObject<TwoFaces>::CreateInstance(&m_object));
        m_object->AddRef();
        // QueryInterface adds a reference, which TearDown gives back separately from that of
        // m_object. m_first is only a cast and owns nothing.
        m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_dispatch));
        m_first = static_cast<IServerTestFirst*>(m_object);
    }
    void TearDown() override
    {
        m_dispatch->Release();
        m_object->Release();
    }

    // Asks as a script would, by name. When the lookup fails, the test is marked as failed and the
    // caller gets DISPID_UNKNOWN.
    DISPID idOf(const wchar_t* name)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(S_OK, m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) << name;
        return id;
    }
    // Calls a member without arguments. The LONG output of First and Second is their return value
    // to a script, so it arrives in `result` and not as a parameter.
    HRESULT call(DISPID id, VARIANT* result)
    {
        DISPPARAMS none{};
        return m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result, nullptr,
                                  nullptr);
    }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    ATL::CComObject<TwoFaces>* m_object = nullptr;
    IDispatch* m_dispatch = nullptr;
    IServerTestFirst* m_first = nullptr;
};

TEST_F(ComConventions, DispidHighWordNamesTheInterfaceAndInvokeReachesIt)
{
    // Both members are id 1 of their interface; the high word tells them apart.
    const DISPID first = idOf(L"First");
    const DISPID second = idOf(L"Second");
    // The high word is the place of the interface in the dispatch map, the low word the member's
    // own id: 0x00020001 is member 1 of the second interface.
    EXPECT_EQ(0x00010001, first);
    EXPECT_EQ(0x00020001, second);

    _variant_t result;
    ASSERT_EQ(S_OK, call(second, &result));
    EXPECT_EQ(2, static_cast<long>(result));
    // Cleared so that the 2 of the previous call cannot be mistaken for an answer.
    result.Clear();
    ASSERT_EQ(S_OK, call(first, &result));
    EXPECT_EQ(1, static_cast<long>(result));
}

TEST_F(ComConventions, UnknownNamesAndDispidsGoToTheFallbacks)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Nowhere")};
    DISPID id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));

    _variant_t result;
    // Two ways to miss: a high word beyond the last map entry, and a valid interface that does not
    // know the low word. Both must give the same code.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, call(0x00030001, &result)); // no third interface
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, call(0x00020007, &result)); // no such member of the second
}

TEST_F(ComConventions, ErrorInfoSupportCoversTheClassInterfacesOnly)
{
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(S_OK, m_object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)));
    EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IServerTestSecond));
    // IDispatch is served by the object but is not in its ISupportErrorInfoImpl list, and only the
    // list counts.
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IDispatch));
    support->Release();
}

// A log file in the temp folder, current while the fixture lives.
class LoggedComConventions : public ComConventions {
protected:
    std::wstring logPath()
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // GetTempPathW ends the folder with a backslash, so the file name follows directly.
        return std::wstring(folder) + L"server_core_tests_errors.log";
    }
    // Lines of the closed log that hold text.
    int linesWith(const std::string& text)
    {
        std::ifstream file(static_cast<const char*>(_bstr_t(logPath().c_str())));
        int count = 0;
        // Counts lines, not occurrences: a text that appears twice in one line counts once.
        for (std::string line; std::getline(file, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }
};

TEST_F(LoggedComConventions, AThrownFailureGivesItsCodeErrorInfoAndOneLogLine)
{
    struct Case {
        int errorLevel;
        const wchar_t* text;
        const char* logged; // null: nothing written
    };
    // A failure is written at level 1 but not at 2 or at 0, where the log is off. The text with %s
    // and %d shows that a message is never used as a format string.
    const Case cases[] = {
        {1, L"The project is connected", "The project is connected"},
        {1, L"Keeps %s and %d as written", "Keeps %s and %d as written"},
        {2, L"Only higher severities pass", nullptr},
        {0, L"Disabled lets nothing through", nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts without a file, so lines from an earlier case or run are not counted.
        DeleteFileW(logPath().c_str());
        {
            // The inner block closes the log before linesWith reads the file.
            kcl::FileLog log(logPath().c_str(), c.errorLevel, 0);
            EXPECT_EQ(static_cast<HRESULT>(0x80045F38), m_first->Fail(0x80045F38, _bstr_t(c.text)));
        }
        // The error information must be complete whatever the log level is; the level decides only
        // about the log line.
        const auto info = servertest::takeErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(CLSID_ServerTestTwoFaces, info->guid);
        EXPECT_EQ(c.text, info->description);
        const std::string narrow = static_cast<const char*>(_bstr_t(c.text));
        EXPECT_EQ(c.logged ? 1 : 0, linesWith(narrow)) << narrow;
    }
}

TEST_F(ComConventions, AStandardExceptionArrivesAsUnknownReason)
{
    // A standard exception carries no HRESULT, so it becomes E_FAIL, and its own text "standard"
    // does not reach the client.
    EXPECT_EQ(E_FAIL, m_first->FailWithStandardException());
    const auto info = servertest::takeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(L"Unknown reason.", info->description);
    EXPECT_EQ(CLSID_ServerTestTwoFaces, info->guid);
}

TEST_F(ComConventions, AFailedCalleeKeepsItsCodeAndGivesTheJoinedMessage)
{
    ATL::CComObject<TwoFaces>* callee = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<TwoFaces>::CreateInstance(&callee));
    callee->AddRef();
    // The caller passes on the callee's code instead of replacing it with a general one such as
    // E_FAIL.
    EXPECT_EQ(static_cast<HRESULT>(0x80045F39),
              m_first->FailThrough(callee, 0x80045F39, _bstr_t(L"The project is not connected")));
    callee->Release();
    const auto info = servertest::takeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(CLSID_ServerTestTwoFaces, info->guid);
    // Only the presence of both texts is checked, so their order and what stands between them are
    // left open.
    EXPECT_NE(std::wstring::npos, info->description.find(L"The project is not connected"));
    EXPECT_NE(std::wstring::npos, info->description.find(L"TwoFaces::FailThrough failed"));
}

TEST(ServerErrors, FixedAndDetailedTexts)
{
    const CKavrel::EProject fixed(CKavrel::errors::projectConnected);
    EXPECT_EQ(static_cast<HRESULT>(0x80045F38), fixed.code());
    EXPECT_EQ(_bstr_t(L"The project is connected"), fixed.message());

    // The detail follows the fixed text with no separator.
    const CKavrel::EProject detailed(CKavrel::errors::projectMissingProperty, L"%s (%d)", L"Gain", 3);
    EXPECT_EQ(static_cast<HRESULT>(0x80045F60), detailed.code());
    EXPECT_EQ(_bstr_t(L"Missing property Gain (3)"), detailed.message());

    // A detail is cut to 2047 characters.
    const std::wstring longDetail(5000, L'x');
    // The fixed text of this error adds nothing to the length, so the whole message is the detail:
    // 5000 characters go in and 2047 remain.
    const CKavrel::EProject cut(CKavrel::errors::projectDetailOnly, L"%s", longDetail.c_str());
    EXPECT_EQ(2047u, cut.message().length());
}

} // namespace
