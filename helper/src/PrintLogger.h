// PrintLogger ("CKavrelHelper7.PrintLogger"): the prints of chosen components of a project
// appended to a log file. A thin shell over PrintLoggerImp; its last release ends logging and
// unregisters the sinks, so the implementation does not live on with an open file.
#pragma once

#include "CKavrel7.h"
#include "CKavrelHelper7.h"
#include "PrintLoggerImp.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE CPrintLogger
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CPrintLogger, &CLSID_PrintLogger>,
      public ATL::IDispatchImpl<IPrintLogger, &IID_IPrintLogger, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IPrintLogger> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"PrintLogger Class",
                                                         .progId = L"CKavrelHelper7.PrintLogger.1",
                                                         .versionIndependentProgId = L"CKavrelHelper7.PrintLogger",
                                                         .threadingModel = L"Free",
                                                         .appIdValue = true};

    BEGIN_COM_MAP(CPrintLogger)
        COM_INTERFACE_ENTRY(IPrintLogger)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHODIMP IsInitialized(VARIANT_BOOL* initialized) override;
    STDMETHODIMP Initialize(IKV_Project* project) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* enabled) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL enabled) override;
    STDMETHODIMP get_LogFilePath(BSTR* path) override;
    STDMETHODIMP put_LogFilePath(BSTR path) override;
    STDMETHODIMP ShowSetupDialog(long parentWindow) override;
    STDMETHODIMP CaptureAllComponents(VARIANT_BOOL capture) override;
    STDMETHODIMP CaptureComponent(BSTR componentName, VARIANT_BOOL capture) override;

private:
    ztk::auto_ptr<PrintLoggerImp> m_imp;
};

} // namespace CKavrel
