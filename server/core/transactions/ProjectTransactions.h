// A project's transaction manager: the open transactions it created (the announced set), the
// client callbacks, the change queue and the monitor thread that tells the callbacks.
//
// The project (ProjectImp) owns one and forwards to it:
//   FinalConstruct            -> startMonitor()
//   FinalRelease              -> stopMonitor() (the destructor does it too)
//   CreateTransaction(Group)  -> null check, lock_and_check with "The project is not connected",
//                                then createTransaction(Group)(lifespan) under the project lock
//   GetTransactions           -> null check, then transactions()
//   Add/RemoveTransactionCallback -> addCallback / removeCallback (no project lock)
//   Disconnect                -> cancelAllExistingTransactions() with the project lock held
// Its methods throw; the project's COM operations report the failures under the Project CLSID.
#pragma once

#include "TransactionCallbacks.h"
#include "TransactionChangeQueue.h"
#include "TransactionManagerLink.h"
#include "TransactionMonitorThread.h"

#include <atlcom.h>
#include <ztk/auto_ptr.h>
#include <ztk/crit_sect.h>

#include <map>

namespace CKavrel {

class ProjectTransactions : private TransactionManager {
public:
    ProjectTransactions();
    // Stops the monitor; transactions that outlive the manager report to nobody.
    ~ProjectTransactions();
    ProjectTransactions(const ProjectTransactions&) = delete;
    ProjectTransactions& operator=(const ProjectTransactions&) = delete;

    void startMonitor();
    void stopMonitor();

    // New open transactions of this project, announced; the lifespan is not checked.
    ATL::CComPtr<IKV_Transaction> createTransaction(LONG lifespanMs);
    ATL::CComPtr<IKV_Transaction> createTransactionGroup(LONG lifespanMs);
    // A snapshot of the announced set: VT_DISPATCH elements in set order.
    SAFEARRAY* transactions();
    void addCallback(IKV_TransactionCallback* callback);
    void removeCallback(IKV_TransactionCallback* callback);
    // Cancels every announced transaction and ends with the set empty, also when a transaction
    // that a client disposed while open no longer withdraws itself.
    void cancelAllExistingTransactions();
    // True while an announced transaction is open (one past its lifespan closes as it is asked).
    bool anyOpen();

private:
    using TransactionSet = std::map<IKV_Transaction*, ATL::CComPtr<IKV_Transaction>>;

    void announce(IKV_Transaction* transaction) override;
    void withdraw(IKV_Transaction* transaction) override;
    void reportChange(IKV_Transaction* transaction) override;

    TransactionSet copyAnnounced();

    ztk::crit_sect m_transactionsLock;
    TransactionSet m_announced;
    TransactionCallbacks m_callbacks;
    TransactionChangeQueue m_changes;
    ztk::auto_ptr<TransactionManagerLink> m_link;
    ztk::auto_ptr<TransactionMonitorThread> m_monitor;
};

} // namespace CKavrel
