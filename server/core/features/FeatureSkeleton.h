// The COM skeleton of a feature class: its COM map, one IDispatch over its dual interfaces and the
// feature's, and their error information. The feature class derives from it and brings the
// methods; a feature without settings of its own keeps the empty LoadFromProperties and
// SaveToProperties.
//
//   Own             DualInterfaces<Dual<I, IID_I>, ...>: the class's own dual interfaces, ahead of
//                   the feature's, in the order of its maps (the IDispatch numbers its DISPIDs and
//                   gives its type information by that order)
//   Implementation  the bases that implement them and the feature's (FeatureImp, or a base over it)
//
//   class ATL_NO_VTABLE CLink : public ResourceFeature<IKV_Messenger, IID_IKV_Messenger> { ... };
//
// An interface that only QueryInterface answers goes into a map of the class's own, which
// starts with the first own interface (the object's identity) and chains to the skeleton's:
//
//   BEGIN_COM_MAP(CLink)
//       COM_INTERFACE_ENTRY(IKV_Messenger)
//       COM_INTERFACE_ENTRY_IID(IID_IEarlyPrints, IEarlyPrints)
//       COM_INTERFACE_ENTRY_CHAIN(Skeleton)
//   END_COM_MAP()
#pragma once

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

namespace CKavrel {

template <class I, const IID& iid>
struct Dual {
    using Interface = I;
    static constexpr const IID* id = &iid;
};

template <class... Duals>
struct DualInterfaces {};

template <class Own, class... Implementation>
class FeatureSkeleton;

template <class... Duals, class... Implementation>
class ATL_NO_VTABLE FeatureSkeleton<DualInterfaces<Duals...>, Implementation...>
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<FeatureSkeleton<DualInterfaces<Duals...>, Implementation...>, Implementation...>,
      public ATL::ISupportErrorInfoImpl<Duals::id..., &IID_IKV_ElectronicComponentFeature, &IID_IKV_ProjectObject,
                                        &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(FeatureSkeleton)
        {Duals::id, &::ATL::castToInterface<_ComMapClass, typename Duals::Interface>, nullptr}...,
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(FeatureSkeleton)
        {&::ATL::IDispatchImpl<typename Duals::Interface, Duals::id, &LIBID_CKavrel7>::_tih, 0,
         &::CKavrel::multiDispatchInterface<_MultiDispatchClass, typename Duals::Interface>}...,
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
};

namespace detail {

template <class I, const IID& iid, class... Implementation>
struct ResourceFeatureOf {
    using type = FeatureSkeleton<DualInterfaces<Dual<I, iid>, Dual<IKV_Resource, IID_IKV_Resource>>, Implementation...>;
};

template <class I, const IID& iid>
struct ResourceFeatureOf<I, iid> : ResourceFeatureOf<I, iid, FeatureImp, I, IKV_Resource> {};

} // namespace detail

// The common shape: one dual interface of its own beside IKV_Resource, by which a transaction
// joins the feature; implemented by FeatureImp, the interface and IKV_Resource unless the
// Implementation says otherwise.
template <class I, const IID& iid, class... Implementation>
using ResourceFeature = typename detail::ResourceFeatureOf<I, iid, Implementation...>::type;

} // namespace CKavrel
