// Plug-in and chip features for the connect tests, created through test creation strings:
//   "TestFeature": connects as its properties steer it:
//       "Refuse" = "abort"   Connect fails with 0x80045F75 "Failed to connect: "
//       "Refuse" = "always"  Connect fails with an ordinary error
//       "Needs"  = uid       Connect fails until the feature of that uid of its component is connected
//   It is a resource, and answers the command interface with "Execute" (counted) by name.
#pragma once

#include "CKavrel7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

#include <atomic>

namespace connecttest {

// The command interface's IID as the project asks for it.
inline constexpr GUID kCommandIid = {0x3BD5147A, 0xF36C, 0x450F, {0xA8, 0x3F, 0x0F, 0xD1, 0x31, 0xE9, 0xBF, 0xB8}};

class ATL_NO_VTABLE TestFeature
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<TestFeature, CKavrel::FeatureImp, IKV_Resource>,
      public CKavrel::FeatureErrorInfo,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(TestFeature)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY_IID(kCommandIid, IKV_ElectronicComponentFeature)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(TestFeature)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    static TestFeature& of(IUnknown* feature);

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    HRESULT DispatchNameFallback(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept;
    HRESULT DispatchInvokeFallback(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept;

    std::atomic<int> connectCalls{0};
    std::atomic<int> loads{0};
    std::atomic<int> saves{0};
    std::atomic<int> joins{0};
    std::atomic<int> executions{0};
};

// Registers "TestFeature" with the project's factory.
void registerTestCreationStrings();

} // namespace connecttest
