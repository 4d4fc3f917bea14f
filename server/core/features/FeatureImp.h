// The base of every feature of an electronic component: a project object with properties, an
// identity (uid) inside its component, the owning component, the connected state and disposal.
// A feature class adds Connect, Disconnect, LoadFromProperties and SaveToProperties; its COM
// skeleton (FeatureSkeleton.h) lists the base's interfaces in its maps. A class with maps of its
// own lists them so:
//
//   class ATL_NO_VTABLE CThing : public CComObjectRootEx<CComMultiThreadModel>,
//                                public CMultiDispatch<CThing, FeatureImp>,
//                                public FeatureErrorInfo,
//                                public Debug::DbgRefCounter {
//       BEGIN_COM_MAP(CThing)
//           FEATURE_COM_MAP_ENTRIES()
//       END_COM_MAP()
//       BEGIN_MULTI_DISPATCH_MAP(CThing)
//           FEATURE_DISPATCH_ENTRIES()
//       END_MULTI_DISPATCH_MAP()
//   };
#pragma once

#include "CKavrel7.h"
#include "MultiDispatch.h"
#include "ProjectObjectImp.h"
#include "ServerPointers.h"
#include "properties/PropertyImp.h"

#include <ztk/crit_sect.h>

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE FeatureImp : public ProjectObjectImp,
                                 public PropertyImp,
                                 public IKV_ElectronicComponentFeature,
                                 public IKV_Disposable {
public:
    // Every feature starts with "[private,nonpersist]Connected" = "false".
    FeatureImp();
    ~FeatureImp() override;

    STDMETHODIMP LoadFromDatabaseObject(IKV_DatabaseObject* databaseObject) override;

    STDMETHODIMP get_Uid(BSTR* uid) override;
    STDMETHODIMP put_Uid(BSTR uid) override;
    STDMETHODIMP IsConnected(VARIANT_BOOL* connected) override;
    STDMETHODIMP putref_ElectronicComponent(IKV_ElectronicComponent* component) override;
    STDMETHODIMP get_ElectronicComponent(IKV_ElectronicComponent** component) override;

    // Drops the project and the owner, which would otherwise keep each other alive; the
    // feature stays connected and keeps its properties.
    STDMETHODIMP Dispose() override;

protected:
    // The connected flag and the property "Connected" together, under the feature's lock.
    void setConnected(bool connected);
    bool connected();
    ztk::crit_sect& featureLock() { return m_lock; }
    IKV_ElectronicComponentPtr component() const { return m_component; }

private:
    ztk::crit_sect m_lock;
    bool m_connected = false;
    _bstr_t m_uid;
    IKV_ElectronicComponentPtr m_component;
};

using FeatureErrorInfo = ATL::ISupportErrorInfoImpl<&IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                                    &IID_IKV_Properties, &IID_IKV_Disposable>;

} // namespace CKavrel

#define FEATURE_COM_MAP_ENTRIES()                                   \
    COM_INTERFACE_ENTRY(IKV_ElectronicComponentFeature)             \
    COM_INTERFACE_ENTRY(IKV_ProjectObject)                          \
    COM_INTERFACE_ENTRY(IKV_Properties)                             \
    COM_INTERFACE_ENTRY(IKV_Disposable)                             \
    COM_INTERFACE_ENTRY2(IDispatch, IKV_ElectronicComponentFeature) \
    COM_INTERFACE_ENTRY(ISupportErrorInfo)

#define FEATURE_DISPATCH_ENTRIES()                                                                  \
    MULTI_DISPATCH_ENTRY(IKV_ElectronicComponentFeature, IID_IKV_ElectronicComponentFeature, LIBID_CKavrel7) \
    MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)                        \
    MULTI_DISPATCH_ENTRY(IKV_ProjectObject, IID_IKV_ProjectObject, LIBID_CKavrel7)                  \
    MULTI_DISPATCH_ENTRY(IKV_Disposable, IID_IKV_Disposable, LIBID_CKavrel7)
