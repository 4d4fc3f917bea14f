// Helpers of the plug-in host's tests: copies of the test plug-in in a folder of the test's own,
// steered through its control export; a transaction whose status the test sets; byte arrays.
#pragma once

#include "PluginProxy.h"
#include "ServerPointers.h"

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "RecordingLog.h"

#include <ErrorInfoHook.h>

#include <atlcom.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hosttest {

// A new empty folder under the temporary folder, removed with its files when the holder goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
};

// The test plug-in built as `variant` ("full", "nocancel", "nologgers", "nomemory", "nobatch")
// copied to folder\fileName, held loaded so that the test can steer it.
class TestPlugin {
public:
    TestPlugin(const TempFolder& folder, const wchar_t* fileName, const wchar_t* variant = L"full");
    ~TestPlugin();
    TestPlugin(const TestPlugin&) = delete;
    TestPlugin& operator=(const TestPlugin&) = delete;

    const std::wstring& path() const { return m_path; }
    // One command of the plug-in's control export; fails the test when it is refused.
    void control(const std::wstring& command);
    // The calls the plug-in received since the last take, one per line.
    std::wstring takeLog();

private:
    std::wstring m_path;
    HMODULE m_module = nullptr;
};

// The project of these tests: COM, a recording log, the plug-in list emptied before and after.
class HostTest : public ::testing::Test {
protected:
    HostTest();
    ~HostTest() override;

    // Loads the files as the server's start would and returns the first listed plug-in.
    CKavrel::PluginPtr load(const std::vector<std::wstring>& paths);
    // Lines of the log containing `part`.
    std::vector<std::wstring> logged(const std::wstring& part);
    std::wstring errorText();

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    kcl::testing::RecordingLog m_log{1, 1};
    TempFolder m_folder;
};

// A factory of class T over the first listed plug-in's device 0 and protocol `protocol`.
template <class T>
ATL::CComPtr<IUnknown> createFactory(int protocol = 0)
{
    ATL::CComObject<T>* factory = nullptr;
    ATL::CComObject<T>::CreateInstance(&factory);
    ATL::CComPtr<IUnknown> held(static_cast<IKV_ElectronicComponentFeature*>(factory));
    factory->init(CKavrel::PluginProxy::getPlugin(0), 0, protocol);
    return held;
}

// A source of wanted settings ("name=value" words).
IKV_QueryPropertyPtr settings(const std::wstring& text);

// A transaction whose status the test sets; transactions with one id are the same.
class FakeTransaction : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                        public IKV_Transaction,
                        public IKV_TransactionId {
public:
    BEGIN_COM_MAP(FakeTransaction)
        COM_INTERFACE_ENTRY(IKV_Transaction)
        COM_INTERFACE_ENTRY(IKV_TransactionId)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_Transaction)
    END_COM_MAP()

    static ATL::CComPtr<IKV_Transaction> create(long id, long status = 1, const wchar_t* name = L"test");
    static void setStatus(IKV_Transaction* transaction, long status);
    static int closedWithError(IKV_Transaction* transaction);

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    STDMETHODIMP Close() override { m_status = 2; return S_OK; }
    STDMETHODIMP CloseWithError() override { m_status = 4; ++m_closedWithError; return S_OK; }
    STDMETHODIMP Cancel() override { m_status = 3; return S_OK; }
    STDMETHODIMP WaitForCompletion() override { return S_OK; }
    STDMETHODIMP GetName(long, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateNestedTransaction(double, IKV_Transaction**) override { return E_NOTIMPL; }
    STDMETHODIMP IsSameTransaction(IUnknown* other, VARIANT_BOOL* same) override;
    STDMETHODIMP get_Progress(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Progress(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR* name) override;
    STDMETHODIMP put_Name(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Status(long* status) override { *status = m_status; return S_OK; }
    STDMETHODIMP get_CloseOnError(VARIANT_BOOL* close) override { *close = VARIANT_TRUE; return S_OK; }
    STDMETHODIMP DisableCloseOnError() override { return E_NOTIMPL; }
    STDMETHODIMP get_Id(long* id) override { *id = m_id; return S_OK; }

private:
    long m_id = 0;
    volatile long m_status = 1;
    int m_closedWithError = 0;
    std::wstring m_name;
};

// One-dimensional arrays of VARIANT bytes (VT_UI1) and back.
SAFEARRAY* byteArray(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> bytesOf(SAFEARRAY* array);
struct ArrayDeleter {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using Array = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// A one-dimensional array of the values.
SAFEARRAY* variantArray(const std::vector<_variant_t>& values);

// The message and code of the thread's error information after a failed call.
std::wstring lastErrorText();

} // namespace hosttest
