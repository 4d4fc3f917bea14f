// The transactions the status bar knows: one item per transaction, added at the first monitor
// pass that lists it, kept for one to about 1.7 seconds after a pass first saw it no longer open.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <vector>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Event.h"
#include "TransactionMonitor.h"
#include "kcl/GIT_Ptr.h"
#include "ztk/auto_ptr.h"
#include "ztk/mutex.h"
#include "ztk/ref_obj.h"

namespace Kavrel6StatusBar {

class TransactionItem : public ztk::ref_obj {
public:
    TransactionItem(const kcl::GIT_Ptr<IKV_Transaction>& transaction, DWORD created)
        : transaction(transaction), created(created)
    {
    }

    const kcl::GIT_Ptr<IKV_Transaction> transaction;
    // Tick counts of the pass that first listed it and of the first that saw it not open (0: open).
    const DWORD created;
    DWORD closedAt = 0;
    // Closed for more than 999 ms: goes at the pass that finds it.
    bool expired = false;
};

using ItemRef = ztk::auto_ptr<TransactionItem>;

// An item with its transaction for the thread that took the copy.
struct CopiedItem {
    FrameCommon::UnknownPtr identity;
    IKV_TransactionPtr transaction;
    ItemRef item;
};
// Ordered by the transactions' COM identity in the copying apartment.
using ItemCopy = std::vector<CopiedItem>;

// The item with the smallest created tick that is below now (the first of a tie), or empty.
ItemRef shownItem(const ItemCopy& copy, DWORD now);

class TransactionItems {
public:
    // One monitor pass (monitor thread): the items' states from the core, the listed
    // transactions added, the expired ones dropped. No lock is held while the core is asked.
    void merge(const TransactionList& list, DWORD now);
    // The items with their transactions for the calling thread.
    ItemCopy copy() const;
    size_t count() const;

private:
    std::vector<ItemRef> snapshot() const;

    mutable ztk::mutex lock;
    std::vector<ItemRef> items;
};

} // namespace Kavrel6StatusBar
