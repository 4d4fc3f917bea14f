// What a transaction tells its project's transaction manager, and the counted link through which
// it tells it. The manager detaches the link when it goes, so a transaction that outlives its
// project (one made by a transaction group is never ended by the manager) reports to nobody
// instead of to a destroyed object. The link does not keep the project alive.
#pragma once

#include "CKavrel7.h"

#include <ztk/crit_sect.h>
#include <ztk/ref_obj.h>

namespace CKavrel {

// The manager's side; each call may come under the transaction's own lock.
class TransactionManager {
public:
    // Adds the transaction to the open ones that the manager lists and cancels on disconnect.
    virtual void announce(IKV_Transaction* transaction) = 0;
    virtual void withdraw(IKV_Transaction* transaction) = 0;
    // Queues the transaction for the manager's callbacks.
    virtual void reportChange(IKV_Transaction* transaction) = 0;

protected:
    ~TransactionManager() = default;
};

class TransactionManagerLink : public ztk::ref_obj {
public:
    explicit TransactionManagerLink(TransactionManager& manager) : m_manager(&manager) {}

    void announce(IKV_Transaction* transaction);
    void withdraw(IKV_Transaction* transaction);
    void reportChange(IKV_Transaction* transaction);

    // After this no call reaches the manager; it waits for a call that is under way.
    void detach();

private:
    template <class Call>
    void forward(Call&& call);

    ztk::crit_sect m_lock;
    TransactionManager* m_manager;
};

} // namespace CKavrel
