// What every plug-in connection object adds to PluginOutImp: the creating factory's dump
// dispatcher, the transfer's bookkeeping (trace texts, byte arrays) and the final release.
#pragma once

#include "PluginOutImp.h"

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

protected:
    // Reports bytes that have moved. A dispatcher's failure is logged: it cannot undo the
    // transfer, and a caller told that it failed would repeat it.
    void report(long direction, SAFEARRAY* data) noexcept;
    void finalRelease() noexcept
    {
        releaseConnection();
        m_dumpDispatcher = nullptr;
    }

private:
    IKV_DumpDispatcherPtr m_dumpDispatcher;
};

// The bytes of an incoming array; a null array is "Invalid parameter.".
ztk::auto_ptr<ztk::buffer> bytesOf(SAFEARRAY* data);
// A new array of the bytes (VT_UI1 elements); E_OUTOFMEMORY when it cannot be made.
SAFEARRAY* arrayOf(const unsigned char* bytes, int length);

} // namespace CKavrel
