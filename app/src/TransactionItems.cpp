/*
 * Keeps the items in step with the lists of the transaction monitor and picks the one to show.
 * merge takes a snapshot, refreshes it from the core, adds new transactions and swaps the result
 * in, while copy turns the stored registrations into interface pointers for the calling thread.
 * The lock covers the vector alone, so calls into the core run without it. closedAt and expired
 * are used just by merge and its helper, not by copy.
 */
#include "TransactionItems.h"

#include <algorithm>
#include <map>

namespace Kavrel6StatusBar {
namespace {

constexpr long kOpenStatus = 1;
constexpr DWORD kKeptAfterCloseMs = 999;

// The item lock for a scope.
class Locked {
public:
    explicit Locked(ztk::mutex& mutex) : mutex(mutex) { mutex.lock(); }
    ~Locked() { mutex.unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    ztk::mutex& mutex;
};

IKV_TransactionPtr fetched(const kcl::GIT_Ptr<IKV_Transaction>& transaction)
{
    IKV_TransactionPtr pointer;
    // Attach adds no reference, so the one that get() hands over is released with the returned
    // pointer.
    pointer.Attach(transaction.get());
    return pointer;
}

// A status that cannot be read leaves the item as it is.
void updateState(TransactionItem& item, IKV_Transaction* transaction, DWORD now)
{
    // Once closedAt is set the status is not asked again and only the age counts. Closed at tick
    // 5000, an item is kept by a pass at 5700 and expires at one at 6400. The unsigned difference
    // stays right when the tick counter wraps.
    if (item.closedAt == 0) {
        long status = kOpenStatus;
        if (SUCCEEDED(transaction->get_Status(&status)) && status != kOpenStatus)
            item.closedAt = now;
    } else if (now - item.closedAt > kKeptAfterCloseMs) {
        item.expired = true;
    }
}

} // namespace

ItemRef shownItem(const ItemCopy& copy, DWORD now)
{
    ItemRef shown;
    for (const CopiedItem& entry : copy)
        if (entry.item->created < now && (!shown || entry.item->created < shown->created))
            shown = entry.item;
    return shown;
}

std::vector<ItemRef> TransactionItems::snapshot() const
{
    Locked locked(lock);
    return items;
}

void TransactionItems::merge(const TransactionList& list, DWORD now)
{
    // Identities are compared within this pass; the pointers hold them for its length.
    std::map<IUnknown*, ItemRef> work;
    // The map keys are bare pointers. Holding the references stops an address from being reused
    // for another object during the pass.
    std::vector<FrameCommon::UnknownPtr> held;
    std::vector<ItemRef> next;
    const auto keyOf = [&held](IKV_Transaction* transaction) {
        held.emplace_back(transaction);
        return held.back().GetInterfacePtr();
    };
    for (const ItemRef& item : snapshot()) {
        const IKV_TransactionPtr transaction = fetched(item->transaction);
        if (!transaction) {
            next.push_back(item);  // unreadable: stays until it can be read
            continue;
        }
        updateState(*item, transaction, now);
        work.emplace(keyOf(transaction), item);
    }
    for (const kcl::GIT_Ptr<IKV_Transaction>& listed : list) {
        const IKV_TransactionPtr transaction = fetched(listed);
        // keyOf has just appended this transaction's identity, so held.back() is its key. Expired
        // items are still in work here, so a listed transaction gets no second item in this pass.
        if (transaction && !work.count(keyOf(transaction)))
            work.emplace(held.back().GetInterfacePtr(), ItemRef(new TransactionItem(listed, now)));
    }
    for (const auto& [identity, item] : work)
        if (!item->expired)
            next.push_back(item);
    Locked locked(lock);
    // The lock object is destroyed before next, so the replaced items are released after
    // unlocking. Two merges at the same time would lose the additions of one, so they must run one
    // after the other.
    items.swap(next);
}

ItemCopy TransactionItems::copy() const
{
    ItemCopy copied;
    for (const ItemRef& item : snapshot()) {
        IKV_TransactionPtr transaction = fetched(item->transaction);
        if (!transaction)
            continue;
        FrameCommon::UnknownPtr identity(transaction);
        // Two items for one transaction give one entry, the first found.
        const bool known = std::any_of(copied.begin(), copied.end(),
                                       [&](const CopiedItem& entry) { return entry.identity == identity; });
        if (!known)
            copied.push_back({identity, transaction, item});
    }
    std::sort(copied.begin(), copied.end(), [](const CopiedItem& a, const CopiedItem& b) {
        return a.identity.GetInterfacePtr() < b.identity.GetInterfacePtr();
    });
    return copied;
}

size_t TransactionItems::count() const
{
    Locked locked(lock);
    return items.size();
}

} // namespace Kavrel6StatusBar
