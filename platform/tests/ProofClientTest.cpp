// A C++ client in another process: calls, a child object and error info from the proof server.
#include <windows.h>
#include <comdef.h>

#include <gtest/gtest.h>

#include "ErrorInfoHook.h"
#include "ProofServer.h"

// Runs the proof server from another process and checks that plain calls, a child object and the
// error object of a failed call all reach the client. The fixture's tests get a root object from
// SetUp, while the two-client test creates its own roots to compare the processes behind them.
// Error info is kept per thread, so it has to be read on the calling thread before the next COM
// call.
_COM_SMARTPTR_TYPEDEF(IProofRoot, __uuidof(IProofRoot));
_COM_SMARTPTR_TYPEDEF(IProofChild, __uuidof(IProofChild));

namespace {

class ProofClient : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.result()));
        ASSERT_EQ(S_OK, m_root.CreateInstance(CLSID_ProofRoot, nullptr, CLSCTX_LOCAL_SERVER));
    }

    // Declared before m_root because members are destroyed in reverse order: the root pointer is
    // released before this object goes away.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    IProofRootPtr m_root;
};

TEST_F(ProofClient, CallsAndChildObjectsCrossTheProcessBoundary)
{
    LONG sum = 0;
    ASSERT_EQ(S_OK, m_root->Add(2, 3, &sum));
    EXPECT_EQ(5, sum);

    IProofChildPtr child;
    ASSERT_EQ(S_OK, m_root->CreateChild(_bstr_t(L"board"), &child));
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, child->get_Name(&name));
    // The false argument makes _bstr_t take over the returned BSTR instead of copying it, so the
    // temporary frees it.
    EXPECT_EQ(_bstr_t(L"board"), _bstr_t(name, false));
    LONG pid = 0;
    ASSERT_EQ(S_OK, child->ProcessId(&pid));
    EXPECT_NE(static_cast<LONG>(GetCurrentProcessId()), pid) << "the server runs out of process";
}

TEST_F(ProofClient, ErrorInfoReachesTheClient)
{
    const HRESULT code = static_cast<HRESULT>(0x80045F75);
    const HRESULT hr = m_root->Fail(_bstr_t(L"Board said no"), code);
    ASSERT_EQ(code, hr);

    try {
        // Asks the object through ISupportErrorInfo whether it reports errors for this interface,
        // and fetches the error info only then.
        _com_issue_errorex(hr, m_root, __uuidof(IProofRoot));
        FAIL() << "no _com_error raised";
    } catch (const _com_error& error) {
        EXPECT_EQ(code, error.Error());
        EXPECT_EQ(_bstr_t(L"Board said no"), error.Description());
        EXPECT_EQ(_bstr_t(L"KavrelProof.Root"), error.Source());
        EXPECT_TRUE(error.GUID_() == __uuidof(IProofRoot));
    }
}

TEST_F(ProofClient, ErrorInfoOfAnEarlierCallDoesNotLinger)
{
    ASSERT_FALSE(SUCCEEDED(m_root->Fail(_bstr_t(L"first"), E_FAIL)));
    LONG sum = 0;
    ASSERT_EQ(S_OK, m_root->Add(1, 1, &sum));
    IErrorInfo* info = nullptr;
    // GetErrorInfo gives S_FALSE when the thread holds no error object, so what Fail left must be
    // gone once Add has returned.
    EXPECT_EQ(S_FALSE, GetErrorInfo(0, &info));
    EXPECT_EQ(nullptr, info);

    // A failure that sets its own error info replaces nothing stale either.
    IProofChildPtr child;
    EXPECT_EQ(E_INVALIDARG, m_root->CreateChild(_bstr_t(L""), &child));
    // GetErrorInfo also clears the thread's slot and passes its reference to the caller, hence the
    // Release at the end.
    ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
    BSTR description = nullptr;
    info->GetDescription(&description);
    EXPECT_EQ(_bstr_t(L"A child needs a name."), _bstr_t(description, false));
    info->Release();
}

TEST(ProofClientProcess, TwoClientsShareOneServer)
{
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    IProofRootPtr first, second;
    ASSERT_EQ(S_OK, first.CreateInstance(CLSID_ProofRoot, nullptr, CLSCTX_LOCAL_SERVER));
    ASSERT_EQ(S_OK, second.CreateInstance(CLSID_ProofRoot, nullptr, CLSCTX_LOCAL_SERVER));
    IProofChildPtr a, b;
    ASSERT_EQ(S_OK, first->CreateChild(_bstr_t(L"a"), &a));
    ASSERT_EQ(S_OK, second->CreateChild(_bstr_t(L"b"), &b));
    LONG pidA = 0, pidB = 0;
    a->ProcessId(&pidA);
    b->ProcessId(&pidB);
    // ProcessId reports the process that created the child, so equal ids mean that both
    // activations reached one server.
    EXPECT_EQ(pidA, pidB);
}

} // namespace
