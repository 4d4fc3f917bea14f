/*
 * Reaches a transaction from an accessor by way of its project, which is itself queried for the
 * manager interface. Lookup and creation are separate, so a caller can keep the manager and create
 * further transactions without repeating the lookup.
 */
#include "AccessorTransaction.h"

namespace MemoryPane {

namespace {

// About 18.6 hours.
constexpr long kTransactionLifespanMs = 0x3FFFFFF;

} // namespace

IKV_TransactionManagerPtr accessorTransactionManager(IKV_MemoryAccessor* accessor)
{
    const IKV_ProjectObjectPtr projectObject(accessor);
    if (!projectObject)
        _com_issue_error(E_NOINTERFACE);
    IKV_ProjectPtr project;
    check(projectObject->get_Project(&project), projectObject, IID_IKV_ProjectObject);
    // A null project ends here too: querying it yields a null manager.
    const IKV_TransactionManagerPtr manager(project);
    if (!manager)
        _com_issue_error(E_NOINTERFACE);
    return manager;
}

IKV_TransactionPtr createAccessorTransaction(IKV_MemoryAccessor* accessor)
{
    return createTransactionOf(accessorTransactionManager(accessor));
}

IKV_TransactionPtr createTransactionOf(const IKV_TransactionManagerPtr& manager)
{
    IKV_TransactionPtr transaction;
    check(manager->CreateTransaction(kTransactionLifespanMs, &transaction), manager, IID_IKV_TransactionManager);
    // Success without an object counts as a failure, so callers never receive null.
    if (!transaction)
        _com_issue_error(E_POINTER);
    return transaction;
}

} // namespace MemoryPane
