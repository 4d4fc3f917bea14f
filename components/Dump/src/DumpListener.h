// The listener a Dump View subscribes to one dump dispatcher: it only queues what it hears into
// its view, under its own lock, and drops everything once detached.
#pragma once

#include "CKavrel7.h"

#include <atlcom.h>

#include "ztk/crit_sect.h"
#include "ztk/string.h"

namespace Dump {

class DumpView;

class ATL_NO_VTABLE DumpListener
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::IDispatchImpl<IKV_DumpListener, &IID_IKV_DumpListener, &LIBID_CKavrel7> {
public:
    BEGIN_COM_MAP(DumpListener)
        COM_INTERFACE_ENTRY(IKV_DumpListener)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // A new listener on the view (not counted) with the lines' prefix; null when it cannot be made.
    static ATL::CComPtr<DumpListener> create(DumpView* view, const ztk::string& prefix);

    // From here on every block is dropped; returns once no call is inside the view.
    void detach();
    bool attached();

    // Queues the block in the view; S_OK also when detached, E_FAIL on any failure.
    STDMETHODIMP OnDump(LONG direction, DOUBLE time, SAFEARRAY* data) override;

private:
    ztk::crit_sect m_lock;
    DumpView* m_view = nullptr;
    ztk::string m_prefix;
};

} // namespace Dump
