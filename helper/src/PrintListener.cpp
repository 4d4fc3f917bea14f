/*
 * Passes each print on to the logger set by create, with a null text treated as an empty one.
 */
#include "PrintListener.h"

#include "HelperErrors.h"
#include "HelperExceptions.h"
#include "PrintLoggerImp.h"

namespace CKavrel {

IKV_PrintListenerPtr PrintListener::create(PrintLoggerImp* logger)
{
    ATL::CComObject<PrintListener>* created = nullptr;
    if (FAILED(ATL::CComObject<PrintListener>::CreateInstance(&created)) || !created)
        return nullptr;
    // CreateInstance returns an object with no references yet; the smart pointer below takes the
    // first one, and by then the logger is set.
    created->m_logger = logger;
    return IKV_PrintListenerPtr(static_cast<IKV_PrintListener*>(created));
}

STDMETHODIMP PrintListener::OnPrint(BSTR text)
{
    // No class of its own: the error information names no source.
    return helperCall(CLSID_NULL, IID_IKV_PrintListener, [&] {
        if (!m_logger)
            throw ELogger::invalidState(L"Print logger is not available.");
        m_logger->print(text ? std::wstring(text, SysStringLen(text)) : std::wstring());
    });
}

} // namespace CKavrel
