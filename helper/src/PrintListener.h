// The sink that a component's print filter calls with each print: hands the text to the print
// logger that made it.
#pragma once

#include "CKavrel7.h"
#include "CKavrel7Pointers.h"

#include <ztk/auto_ptr.h>

#include <atlcom.h>

namespace CKavrel {

class PrintLoggerImp;

class ATL_NO_VTABLE PrintListener : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                    public ATL::IDispatchImpl<IKV_PrintListener, &IID_IKV_PrintListener, &LIBID_CKavrel7>,
                                    public ATL::ISupportErrorInfoImpl<&IID_IKV_PrintListener> {
public:
    BEGIN_COM_MAP(PrintListener)
        COM_INTERFACE_ENTRY(IKV_PrintListener)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // A new sink holding a reference to the logger; null when it cannot be made.
    static IKV_PrintListenerPtr create(PrintLoggerImp* logger);

    STDMETHODIMP OnPrint(BSTR text) override;

private:
    ztk::auto_ptr<PrintLoggerImp> m_logger;
};

} // namespace CKavrel
