/*
 * Passes calls from transactions to their manager until it detaches, then drops them.
 */
#include "TransactionManagerLink.h"

#include <ztk/single_lock.h>

namespace CKavrel {

// The lock is held through the call, so detach waits for a running one and no later call reaches
// the manager. Manager methods called this way should therefore stay short.
template <class Call>
void TransactionManagerLink::forward(Call&& call)
{
    ztk::single_lock lock(m_lock, true);
    if (m_manager)
        call(*m_manager);
}

void TransactionManagerLink::announce(IKV_Transaction* transaction)
{
    forward([&](TransactionManager& manager) { manager.announce(transaction); });
}

void TransactionManagerLink::withdraw(IKV_Transaction* transaction)
{
    forward([&](TransactionManager& manager) { manager.withdraw(transaction); });
}

void TransactionManagerLink::reportChange(IKV_Transaction* transaction)
{
    forward([&](TransactionManager& manager) { manager.reportChange(transaction); });
}

void TransactionManagerLink::detach()
{
    ztk::single_lock lock(m_lock, true);
    m_manager = nullptr;
}

} // namespace CKavrel
