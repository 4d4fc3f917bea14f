// "InitializationFeature": a command that writes the 32-bit "RegisterValue" (least significant
// byte first) at "RegisterAddress" of the memory accessor named by "Dependency"; the project runs
// it at connect when its FeatureType is "Initializer" and RunAtConnect "true".
#pragma once

#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "GenericCommandFeatureDefImp.h"
#include "MultiDispatch.h"
#include "resources/ResourceTemplates.h"

namespace CKavrel {

class ATL_NO_VTABLE InitializationFeature
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<InitializationFeature, GenericCommandFeatureDefImp,
                            PassThroughResourceImp<InitializationFeature, IKV_Resource>>,
      public GenericCommandErrorInfo,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(InitializationFeature)
        GENERIC_COMMAND_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(InitializationFeature)
        GENERIC_COMMAND_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // The target's resource; E_POINTER without a target or when it is no resource.
    ATL::CComPtr<IKV_Resource> getInnerResource();

    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

private:
    IKV_MemoryAccessorPtr target();

    IKV_MemoryAccessorPtr m_target; // kept over Disconnect; guarded by the feature lock
};

} // namespace CKavrel
