// The COM skeleton of a messenger link: IKV_Messenger with its resource and the feature
// interfaces, their error information and one IDispatch over them. The link derives from it and
// brings the methods.
#pragma once

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

namespace CKavrel {

class ATL_NO_VTABLE MessengerFeature
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<MessengerFeature, FeatureImp, IKV_Messenger, IKV_Resource>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Messenger, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(MessengerFeature)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(MessengerFeature)
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
};

} // namespace CKavrel
