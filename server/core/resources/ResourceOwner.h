// The transaction that holds a link of a communication chain, and the take-over by which another
// transaction gets it: a join by a different transaction waits for the owner's completion first.
// Which transactions count as the same is asked of the owner (IsSameTransaction), so a nested
// transaction of the owner joins at once.
#pragma once

#include "CKavrel7.h"

#include <atlcom.h>
#include <ztk/crit_sect.h>

namespace CKavrel {

class ResourceOwner {
public:
    ResourceOwner() = default;
    ResourceOwner(const ResourceOwner&) = delete;
    ResourceOwner& operator=(const ResourceOwner&) = delete;

    enum class Join { tookOver, alreadyOwner };

    // Makes `transaction` the owner, waiting (without the lock) while a different one is open.
    Join takeOver(IKV_Transaction* transaction);
    // Admission of a transfer, under the lock: EActive "Transaction is invalid" unless
    // `transaction` is the owner, "Transaction has expired id=N" unless it is open.
    void checkAdmission(IKV_Transaction* transaction);
    // The owner; it stays recorded after it completed, until another transaction takes over.
    ATL::CComPtr<IKV_Transaction> owner();

private:
    bool ownerIsSameAs(IKV_Transaction* owner, IKV_Transaction* transaction);
    static void waitForCompletion(IKV_Transaction* owner);

    ztk::crit_sect m_lock;
    ATL::CComPtr<IKV_Transaction> m_owner;
};

} // namespace CKavrel
