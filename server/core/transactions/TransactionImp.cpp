/*
 * Builds ordinary transactions and their nested ones; state, timing and ending come from the base
 * class.
 */
#include "TransactionImp.h"

#include "ComObjectCreation.h"
#include "ServerErrors.h"


namespace CKavrel {

TransactionImp::TransactionImp()
{
    // The base constructor has already drawn the id, so the line can show it.
    trace(L"TransactionImp ctor with ID=%d");
}

ATL::CComPtr<IKV_Transaction> TransactionImp::create(TransactionManagerLink* manager, LONG lifespanMs, bool announce,
                                                     const wchar_t* creationError)
{
    ATL::CComPtr<IKV_Transaction> transaction;
    createServerObject<TransactionImp>(transaction, creationError)->initialise(manager, lifespanMs, announce);
    return transaction;
}

STDMETHODIMP TransactionImp::CreateNestedTransaction(double weight, IKV_Transaction** nested)
{
    return comOperation(CLSID_Transaction, [&] {
        requireArgument(nested);
        // Every ending disposes too, so this also refuses closed and cancelled transactions.
        if (isDisposed())
            throw ETransaction(errors::transactionDisposed);
        *nested = createNestedTransaction(weight).Detach();
    });
}

void TransactionImp::traceEnding(TransactionStatus status) const
{
    // Other endings get no line here, though disposal still traces its own.
    if (status == kStatusClosed)
        trace(L"TransactionImp::raw_Close() with ID=%d");
}

} // namespace CKavrel
