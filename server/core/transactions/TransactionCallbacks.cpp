/*
 * Holds counted callback references in a locked map and calls the clients from a copy.
 */
#include "TransactionCallbacks.h"

#include <ztk/single_lock.h>

namespace CKavrel {

void TransactionCallbacks::add(IKV_TransactionCallback* callback)
{
    ztk::single_lock lock(m_lock, true);
    // A pointer already present is left as it is, so one remove undoes repeated adds.
    m_callbacks.emplace(callback, callback);
}

void TransactionCallbacks::remove(IKV_TransactionCallback* callback)
{
    Set::node_type removed; // released after the lock
    ztk::single_lock lock(m_lock, true);
    removed = m_callbacks.extract(callback);
}

void TransactionCallbacks::tellAll(IKV_Transaction* transaction)
{
    Set copy;
    {
        ztk::single_lock lock(m_lock, true);
        // The copy's references keep a callback alive that is removed during the calls; it may
        // still be told.
        copy = m_callbacks;
    }
    for (const auto& [pointer, callback] : copy) {
        if (callback)
            callback->OnNewTransaction(transaction); // the result is not looked at
    }
}

} // namespace CKavrel
