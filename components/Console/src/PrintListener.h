// The COM object through which the core hands the board's print texts to one console view.
// Free-threaded: made on the GUI thread, it takes its calls on the caller's thread (in-process
// through the free-threaded marshaler, from the core on the COM threads of the apartment that
// added it to the print filter), and the view queues the text without a call into the GUI thread.
#pragma once

#include <windows.h>
#include <comdef.h>

#include "CKavrel7.h"
#include "CKavrel7Pointers.h"
#include "ztk/crit_sect.h"

#include <atlcom.h>

namespace Console {

// Where the listener hands the texts: the console view. Called on any thread.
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
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_marshaler)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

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
    IUnknown* m_marshaler = nullptr;
};

} // namespace Console
