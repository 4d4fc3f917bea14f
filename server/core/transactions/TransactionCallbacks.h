// The client callbacks registered with a project, each pointer at most once. They are told of
// a transaction outside the set's lock, so registering never waits for a slow client.
#pragma once

#include "CKavrel7.h"

#include <atlcom.h>
#include <ztk/crit_sect.h>

#include <map>

namespace CKavrel {

class TransactionCallbacks {
public:
    TransactionCallbacks() = default;
    TransactionCallbacks(const TransactionCallbacks&) = delete;
    TransactionCallbacks& operator=(const TransactionCallbacks&) = delete;

    // Null is kept like any other pointer; it is skipped when the set is told.
    void add(IKV_TransactionCallback* callback);
    void remove(IKV_TransactionCallback* callback);
    // Calls every callback in pointer order; a failing one (an error, a client that has gone)
    // does not keep the others from hearing.
    void tellAll(IKV_Transaction* transaction);

private:
    using Set = std::map<IKV_TransactionCallback*, ATL::CComPtr<IKV_TransactionCallback>>;

    ztk::crit_sect m_lock;
    Set m_callbacks;
};

} // namespace CKavrel
