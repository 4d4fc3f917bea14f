// The ordinary transaction (coclass Transaction), made by a project's transaction manager or by
// a transaction group.
#pragma once

#include "DbgRefCounter.h"
#include "MainTransactionImp.h"

namespace CKavrel {

class ATL_NO_VTABLE TransactionImp : public MainTransactionImp, public Debug::DbgRefCounter {
public:
    TransactionImp();

    // A new transaction, initialised; failures with `creationError` and the creation's HRESULT.
    static ATL::CComPtr<IKV_Transaction> create(TransactionManagerLink* manager, LONG lifespanMs, bool announce,
                                                const wchar_t* creationError);

    STDMETHODIMP CreateNestedTransaction(double weight, IKV_Transaction** nested) override;

protected:
    const CLSID& classId() const override { return CLSID_Transaction; }
    void traceEnding(TransactionStatus status) const override;
};

} // namespace CKavrel
