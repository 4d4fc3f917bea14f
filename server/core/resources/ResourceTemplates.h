// The three ways a feature takes part in a communication chain that belongs to one transaction at
// a time (IKV_Resource::JoinTransaction):
//   ActiveResourceImp         the end of the chain (a plug-in connection); holds the resource
//   HolderResourceImp<T>      a link that holds the resource and forwards the join inwards
//   PassThroughResourceImp<T> a link that only forwards the join inwards
// T, the feature class built on the forwarding templates, supplies getInnerResource(): the next
// link (null when it has none; its own failures are raised). The class that supplies the
// interface's IDispatch is the template's last parameter: the default serves IKV_Resource alone,
// a class with several dual interfaces passes IKV_Resource and serves them with CMultiDispatch.
//
//   class ATL_NO_VTABLE I2CInImp : ..., public CKavrel::HolderResourceImp<I2CInImp> {
//       ATL::CComPtr<IKV_Resource> getInnerResource();
//   };
#pragma once

#include "CKavrel7.h"
#include "ComOperation.h"
#include "ResourceOwner.h"
#include "ServerErrors.h"

#include <atlcom.h>

namespace CKavrel {

using ResourceDispatch = ATL::IDispatchImpl<IKV_Resource, &IID_IKV_Resource, &LIBID_CKavrel7>;

namespace detail {

// Joins the next link with the transaction; a missing link fails with E_POINTER.
inline HRESULT joinInner(IKV_Resource* inner, IKV_Transaction* transaction)
{
    if (!inner)
        _com_issue_error(E_POINTER);
    const HRESULT hr = inner->JoinTransaction(transaction);
    if (FAILED(hr))
        _com_issue_errorex(hr, inner, IID_IKV_Resource);
    return hr;
}

// The held-transaction check of the holders' setting calls.
inline void checkHeld(IKV_Transaction* held, IKV_Transaction* transaction)
{
    if (!held || !transaction)
        throw EHolder(errors::holderTransactionInvalid);
    if (held != transaction) {
        ATL::CComPtr<IUnknown> heldIdentity;
        ATL::CComPtr<IUnknown> identity;
        held->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&heldIdentity));
        transaction->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        if (!heldIdentity || heldIdentity != identity)
            throw EHolder(errors::holderTransactionInvalid);
    }
    long status = 0;
    const HRESULT hr = transaction->get_Status(&status);
    if (FAILED(hr))
        _com_issue_errorex(hr, transaction, IID_IKV_Transaction);
    if (status != 1)
        throw EHolder(errors::holderTransactionExpired);
}

} // namespace detail

template <class Dispatch = ResourceDispatch>
class ATL_NO_VTABLE ActiveResourceImp : public Dispatch {
public:
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override
    {
        return comOperation(IID_IKV_Resource, [&] {
            if (!transaction)
                throw EActive(errors::activeNullParameter, L"JoinTransaction");
            m_owner.takeOver(transaction);
        });
    }

protected:
    // The transaction that the class's operations accept calls under.
    ATL::CComPtr<IKV_Transaction> resourceOwner() { return m_owner.owner(); }
    // The admission of every transfer: the caller's transaction must own the resource and be open.
    void checkTransaction(IKV_Transaction* transaction) { m_owner.checkAdmission(transaction); }

private:
    ResourceOwner m_owner;
};

template <class T, class Dispatch = ResourceDispatch>
class ATL_NO_VTABLE HolderResourceImp : public Dispatch {
public:
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override
    {
        return comOperation(IID_IKV_Resource, [&] {
            if (!transaction)
                throw kcl::Exception::invalidParameter();
            ATL::CComPtr<IKV_Resource> inner = static_cast<T*>(this)->getInnerResource();
            if (m_owner.takeOver(transaction) == ResourceOwner::Join::alreadyOwner)
                return;
            detail::joinInner(inner, transaction);
        });
    }

protected:
    ATL::CComPtr<IKV_Transaction> resourceOwner() { return m_owner.owner(); }
    // The admission of a setting call: EHolder "Transaction is invalid" unless `transaction` is
    // the held one (the same object), "Transaction has expired" unless it is open.
    void checkHeldTransaction(IKV_Transaction* transaction) { detail::checkHeld(m_owner.owner(), transaction); }

private:
    ResourceOwner m_owner;
};

template <class T, class Dispatch = ResourceDispatch>
class ATL_NO_VTABLE PassThroughResourceImp : public Dispatch {
public:
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override
    {
        return comOperation(IID_IKV_Resource, [&] {
            if (!transaction)
                throw kcl::Exception::invalidParameter();
            ATL::CComPtr<IKV_Resource> inner = static_cast<T*>(this)->getInnerResource();
            return detail::joinInner(inner, transaction);
        });
    }
};

} // namespace CKavrel
