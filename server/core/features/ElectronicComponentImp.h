// ElectronicComponent: one chip on the board (or the PC) inside a project, with its features
// keyed by uid. Projects create it; it is not registered for creation by clients.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "ComponentCommands.h"
#include "DbgRefCounter.h"
#include "FeatureMap.h"
#include "MultiDispatch.h"
#include "ProjectObjectImp.h"
#include "ServerPointers.h"
#include "properties/PropertyImp.h"

#include <ztk/crit_sect.h>

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE ElectronicComponentImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<ElectronicComponentImp, ProjectObjectImp, PropertyImp, IKV_ElectronicComponent,
                            IKV_Resource, IKV_Disposable, IKV_ElectronicComponentAccessor>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_ElectronicComponent, &IID_IKV_ProjectObject, &IID_IKV_Properties,
                                        &IID_IKV_Resource, &IID_IKV_Disposable,
                                        &IID_IKV_ElectronicComponentAccessor>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(ElectronicComponentImp)
        COM_INTERFACE_ENTRY(IKV_ElectronicComponent)
        COM_INTERFACE_ENTRY(IKV_ProjectObject)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_Disposable)
        COM_INTERFACE_ENTRY(IKV_ElectronicComponentAccessor)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_ElectronicComponent)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(ElectronicComponentImp)
        MULTI_DISPATCH_ENTRY(IKV_ElectronicComponent, IID_IKV_ElectronicComponent, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_ProjectObject, IID_IKV_ProjectObject, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Disposable, IID_IKV_Disposable, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_ElectronicComponentAccessor, IID_IKV_ElectronicComponentAccessor, LIBID_CKavrelExe7)
    END_MULTI_DISPATCH_MAP()

    // "[private,nonpersist]CommandTimeout" = "1000".
    ElectronicComponentImp();
    // "[private]OBJECT_INSTANCE_ID" = a new GUID text.
    HRESULT FinalConstruct();
    void FinalRelease();

    // A new component, owned by the caller.
    static IKV_ElectronicComponentPtr create();

    STDMETHODIMP LoadFromDatabaseObject(IKV_DatabaseObject* databaseObject) override;

    // Features are added through IKV_ElectronicComponentAccessor: E_NOTIMPL.
    STDMETHODIMP AddFeature(BSTR uid, IKV_ElectronicComponentFeature* feature) override;
    STDMETHODIMP RemoveFeature(IKV_ElectronicComponentFeature* feature) override;
    STDMETHODIMP GetFeature(BSTR uid, IKV_ElectronicComponentFeature** feature) override;
    STDMETHODIMP FindFeature(SAFEARRAY* filter, IKV_ElectronicComponentFeature** feature) override;
    STDMETHODIMP FindFeatures(SAFEARRAY* filter, SAFEARRAY** features) override;
    STDMETHODIMP GetFeatures(SAFEARRAY** features) override;
    STDMETHODIMP get_InstanceId(BSTR* id) override;
    STDMETHODIMP put_InstanceId(BSTR id) override;

    // Joins every feature that is a resource, in feature order; the first failure ends it.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    // Disposes every feature, forgets them and drops the project.
    STDMETHODIMP Dispose() override;

    // Sets the feature's project to this component's, then inserts it; a failure disposes
    // the feature. A uid that is already here is refused with EEC "Duplicated feature UID".
    STDMETHODIMP AddFeature(IKV_ElectronicComponentFeature* feature) override;

    // Inserts a configured feature and makes this component its owner; false (with an error
    // log line) when its uid is already here.
    bool addFeature(IKV_ElectronicComponentFeature* feature);

    // Creates, configures and inserts the features that the chip's database object lists under
    // "Features"; an entry that yields no feature is logged and skipped. Called once, when the
    // component has its project and its "DBObjectUID".
    void createFeatures(IKV_DatabaseObject* databaseObject);

    void dump() override;

    // Commands reachable by name through IDispatch.
    using CommandInfo = ComponentCommandInfo;
    void registerCommand(const _bstr_t& name, IKV_Command* command);
    HRESULT getCommandId(LPOLESTR* names, UINT count, DISPID* ids);
    HRESULT invokeCustom(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argError);

    // CMultiDispatch's fallbacks: names and ids that no interface serves are commands.
    HRESULT DispatchNameFallback(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept;
    HRESULT DispatchInvokeFallback(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) noexcept;

private:
    template <class Operation>
    HRESULT guarded(Operation&& operation) noexcept;
    _bstr_t instanceIdText();

    ztk::crit_sect m_featureLock;
    ztk::crit_sect m_instanceLock;
    FeatureMap m_features;
    ComponentCommands m_commands;
};

} // namespace CKavrel
