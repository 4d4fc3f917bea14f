/*
 * Creates transactions, holds the announced ones and queues their status changes for the monitor.
 * A transaction reaches this manager through m_link: it is announced when initialised and
 * withdrawn when it ends. The set holds counted references, so an announced transaction lives at
 * least until it is withdrawn. Status and Cancel calls go to a copy of the set, because they may
 * come back here to withdraw.
 */
#include "ProjectTransactions.h"

#include "MainTransactionImp.h"
#include "TransactionGroupImp.h"
#include "TransactionImp.h"

#include <comdef.h>
#include <kcl/Log.h>
#include <ztk/single_lock.h>

#include <cwchar>

namespace CKavrel {

ProjectTransactions::ProjectTransactions() : m_link(new TransactionManagerLink(*this)) {}

ProjectTransactions::~ProjectTransactions()
{
    // The thread was given m_changes and m_callbacks, so it must stop before they are destroyed.
    // Detaching then keeps surviving transactions from calling a destroyed manager.
    stopMonitor();
    m_link->detach();
}

void ProjectTransactions::startMonitor()
{
    if (m_monitor)
        return;
    m_monitor = new TransactionMonitorThread(m_changes, m_callbacks);
    m_monitor->start();
}

void ProjectTransactions::stopMonitor()
{
    if (!m_monitor)
        return;
    m_monitor->stop();
    m_monitor.reset();
}

ATL::CComPtr<IKV_Transaction> ProjectTransactions::createTransaction(LONG lifespanMs)
{
    // The transaction gets the link and not this object, since it may outlive the manager.
    return TransactionImp::create(m_link.get(), lifespanMs, true, L"Could not create a COM transaction object");
}

ATL::CComPtr<IKV_Transaction> ProjectTransactions::createTransactionGroup(LONG lifespanMs)
{
    return TransactionGroupImp::create(m_link.get(), lifespanMs, L"Could not create a COM transaction group object");
}

SAFEARRAY* ProjectTransactions::transactions()
{
    ztk::single_lock lock(m_transactionsLock, true);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(m_announced.size()));
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    LONG index = 0;
    for (const auto& [pointer, transaction] : m_announced) {
        VARIANT element;
        element.vt = VT_DISPATCH;
        element.pdispVal = transaction.p; // put copies it with a new reference
        const HRESULT hr = SafeArrayPutElement(array, &index, &element);
        // Destroying the array also releases the elements already put into it.
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            _com_issue_error(hr);
        }
        ++index;
    }
    return array;
}

void ProjectTransactions::addCallback(IKV_TransactionCallback* callback)
{
    m_callbacks.add(callback);
}

void ProjectTransactions::removeCallback(IKV_TransactionCallback* callback)
{
    m_callbacks.remove(callback);
}

ProjectTransactions::TransactionSet ProjectTransactions::copyAnnounced()
{
    ztk::single_lock lock(m_transactionsLock, true);
    return m_announced;
}

void ProjectTransactions::cancelAllExistingTransactions()
{
    kcl::Log::trace(3, L"ProjectImp::cancelAllExistingTransactions()");
    const size_t count = copyAnnounced().size();
    // Repeats with a fresh copy, so a transaction announced during one pass is cancelled in the
    // next.
    for (TransactionSet copy = copyAnnounced(); !copy.empty(); copy = copyAnnounced()) {
        for (const auto& [pointer, transaction] : copy) {
            transaction->Cancel(); // a failing Cancel is ignored
            // A transaction disposed while open does not withdraw itself: drop it here.
            withdraw(pointer);
        }
    }
    wchar_t line[96];
    std::swprintf(line, sizeof line / sizeof *line,
                  L"ProjectImp::cancelAllExistingTransactions() cancelled %d transactions.", static_cast<int>(count));
    kcl::Log::trace(3, line);
}

bool ProjectTransactions::anyOpen()
{
    // Asked outside the lock: a status call may end the transaction, which withdraws it.
    for (const auto& [pointer, transaction] : copyAnnounced()) {
        LONG status = 0;
        // A failed status call counts as not open.
        if (SUCCEEDED(transaction->get_Status(&status)) && status == kStatusOpen)
            return true;
    }
    return false;
}

void ProjectTransactions::announce(IKV_Transaction* transaction)
{
    ztk::single_lock lock(m_transactionsLock, true);
    // Announcing the same pointer twice leaves one entry.
    m_announced.emplace(transaction, transaction);
}

// The extracted entry may hold the last reference, whose release runs the transaction's own
// disposal; that must not happen inside m_transactionsLock. An unknown pointer is ignored.
void ProjectTransactions::withdraw(IKV_Transaction* transaction)
{
    TransactionSet::node_type removed; // released after the lock
    ztk::single_lock lock(m_transactionsLock, true);
    removed = m_announced.extract(transaction);
}

void ProjectTransactions::reportChange(IKV_Transaction* transaction)
{
    // Only queued, because the reporting transaction holds its own lock here and must not wait for
    // clients.
    m_changes.push(transaction);
}

} // namespace CKavrel
