// The shared base of every transaction class: identity, name, progress, the close-on-error hint
// and the nested transactions made from it. The ending, waiting, status, timing and disposal
// operations belong to the classes built on it (MainTransactionImp, NestedTransactionImp).
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "MultiDispatch.h"

#include <atlcom.h>
#include <comdef.h>
#include <ztk/crit_sect.h>

#include <vector>

namespace CKavrel {

class ATL_NO_VTABLE CommonTransactionImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<CommonTransactionImp, IKV_Transaction2, IKV_Disposable, IKV_TransactionId>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Transaction, &IID_IKV_Transaction2, &IID_IKV_Disposable,
                                        &IID_IKV_TransactionId> {
public:
    BEGIN_COM_MAP(CommonTransactionImp)
        COM_INTERFACE_ENTRY2(IKV_Transaction, IKV_Transaction2)
        COM_INTERFACE_ENTRY(IKV_Transaction2)
        COM_INTERFACE_ENTRY(IKV_Disposable)
        COM_INTERFACE_ENTRY(IKV_TransactionId)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_Transaction2)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(CommonTransactionImp)
        MULTI_DISPATCH_ENTRY(IKV_Transaction2, IID_IKV_Transaction2, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Disposable, IID_IKV_Disposable, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_TransactionId, IID_IKV_TransactionId, LIBID_CKavrelExe7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP GetName(LONG depth, BSTR* name) override;
    STDMETHODIMP IsSameTransaction(IUnknown* other, VARIANT_BOOL* same) override;
    STDMETHODIMP get_Progress(double* progress) override;
    STDMETHODIMP put_Progress(double progress) override;
    STDMETHODIMP get_Name(BSTR* name) override;
    STDMETHODIMP put_Name(BSTR name) override;
    STDMETHODIMP get_CloseOnError(VARIANT_BOOL* closeOnError) override;
    STDMETHODIMP DisableCloseOnError() override;
    STDMETHODIMP get_Id(LONG* id) override;

    long id() const { return m_id; }

protected:
    struct Child {
        ATL::CComPtr<IKV_Transaction> transaction;
        double weight;
    };

    explicit CommonTransactionImp(long id = -1) : m_id(id) {}
    ~CommonTransactionImp();

    // A trace line (lowest severity) of a format with one %d for the id.
    void trace(const wchar_t* format) const;

    // A nested transaction of this one (the creator), made under this one's lock.
    ATL::CComPtr<IKV_Transaction> createNestedTransaction(double weight);
    struct Children {
        std::vector<Child> list;
        ATL::CComPtr<IKV_Transaction> current;
    };
    // Empties the child list and the current child, handing them to the caller.
    Children takeChildren();
    // Disposes the list in order, then the current child; a failure is raised unless ignored.
    static void dispose(const Children& children, bool ignoreFailures);

    double ownProgress() const { return m_progress; }
    void setId(long id) { m_id = id; }

    ztk::crit_sect m_lock;

private:
    long m_id;
    _bstr_t m_name{L""};
    double m_progress = 0.0;
    bool m_closeOnError = true;
    std::vector<Child> m_children;
    ATL::CComPtr<IKV_Transaction> m_currentChild;
};

} // namespace CKavrel
