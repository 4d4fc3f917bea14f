/*
 * Pairs a deque for the order with a map for quick duplicate checks; both change together under
 * m_lock.
 */
#include "TransactionChangeQueue.h"

#include <ztk/single_lock.h>

namespace CKavrel {

TransactionChangeQueue::TransactionChangeQueue() : m_notEmpty(false, true) {}

void TransactionChangeQueue::push(IKV_Transaction* transaction)
{
    ztk::single_lock lock(m_lock, true);
    if (m_members.count(transaction))
        return;
    const bool wasEmpty = m_order.empty();
    m_order.emplace_back(transaction);
    m_members.emplace(transaction, transaction);
    // Only the first entry signals; the event then stays set until pop empties the queue.
    if (wasEmpty)
        m_notEmpty.set();
}

ATL::CComPtr<IKV_Transaction> TransactionChangeQueue::pop()
{
    ztk::single_lock lock(m_lock, true);
    if (m_order.empty()) {
        m_notEmpty.reset();
        return nullptr;
    }
    ATL::CComPtr<IKV_Transaction> front = std::move(m_order.front());
    m_order.pop_front();
    // Forgotten before the caller handles it, so a further status change queues it again.
    m_members.erase(front.p);
    if (m_order.empty())
        m_notEmpty.reset();
    return front;
}

void TransactionChangeQueue::waitForEntry(DWORD timeoutMs)
{
    m_notEmpty.lock(timeoutMs);
}

} // namespace CKavrel
