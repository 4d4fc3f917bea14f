// A sub-task of a transaction (coclass NestedTransaction): its own name, progress and weight, the
// identity, state and lifetime of the transaction that created it. Ending it ends that one.
#pragma once

#include "CommonTransactionImp.h"

namespace CKavrel {

class ATL_NO_VTABLE NestedTransactionImp : public CommonTransactionImp {
public:
    // A nested transaction of `creator` that carries the creator's id.
    static ATL::CComPtr<IKV_Transaction> create(IKV_Transaction* creator, long creatorId);

    STDMETHODIMP Close() override;
    STDMETHODIMP CloseWithError() override;
    STDMETHODIMP Cancel() override;
    STDMETHODIMP WaitForCompletion() override;
    STDMETHODIMP CreateNestedTransaction(double weight, IKV_Transaction** nested) override;
    STDMETHODIMP get_Status(LONG* status) override;
    STDMETHODIMP get_ElapsedTime(double* seconds) override;
    STDMETHODIMP get_EstimatedRemainingTime(double* seconds) override;
    STDMETHODIMP Dispose() override;

private:
    // The parent's operation, or "The object is not initialized properly" after Dispose.
    template <class Call>
    HRESULT forward(Call&& call);
    IKV_Transaction2* parent();

    ATL::CComPtr<IKV_Transaction2> m_parent;
};

} // namespace CKavrel
