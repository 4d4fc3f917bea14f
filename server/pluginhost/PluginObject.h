// What every plug-in connection object adds to PluginOutImp: the creating factory's dump
// dispatcher, the report of a link the board or the network closed, the transfer's bookkeeping
// (trace texts, byte arrays) and the final release.
#pragma once

#include "PluginOutImp.h"
#include "project/LinkLoss.h"

#include "DumpDispatcherImp.h"

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "resources/ResourceTemplates.h"

#include <kcl/ByteArray.h>

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE PluginObject : public PluginOutImp {
public:
    // A new dispatcher replaces and releases an earlier one; null reports nothing.
    void setDumpDispatcher(IKV_DumpDispatcher* dispatcher) { m_dumpDispatcher = dispatcher; }
    // The project object whose project's connection `connection` this object belongs to; a
    // transfer that finds the link closed reports it there (LinkLoss.h). Null reports nothing.
    void watchLink(IKV_ProjectObject* owner, long connection)
    {
        m_linkOwner = owner;
        m_linkConnection = connection;
        m_linkState = std::make_shared<LinkState>();
    }

protected:
    // Runs one plug-in transfer; a failure that tells a closed link is reported, then passed on.
    template <class Transfer>
    decltype(auto) transfer(Transfer&& call)
    {
        try {
            return call();
        } catch (const EPluginException& failure) {
            if (failure.linkClosed())
                reportLinkClosed(failure);
            throw;
        }
    }

    // Reports bytes that have moved. A dispatcher's failure is logged: it cannot undo the
    // transfer, and a caller told that it failed would repeat it.
    void report(long direction, SAFEARRAY* data) noexcept;
    void finalRelease() noexcept
    {
        if (m_linkState)
            m_linkState->standing = false;
        releaseConnection();
        m_dumpDispatcher = nullptr;
        m_linkOwner = nullptr;
    }

private:
    void reportLinkClosed(const EPluginException& failure) noexcept;

    IKV_DumpDispatcherPtr m_dumpDispatcher;
    IKV_ProjectObjectPtr m_linkOwner;
    long m_linkConnection = 0;
    LinkStatePtr m_linkState;
};

// The bytes of an incoming array; a null array is "Invalid parameter.".
ztk::auto_ptr<ztk::buffer> bytesOf(SAFEARRAY* data);
// A new array of the bytes (VT_UI1 elements); E_OUTOFMEMORY when it cannot be made.
SAFEARRAY* arrayOf(const unsigned char* bytes, int length);

} // namespace CKavrel
