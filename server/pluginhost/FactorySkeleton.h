// The COM skeleton of a factory feature: the feature's interfaces first, then the dump
// dispatcher, the factory interface Factory2 (QueryInterface and the error information answer
// Factory, which it extends, too; the IDispatch serves that through Factory2) and the factory's
// further dual interfaces (More, implemented by Implementation), in the order of its maps.
//
//   class ATL_NO_VTABLE CThingFactory
//       : public FactorySkeleton<IKV_ThingFactory2, IID_IKV_ThingFactory2, IKV_ThingFactory, IID_IKV_ThingFactory> {
#pragma once

#include "FactoryImp.h"

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureSkeleton.h"

namespace CKavrel {

template <class Factory2, const IID& factory2Iid, class Factory, const IID& factoryIid,
          class More = DualInterfaces<>, class... Implementation>
class FactorySkeleton;

template <class Factory2, const IID& factory2Iid, class Factory, const IID& factoryIid, class... More,
          class... Implementation>
class ATL_NO_VTABLE
    FactorySkeleton<Factory2, factory2Iid, Factory, factoryIid, DualInterfaces<More...>, Implementation...>
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<
          FactorySkeleton<Factory2, factory2Iid, Factory, factoryIid, DualInterfaces<More...>, Implementation...>,
          FactoryImp, Factory2, Implementation...>,
      public ATL::ISupportErrorInfoImpl<&factoryIid, &factory2Iid, More::id..., &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable,
                                        &IID_IKV_DumpDispatcher>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(FactorySkeleton)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY_IID(IID_IKV_DumpDispatcher, IKV_DumpDispatcher)
        COM_INTERFACE_ENTRY_IID(factory2Iid, Factory2)
        COM_INTERFACE_ENTRY_IID(factoryIid, Factory)
        {More::id, &::ATL::castToInterface<_ComMapClass, typename More::Interface>, nullptr}...,
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(FactorySkeleton)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(Factory2, factory2Iid, LIBID_CKavrel7)
        {&::ATL::IDispatchImpl<typename More::Interface, More::id, &LIBID_CKavrel7>::_tih, 0,
         &::CKavrel::multiDispatchInterface<_MultiDispatchClass, typename More::Interface>}...,
    END_MULTI_DISPATCH_MAP()

    // Only the feature's connected state (FactoryImp::connectFeature).
    STDMETHODIMP Connect() override { return this->connectFeature(factoryIid, true); }
    STDMETHODIMP Disconnect() override { return this->connectFeature(factoryIid, false); }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
};

} // namespace CKavrel
