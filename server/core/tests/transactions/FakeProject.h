// A stand-in for the project object: it owns a ProjectTransactions and forwards the two manager
// interfaces to it the way the project does, with a plain connected flag under one lock in place
// of the project's mutex and state events.
#pragma once

#include "TransactionsTestObjects.h"
#include "MultiDispatch.h"
#include "transactions/ProjectTransactions.h"

#include <atlcom.h>

#include <mutex>

namespace txtest {

class ATL_NO_VTABLE FakeProject
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<FakeProject, IKV_TransactionManager2, IFakeProjectState>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_TransactionManager, &IID_IKV_TransactionManager2> {
public:
    BEGIN_COM_MAP(FakeProject)
        COM_INTERFACE_ENTRY2(IKV_TransactionManager, IKV_TransactionManager2)
        COM_INTERFACE_ENTRY(IKV_TransactionManager2)
        COM_INTERFACE_ENTRY(IFakeProjectState)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_TransactionManager2)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(FakeProject)
        MULTI_DISPATCH_ENTRY(IKV_TransactionManager2, IID_IKV_TransactionManager2, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IFakeProjectState, IID_IFakeProjectState, LIBID_TransactionsTestLib)
    END_MULTI_DISPATCH_MAP()

    // A connected fake project, or null.
    static ATL::CComPtr<IKV_TransactionManager2> create();

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHODIMP CreateTransaction(LONG lifespan, IKV_Transaction** transaction) override;
    STDMETHODIMP GetTransactions(SAFEARRAY** transactions) override;
    STDMETHODIMP AddTransactionCallback(IKV_TransactionCallback* callback) override;
    STDMETHODIMP RemoveTransactionCallback(IKV_TransactionCallback* callback) override;
    STDMETHODIMP CreateTransactionGroup(LONG lifespan, IKV_Transaction** group) override;
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

private:
    template <class Create>
    HRESULT createUnderLock(IKV_Transaction** result, Create&& create);

    std::mutex m_projectLock;
    bool m_connected = false;
    CKavrel::ProjectTransactions m_transactions;
};

} // namespace txtest
