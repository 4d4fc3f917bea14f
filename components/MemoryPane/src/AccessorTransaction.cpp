#include "AccessorTransaction.h"

namespace MemoryPane {

namespace {

// About 18.6 hours.
constexpr long kTransactionLifespanMs = 0x3FFFFFF;

} // namespace

void check(HRESULT hr, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, interfaceId);
}

IKV_TransactionPtr createAccessorTransaction(IKV_MemoryAccessor* accessor)
{
    const IKV_ProjectObjectPtr projectObject(accessor);
    if (!projectObject)
        _com_issue_error(E_NOINTERFACE);
    IKV_ProjectPtr project;
    check(projectObject->get_Project(&project), projectObject, IID_IKV_ProjectObject);
    const IKV_TransactionManagerPtr manager(project);
    if (!manager)
        _com_issue_error(E_NOINTERFACE);
    IKV_TransactionPtr transaction;
    check(manager->CreateTransaction(kTransactionLifespanMs, &transaction), manager, IID_IKV_TransactionManager);
    if (!transaction)
        _com_issue_error(E_POINTER);
    return transaction;
}

} // namespace MemoryPane
