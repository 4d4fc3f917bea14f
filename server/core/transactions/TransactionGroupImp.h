// A transaction that stands for a batch of work (coclass TransactionGroup): its nested
// transactions are independent ordinary transactions with the group's remaining lifespan,
// reported to the group's manager but never announced to it.
#pragma once

#include "DbgRefCounter.h"
#include "MainTransactionImp.h"

namespace CKavrel {

class ATL_NO_VTABLE TransactionGroupImp : public MainTransactionImp, public Debug::DbgRefCounter {
public:
    TransactionGroupImp();

    // A new group, initialised and announced; failures with `creationError`.
    static ATL::CComPtr<IKV_Transaction> create(TransactionManagerLink* manager, LONG lifespanMs,
                                                const wchar_t* creationError);

    STDMETHODIMP CreateNestedTransaction(double weight, IKV_Transaction** nested) override;

protected:
    const CLSID& classId() const override { return CLSID_TransactionGroup; }
    void traceEnding(TransactionStatus status) const override;
};

} // namespace CKavrel
