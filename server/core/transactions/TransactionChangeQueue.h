// The transactions whose status changed and that the callbacks have not heard of yet: first in,
// first out, each transaction at most once, with an event signalled while it holds any.
#pragma once

#include "CKavrel7.h"

#include <atlcom.h>
#include <ztk/crit_sect.h>
#include <ztk/event.h>

#include <deque>
#include <map>

namespace CKavrel {

class TransactionChangeQueue {
public:
    TransactionChangeQueue();
    TransactionChangeQueue(const TransactionChangeQueue&) = delete;
    TransactionChangeQueue& operator=(const TransactionChangeQueue&) = delete;

    // Appends the transaction unless it is waiting already; never blocks but for the queue lock.
    void push(IKV_Transaction* transaction);
    // The oldest entry, or null when the queue is empty.
    ATL::CComPtr<IKV_Transaction> pop();
    // Waits at most `timeoutMs` for the queue to hold an entry.
    void waitForEntry(DWORD timeoutMs);

private:
    ztk::crit_sect m_lock;
    std::deque<ATL::CComPtr<IKV_Transaction>> m_order;
    std::map<IKV_Transaction*, ATL::CComPtr<IKV_Transaction>> m_members;
    ztk::event m_notEmpty;
};

} // namespace CKavrel
