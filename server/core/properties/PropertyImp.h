// The IKV_Properties of every server object that has properties (projects, components,
// features, commands, connectors): a kcl::PropertyHelper under the object's own lock, the
// refusal to overwrite read-only properties, and the COM error road of the object model.
//
// A COM class lists PropertyImp (or a base that derives from it) among the interfaces of its
// CMultiDispatch, which gives the IDispatch of all of them.
#pragma once

#include "CKavrel7.h"

#include <kcl/PropertyHelper.h>
#include <ztk/auto_ptr.h>
#include <ztk/crit_sect.h>
#include <ztk/single_lock.h>

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE PropertyImp : public IKV_Properties {
public:
    PropertyImp();
    virtual ~PropertyImp();
    PropertyImp(const PropertyImp&) = delete;
    PropertyImp& operator=(const PropertyImp&) = delete;

    STDMETHODIMP SetProperty(BSTR name, BSTR value) override;
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override;
    STDMETHODIMP HasProperty(BSTR name, VARIANT_BOOL* has) override;
    STDMETHODIMP RemoveProperty(BSTR name) override;
    STDMETHODIMP GetProperties(SAFEARRAY** properties) override;
    STDMETHODIMP SetProperties(SAFEARRAY* properties) override;
    STDMETHODIMP GetPropertyNames(SAFEARRAY** names) override;
    STDMETHODIMP GetPropertyFlags(BSTR name, SAFEARRAY** flags) override;
    STDMETHODIMP SetPropertyFlags(BSTR name, SAFEARRAY* flags) override;
    STDMETHODIMP HasPropertyFlag(BSTR name, BSTR flag, VARIANT_BOOL* has) override;
    STDMETHODIMP RemovePropertyFlag(BSTR name, BSTR flag) override;
    STDMETHODIMP AddPropertyFlag(BSTR name, BSTR flag) override;
    STDMETHODIMP MatchProperties(SAFEARRAY* filter, double* score) override;

    // Server code's direct access to the bag: use(helper) runs under the object's lock.
    template <class Use>
    decltype(auto) withProperties(Use&& use)
    {
        ztk::single_lock lock(m_lock, true);
        return use(*m_helper);
    }

private:
    template <class Operation>
    HRESULT guarded(Operation&& operation) noexcept;

    ztk::auto_ptr<kcl::PropertyHelper> m_helper;
    ztk::crit_sect m_lock;
};

} // namespace CKavrel
