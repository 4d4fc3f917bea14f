// The COM object through which the core hands the board's print texts to one console view.
// Made on the GUI thread (a single-threaded apartment), where COM delivers its calls.
#pragma once

#include <windows.h>
#include <comdef.h>

#include "CKavrel7.h"
#include "CKavrel7Pointers.h"
#include "ztk/crit_sect.h"

#include <atlcom.h>

namespace Console {

// Where the listener hands the texts: the console view.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    virtual void queuePrint(const _bstr_t& text) = 0;
};

class ATL_NO_VTABLE PrintListener
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::IDispatchImpl<IKV_PrintListener, &IID_IKV_PrintListener, &LIBID_CKavrel7> {
public:
    BEGIN_COM_MAP(PrintListener)
        COM_INTERFACE_ENTRY(IKV_PrintListener)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // A new listener handing its texts to the view; empty when it cannot be made.
    static ATL::CComPtr<PrintListener> create(PrintSink* view);
    IKV_PrintListenerPtr asListener() { return IKV_PrintListenerPtr(static_cast<IKV_PrintListener*>(this)); }

    // The view is going: prints from now on are dropped; a hand-over under way ends first.
    void detachView();

    // S_OK, also for a print dropped without a view; E_FAIL when handing it over failed.
    STDMETHODIMP OnPrint(BSTR text) override;

private:
    ztk::crit_sect m_lock;
    PrintSink* m_view = nullptr;
};

} // namespace Console
