// What every plug-in connection object adds to PluginOutImp: the creating factory's dump
// dispatcher, the report of a link the board or the network closed (LinkProbe.h), the transfer's
// bookkeeping (trace texts, byte arrays) and the final release.
#pragma once

#include "LinkProbe.h"
#include "PluginOutImp.h"

#include "DumpDispatcherImp.h"

#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "resources/ResourceTemplates.h"

#include <kcl/ByteArray.h>

#include <atlcom.h>

#include <memory>

namespace CKavrel {

class ATL_NO_VTABLE PluginObject : public PluginOutImp {
public:
    // A new dispatcher replaces and releases an earlier one; null reports nothing.
    void setDumpDispatcher(IKV_DumpDispatcher* dispatcher) { m_dumpDispatcher = dispatcher; }
    // The project object whose project's connection `connection` this object belongs to; a
    // transfer that finds the link closed reports it there (LinkLoss.h), and so does the link
    // watch for an object whose plug-in can tell its closing without a transfer. Null reports
    // nothing.
    void watchLink(IKV_ProjectObject* owner, long connection)
    {
        m_link = std::make_shared<LinkProbe>(owner, connection);
    }

    // A watched object whose plug-in can tell is looked at from its connect to its disconnect.
    void connect(IKV_QueryProperty* source) override;
    void disconnect() noexcept override;

protected:
    // Runs one plug-in transfer; a failure that tells a closed link is reported, then passed on.
    template <class Transfer>
    decltype(auto) transfer(Transfer&& call)
    {
        const LinkProbe::Transfer underWay(m_link.get());
        try {
            return call();
        } catch (const EPluginException& failure) {
            if (failure.linkClosed())
                reportLinkClosed(failure);
            throw;
        }
    }

    // Whether the plug-in's link of this kind can tell its closing without a transfer (the
    // stream read's look, PluginProxy::lookAtStream).
    virtual bool looksAtStream() const { return false; }

    // Reports bytes that have moved. A dispatcher's failure is logged: it cannot undo the
    // transfer, and a caller told that it failed would repeat it.
    void report(long direction, SAFEARRAY* data) noexcept;
    void finalRelease() noexcept
    {
        if (m_link)
            m_link->release();
        releaseConnection();
        m_dumpDispatcher = nullptr;
        m_link.reset();
    }

private:
    void reportLinkClosed(const EPluginException& failure) noexcept;

    IKV_DumpDispatcherPtr m_dumpDispatcher;
    std::shared_ptr<LinkProbe> m_link;
};

// The bytes of an incoming array; a null array is "Invalid parameter.".
ztk::auto_ptr<ztk::buffer> bytesOf(SAFEARRAY* data);
// A new array of the bytes (VT_UI1 elements); E_OUTOFMEMORY when it cannot be made.
SAFEARRAY* arrayOf(const unsigned char* bytes, int length);

} // namespace CKavrel
