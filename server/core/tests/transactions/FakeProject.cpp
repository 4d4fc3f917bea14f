/*
 * Forwards the manager calls of a COM object to one ProjectTransactions and keeps a connected
 * flag. create() returns the object already connected; its construction starts the monitor and its
 * final release stops it. Both create calls and Disconnect hold m_projectLock, so no transaction
 * can slip in between the cancelling and the clearing of the flag. Listing and the callback calls
 * take no project lock and do not look at the flag.
 */
#include "FakeProject.h"

#include "ComOperation.h"
#include "ServerErrors.h"

namespace txtest {

using CKavrel::comOperation;
using CKavrel::EProject;
namespace errors = CKavrel::errors;

ATL::CComPtr<IKV_TransactionManager2> FakeProject::create()
{
    ATL::CComObject<FakeProject>* object = nullptr;
    if (FAILED(ATL::CComObject<FakeProject>::CreateInstance(&object)))
        return nullptr;
    // Takes the first reference: CreateInstance hands the object over with a count of zero.
    ATL::CComPtr<IKV_TransactionManager2> project(object);
    object->Connect();
    return project;
}

HRESULT FakeProject::FinalConstruct()
{
    // A failure returned here makes CreateInstance fail, and create() then answers null.
    return comOperation(CLSID_FakeProject, [&] { m_transactions.startMonitor(); });
}

void FakeProject::FinalRelease()
{
    m_transactions.stopMonitor();
}

template <class Create>
HRESULT FakeProject::createUnderLock(IKV_Transaction** result, Create&& create)
{
    // On a refusal *result is not written. On success Detach passes the new transaction's
    // reference to the caller, who must release it.
    return comOperation(CLSID_FakeProject, [&] {
        if (!result)
            throw EProject(errors::projectNullParameter);
        std::lock_guard<std::mutex> lock(m_projectLock);
        if (!m_connected)
            throw EProject(errors::projectNotConnected);
        *result = create().Detach();
    });
}

STDMETHODIMP FakeProject::CreateTransaction(LONG lifespan, IKV_Transaction** transaction)
{
    return createUnderLock(transaction, [&] { return m_transactions.createTransaction(lifespan); });
}

STDMETHODIMP FakeProject::CreateTransactionGroup(LONG lifespan, IKV_Transaction** group)
{
    return createUnderLock(group, [&] { return m_transactions.createTransactionGroup(lifespan); });
}

STDMETHODIMP FakeProject::GetTransactions(SAFEARRAY** transactions)
{
    return comOperation(CLSID_FakeProject, [&] {
        if (!transactions)
            throw EProject(errors::projectNullParameter);
        *transactions = m_transactions.transactions();
    });
}

STDMETHODIMP FakeProject::AddTransactionCallback(IKV_TransactionCallback* callback)
{
    return comOperation(CLSID_FakeProject, [&] { m_transactions.addCallback(callback); });
}

STDMETHODIMP FakeProject::RemoveTransactionCallback(IKV_TransactionCallback* callback)
{
    return comOperation(CLSID_FakeProject, [&] { m_transactions.removeCallback(callback); });
}

STDMETHODIMP FakeProject::Connect()
{
    std::lock_guard<std::mutex> lock(m_projectLock);
    m_connected = true;
    return S_OK;
}

STDMETHODIMP FakeProject::Disconnect()
{
    return comOperation(CLSID_FakeProject, [&] {
        std::lock_guard<std::mutex> lock(m_projectLock);
        m_transactions.cancelAllExistingTransactions();
        m_connected = false;
    });
}

} // namespace txtest
