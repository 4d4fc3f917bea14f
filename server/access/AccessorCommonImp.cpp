/*
 * Gives a pair of read and write commands a single owning transaction. Joining first makes the
 * transaction the owner and then joins both commands to it; transfers later call checkTransaction,
 * which compares against that owner and its status. The command pointers are read under the
 * feature lock, while calls into the commands and the transaction run outside it.
 */
#include "AccessorCommonImp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "transactions/TransactionPointers.h"

#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

namespace CKavrel {

AccessorCommonImp::~AccessorCommonImp() = default;

STDMETHODIMP AccessorCommonImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] {
        IKV_ResourcePtr readResource;
        IKV_ResourcePtr writeResource;
        {
            // The lock covers only picking up the two interfaces: takeOver below may wait for
            // another transaction, and holding the lock meanwhile would block other users of the
            // feature.
            ztk::single_lock lock(featureLock(), true);
            if (!m_read || !m_write)
                throw EFeature(errors::featureNotConnected);
            readResource = chain::innerInterface<IKV_ResourcePtr>(m_read);
            writeResource = chain::innerInterface<IKV_ResourcePtr>(m_write);
        }
        // Tested after the connection, so an unconnected accessor reports that first, even for a
        // null transaction.
        if (!transaction)
            throw kcl::Exception::invalidParameter();
        // A repeated join by the owner ends here, without joining the commands again.
        if (m_owner.takeOver(transaction) == ResourceOwner::Join::alreadyOwner)
            return;
        for (const IKV_ResourcePtr& resource : {readResource, writeResource}) {
            if (!resource)
                _com_issue_error(E_POINTER);
            chain::check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
        }
    });
}

void AccessorCommonImp::checkTransaction(IKV_Transaction* transaction)
{
    // A local reference keeps the owner alive through the calls below, even if ownership changes
    // meanwhile.
    const ATL::CComPtr<IKV_Transaction> owner = m_owner.owner();
    // Starting from false makes a missing owner or a null transaction end as invalid.
    VARIANT_BOOL same = VARIANT_FALSE;
    if (owner && transaction)
        chain::check(owner->IsSameTransaction(transaction, &same), owner, IID_IKV_Transaction);
    if (same == VARIANT_FALSE)
        throw EAccessorCommon(errors::accessorTransactionInvalid);
    long status = 0;
    chain::check(owner->get_Status(&status), owner, IID_IKV_Transaction);
    // Status 1 is the one value accepted as open; every other one leads to the expired error.
    if (status == 1)
        return;
    // Stays 0 in the message when the transaction does not offer an id.
    long id = 0;
    if (const IKV_TransactionIdPtr identity = chain::innerInterface<IKV_TransactionIdPtr>(owner))
        chain::check(identity->get_Id(&id), identity, IID_IKV_TransactionId);
    throw EAccessorCommon(errors::accessorTransactionExpired, L" id=%d", id);
}

IKV_CommandPtr AccessorCommonImp::findConnectedCommand(BSTR name)
{
    const IKV_ElectronicComponentPtr owner = component();
    if (!owner)
        _com_issue_error(E_POINTER);
    // The list holds property name and value in turn, and the feature has to match them.
    const IKV_ElectronicComponentFeaturePtr found =
        chain::findFeature(owner, {L"Connected", L"true", L"FeatureType", L"Command", L"Name", name ? name : L""});
    return found ? chain::innerInterface<IKV_CommandPtr>(found) : nullptr;
}

void AccessorCommonImp::cancelOwner()
{
    if (const ATL::CComPtr<IKV_Transaction> owner = m_owner.owner())
        chain::check(owner->Cancel(), owner, IID_IKV_Transaction);
}

} // namespace CKavrel
