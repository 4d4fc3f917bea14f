// A second client process of the transactions' test local server.
//   transactions_test_client work <count>   opens and closes <count> transactions on the shared
//                                          project, releases everything and exits 0
//   transactions_test_client listen         registers a callback of its own on the shared
//                                          project, signals its ready event and waits to be
//                                          killed (a client that dies holding a callback)
// Any failure exits with its HRESULT.
#include "RecordingCallback.h"
#include "TransactionsTestIdentity.h"
#include "TransactionsTestObjects.h"

#include <ErrorInfoHook.h>

#include <cstdlib>
#include <cwchar>

namespace {

HRESULT work(IKV_TransactionManager2* project, long count)
{
    for (long i = 0; i < count; ++i) {
        ATL::CComPtr<IKV_Transaction> transaction;
        HRESULT hr = project->CreateTransaction(10000, &transaction);
        if (FAILED(hr))
            return hr;
        hr = transaction->put_Name(ATL::CComBSTR(L"second client"));
        if (SUCCEEDED(hr))
            hr = transaction->put_Progress(0.5);
        if (SUCCEEDED(hr))
            hr = transaction->Close();
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT listenUntilKilled(IKV_TransactionManager2* project)
{
    ATL::CComPtr<txtest::RecordingCallback> callback = txtest::RecordingCallback::create();
    const HRESULT hr = project->AddTransactionCallback(callback);
    if (FAILED(hr))
        return hr;
    HANDLE ready = CreateEventW(nullptr, TRUE, TRUE, txtest::clientReadyEventName(GetCurrentProcessId()).c_str());
    Sleep(120000); // the test kills the process long before
    CloseHandle(ready);
    return E_FAIL;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return E_INVALIDARG;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    ATL::CComPtr<ITransactionsTestServer> server;
    HRESULT hr = CoCreateInstance(CLSID_TransactionsTestServer, nullptr, CLSCTX_LOCAL_SERVER,
                                  IID_ITransactionsTestServer, reinterpret_cast<void**>(&server));
    if (FAILED(hr))
        return hr;
    ATL::CComPtr<IKV_TransactionManager2> project;
    hr = server->SharedProject(&project);
    if (FAILED(hr))
        return hr;
    if (std::wcscmp(argv[1], L"work") == 0)
        return work(project, argc > 2 ? std::wcstol(argv[2], nullptr, 10) : 1);
    if (std::wcscmp(argv[1], L"listen") == 0)
        return listenUntilKilled(project);
    return E_INVALIDARG;
}
