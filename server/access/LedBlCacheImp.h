// "LedBlCache": the value last written to a component's LED/backlight index register, shared
// by its LED/backlight accessors so that accesses to one page write the index once. Connect and
// Disconnect forget the value.
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

#include <atomic>

namespace CKavrel {

// Maps of its own, not the feature skeleton's: its interface is in the server's own type library
// and has no error information.
class ATL_NO_VTABLE LedBlCacheImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<LedBlCacheImp, IKV_LedBlCache, FeatureImp>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Properties, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(LedBlCacheImp)
        COM_INTERFACE_ENTRY(IKV_LedBlCache)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(LedBlCacheImp)
        MULTI_DISPATCH_ENTRY(IKV_LedBlCache, IID_IKV_LedBlCache, LIBID_CKavrelExe7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP GetIndexValue(long* indexValue) override;
    STDMETHODIMP SetIndexValue(long indexValue) override;
    STDMETHODIMP IsInitialized(VARIANT_BOOL* initialized) override;

private:
    std::atomic<long> m_indexValue{-1};
    std::atomic<bool> m_initialized{false};
};

} // namespace CKavrel
