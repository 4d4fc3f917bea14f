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
