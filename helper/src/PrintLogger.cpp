/*
 * Exposes a PrintLoggerImp through COM methods that translate BSTR and VARIANT_BOOL arguments and
 * forward the call. FinalConstruct makes the implementation that the methods share, and
 * FinalRelease shuts it down. The methods run their bodies through loggerCall, so a body reports a
 * failure by throwing rather than by returning a code.
 */
#include "PrintLogger.h"

#include "HelperErrors.h"
#include "HelperExceptions.h"
#include "LogSetup.h"

namespace CKavrel {
namespace {

template <class Body>
HRESULT loggerCall(Body&& body) noexcept
{
    return helperCall(CLSID_PrintLogger, IID_IPrintLogger, std::forward<Body>(body));
}

template <class T>
void requireArgument(T* argument)
{
    if (!argument)
        throw kcl::Exception::invalidParameter();
}

std::wstring textOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

} // namespace

HRESULT CPrintLogger::FinalConstruct()
{
    try {
        m_imp = new PrintLoggerImp;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void CPrintLogger::FinalRelease()
{
    // The sinks hold the implementation: without this it would outlive the object.
    try {
        // Null when FinalConstruct failed, since ATL still calls FinalRelease as the half-made
        // object is deleted.
        if (m_imp)
            m_imp->uninitialize();
    } catch (...) {
    }
    m_imp.reset();
}

STDMETHODIMP CPrintLogger::IsInitialized(VARIANT_BOOL* initialized)
{
    return loggerCall([&] {
        requireArgument(initialized);
        *initialized = m_imp->isInitialized() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP CPrintLogger::Initialize(IKV_Project* project)
{
    return loggerCall([&] {
        // Ends the earlier session first; if initialize then fails, the earlier one is not
        // restored.
        m_imp->uninitialize();
        m_imp->initialize(project);
    });
}

STDMETHODIMP CPrintLogger::get_Enabled(VARIANT_BOOL* enabled)
{
    return loggerCall([&] {
        requireArgument(enabled);
        *enabled = m_imp->isEnabled() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP CPrintLogger::put_Enabled(VARIANT_BOOL enabled)
{
    // Only VARIANT_TRUE (-1) enables; another nonzero value such as 1 counts as false.
    return loggerCall([&] { m_imp->setEnabled(enabled == VARIANT_TRUE); });
}

STDMETHODIMP CPrintLogger::get_LogFilePath(BSTR* path)
{
    return loggerCall([&] {
        requireArgument(path);
        const std::wstring current = m_imp->getLogPath();
        *path = SysAllocStringLen(current.data(), static_cast<UINT>(current.size()));
        if (!*path)
            throw std::bad_alloc();
    });
}

STDMETHODIMP CPrintLogger::put_LogFilePath(BSTR path)
{
    return loggerCall([&] {
        // A null BSTR is rejected here, so an empty path must come as an allocated empty string;
        // CaptureComponent takes null as an empty name.
        requireArgument(path);
        m_imp->setLogPath(textOf(path));
    });
}

STDMETHODIMP CPrintLogger::ShowSetupDialog(long parentWindow)
{
    return loggerCall([&] { runLogSetup(*m_imp, static_cast<HWND>(LongToHandle(parentWindow))); });
}

STDMETHODIMP CPrintLogger::CaptureAllComponents(VARIANT_BOOL capture)
{
    return loggerCall([&] { m_imp->captureAll(capture == VARIANT_TRUE); });
}

STDMETHODIMP CPrintLogger::CaptureComponent(BSTR componentName, VARIANT_BOOL capture)
{
    return loggerCall([&] { m_imp->captureComponent(textOf(componentName), capture == VARIANT_TRUE); });
}

} // namespace CKavrel
