/*
 * Passes moved bytes on to the dump dispatcher and closed links on to the link probe. connect and
 * disconnect wrap the base versions, so the probe starts looking after the plug-in connection is
 * open and is told to stop before it is closed. A failure to report stays inside these methods and
 * does not replace the result of the transfer or the connect.
 */
#include "PluginObject.h"

#include "ComOperation.h"

namespace CKavrel {

void PluginObject::report(long direction, SAFEARRAY* data) noexcept
{
    if (!m_dumpDispatcher)
        return;
    const HRESULT hr = m_dumpDispatcher->Dump(direction, data);
    if (FAILED(hr)) {
        try {
            errorLine(1, L"[plugin %s]: the transfer could not be reported to the dump listeners (0x%08lx)",
                      static_cast<const wchar_t*>(connectionName()), static_cast<unsigned long>(hr));
        } catch (...) {
            // nothing to report with
        }
    }
}

void PluginObject::reportLinkClosed(const EPluginException& failure) noexcept
{
    try {
        if (!m_link)
            return;
        // A null _bstr_t converts to a null pointer, from which a std::wstring must not be built.
        const auto wide = [](const _bstr_t& text) {
            return std::wstring(static_cast<const wchar_t*>(text) ? static_cast<const wchar_t*>(text) : L"");
        };
        m_link->reportClosed(wide(connectionName()) + L": " + wide(failure.message()));
    } catch (...) {
        // the failure itself still reaches the caller
    }
}

void PluginObject::connect(IKV_QueryProperty* source)
{
    // When the base connect throws, the look at the stream is not started.
    PluginOutImp::connect(source);
    if (!m_link || !looksAtStream())
        return;
    try {
        const _bstr_t name = connectionName();
        m_link->lookAtStream(proxy(), connection(), static_cast<const wchar_t*>(name) ? static_cast<const wchar_t*>(name) : L"");
    } catch (...) {
        // unwatched, the link's next transfer finds a loss
    }
}

void PluginObject::disconnect() noexcept
{
    // The probe was given this connection's handle, so it is stopped before the base closes the
    // connection.
    if (m_link)
        m_link->stopLooking();
    PluginOutImp::disconnect();
}

ztk::auto_ptr<ztk::buffer> bytesOf(SAFEARRAY* data)
{
    requireArgument(data);
    return kcl::toBuffer(data);
}

SAFEARRAY* arrayOf(const unsigned char* bytes, int length)
{
    SAFEARRAY* array = kcl::toSafeArray(bytes, length);
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    return array;
}

} // namespace CKavrel
