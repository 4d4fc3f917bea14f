/*
 * Connects, configures and disconnects the shared engine for COM clients, and remembers the
 * settings object last used for connecting. Both connect methods end in the same set-up step; they
 * differ in whether the settings are built from a parameter text or supplied by the caller. Most
 * calls go through guardedCall, which supplies the engine and leaves the handling of exceptions to
 * `guarded`. The engine, and with it the dump sinks, is shared with other objects, while the
 * current settings belong to this object alone.
 */
#include "com/Options.h"

#include "com/AnsiText.h"
#include "com/InMemorySettings.h"
#include "com/ScopedMessageFilter.h"
#include "com/Settings.h"
#include "com/SettingsWrapper.h"
#include "engine/ComCalls.h"
#include "engine/ConnectionSetup.h"
#include "support/ErrorReporting.h"

namespace Kavrel {
namespace {

HRESULT failWithoutErrorInfo()
{
    SetErrorInfo(0, nullptr);
    return E_FAIL;
}

// Settings over the registry's connection root; null when it cannot be opened.
ATL::CComPtr<ISettings> newRegistrySettings() noexcept
{
    ATL::CComObject<CSettings>* object = nullptr;
    if (FAILED(ATL::CComObject<CSettings>::CreateInstance(&object)))
        return nullptr;
    // CreateInstance returns an object with a reference count of 0; the smart pointer takes the
    // first reference and so becomes its owner.
    return ATL::CComPtr<ISettings>(object);
}

// Settings in memory that read what they do not hold from `inner` (when given).
ATL::CComPtr<ISettings> newMemorySettings(ISettings* inner)
{
    ATL::CComObject<CInMemorySettings>* object = nullptr;
    const HRESULT hr = ATL::CComObject<CInMemorySettings>::CreateInstance(&object);
    if (FAILED(hr))
        raise(hr);
    ATL::CComPtr<ISettings> settings(object);
    settings->put_InnerSettings(inner);
    return settings;
}

void writeTo(ISettings* settings, const std::vector<SettingWrite>& writes)
{
    SettingsWrapper wrapper(settings);
    applySettingWrites(wrapper, writes);
}

// An interface that is not set is no error: the caller gets S_OK and a null pointer, and must test
// the pointer before using it.
template <class Interface>
HRESULT handOut(IUnknown* held, const IID& iid, Interface** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return held ? held->QueryInterface(iid, reinterpret_cast<void**>(out)) : S_OK;
}

} // namespace

// The engine test runs inside the guarded body, so a missing engine takes the same error path as a
// failure in the body itself.
template <class Body>
HRESULT COptions::guardedCall(Body&& body)
{
    return guarded(IID_IOptions, [&]() -> HRESULT {
        if (!m_engine)
            raise(E_UNEXPECTED);
        return body(*m_engine);
    });
}

STDMETHODIMP COptions::Connect(BSTR parameters)
{
    return guardedCall([&](EngineImplementation& engine) -> HRESULT {
        m_current.Release();
        const ATL::CComPtr<ISettings> registry = newRegistrySettings();
        // The new settings become current before the text is parsed, so a refused text still
        // replaces the former ones. If the registry root cannot be opened, memory settings without
        // an inner object take its place.
        m_current = registry ? registry : newMemorySettings(nullptr);
        const auto writes = parseConnectParameters(ansiText(parameters));
        if (!writes)
            return failWithoutErrorInfo();
        try {
            writeTo(m_current, *writes);
        } catch (const ncl::ESettings&) {
            // The registry refused: the values live in memory, over what it holds.
            m_current = newMemorySettings(registry);
            writeTo(m_current, *writes);
        }
        SettingsWrapper settings(m_current);
        runConnectionSetup(engine, settings);
        return S_OK;
    });
}

STDMETHODIMP COptions::Disconnect()
{
    return guardedCall([](EngineImplementation& engine) {
        // Declared before the engine call so that the host's filter comes back only after the call
        // has ended, also when it throws.
        const ScopedMessageFilter noFilter;
        engine.disconnect();
        return S_OK;
    });
}

STDMETHODIMP COptions::SetupDialog(long window)
{
    return guardedCall([&](EngineImplementation& engine) {
        const ScopedMessageFilter noFilter;
        // LongToHandle sign-extends the 32-bit value to pointer size, the form in which Windows
        // widens window handles in a 64-bit process.
        engine.setupDialog(static_cast<HWND>(LongToHandle(window)));
        return S_OK;
    });
}

STDMETHODIMP COptions::get_DumpInterface(IDump** dump)
{
    return guardedCall([&](EngineImplementation& engine) { return handOut(engine.terminal().dump(), IID_IDump, dump); });
}

STDMETHODIMP COptions::put_DumpInterface(IDump* dump)
{
    if (!m_engine)
        return E_UNEXPECTED;
    m_engine->terminal().setDump(dump);
    return S_OK;
}

STDMETHODIMP COptions::DefaultConnect()
{
    return guardedCall([](EngineImplementation& engine) {
        const ScopedMessageFilter noFilter;
        engine.defaultConnect();
        return S_OK;
    });
}

STDMETHODIMP COptions::get_IsConnected(long* connected)
{
    if (!connected)
        return E_POINTER;
    *connected = 0;
    return guardedCall([&](EngineImplementation& engine) {
        *connected = engine.isConnected() ? 1 : 0;
        return S_OK;
    });
}

STDMETHODIMP COptions::PinConfigurationDialog()
{
    return failWithoutErrorInfo();
}

STDMETHODIMP COptions::Connect2(ISettings* settings)
{
    // Refused before m_current is touched, so the former settings remain current.
    if (!settings)
        return failWithoutErrorInfo();
    return guardedCall([&](EngineImplementation& engine) {
        // Assigned before the set-up, so these settings stay current even if the set-up then
        // fails.
        m_current = settings;
        SettingsWrapper wrapper(settings);
        runConnectionSetup(engine, wrapper);
        return S_OK;
    });
}

STDMETHODIMP COptions::get_CurrentSettings(ISettings** settings)
{
    return guardedCall([&](EngineImplementation&) { return handOut(m_current.p, IID_ISettings, settings); });
}

STDMETHODIMP COptions::get_FwDumpInterface(IFwDump** dump)
{
    return guardedCall([&](EngineImplementation& engine) { return handOut(engine.fwDump().sink.p, IID_IFwDump, dump); });
}

STDMETHODIMP COptions::put_FwDumpInterface(IFwDump* dump)
{
    if (!m_engine)
        return E_UNEXPECTED;
    m_engine->fwDump().sink = dump;
    return S_OK;
}

} // namespace Kavrel
