/*
 * Drives one plug-in connection through its life: bind stores the proxy and the device and
 * protocol indexes, allocate obtains a handle, connect copies property values and opens the link,
 * and releaseConnection closes it and gives the handle back. m_connection is -1 while no handle is
 * held, and the COM methods that reach the plug-in test it first through requireConnection.
 * Property values are not cached: a lookup by name walks the plug-in's list by index. bind must
 * come before allocate, which uses the proxy without a test.
 */
#include "PluginOutImp.h"

#include "ComOperation.h"
#include "transactions/TransactionPointers.h"

#include <kcl/Conversions.h>
#include <kcl/FormatText.h>
#include <kcl/Log.h>

#include <cstdarg>
#include <vector>

namespace CKavrel {
namespace {

// Builds an array of VARIANT strings that the caller owns. An empty vector gives a valid array
// with no elements, not a null pointer.
SAFEARRAY* textArray(const std::vector<std::wstring>& texts)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(texts.size()));
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
        _variant_t value(texts[static_cast<size_t>(i)].c_str());
        // SafeArrayPutElement stores its own copy of the variant, so value may be destroyed at the
        // end of the pass.
        const HRESULT hr = SafeArrayPutElement(array, &i, &value);
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            _com_issue_error(hr);
        }
    }
    return array;
}

// The length comes from SysStringLen, so embedded null characters are kept; a null BSTR has length
// 0 and gives an empty string.
std::wstring textOf(BSTR text)
{
    return std::wstring(text ? text : L"", SysStringLen(text));
}

} // namespace

void traceLine(int severity, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = kcl::detail::formatCutV(100000, format, args);
    va_end(args);
    kcl::Log::trace(severity, text.c_str());
}

void errorLine(int severity, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = kcl::detail::formatCutV(100000, format, args);
    va_end(args);
    kcl::Log::error(severity, text.c_str());
}

// Both parts are optional: without IKV_TransactionId the id stays 0, and without a name the text
// stays empty. Neither failure is passed on.
TransactionText describeTransaction(IKV_Transaction* transaction)
{
    TransactionText text;
    if (!transaction)
        return text;
    IKV_TransactionIdPtr identity;
    if (SUCCEEDED(transaction->QueryInterface(IID_IKV_TransactionId, reinterpret_cast<void**>(&identity))) && identity)
        identity->get_Id(&text.id);
    BSTR name = nullptr;
    if (SUCCEEDED(transaction->get_Name(&name)) && name) {
        text.name = textOf(name);
        SysFreeString(name);
    }
    return text;
}

// Covers an object destroyed while it still holds a handle; after releaseConnection m_connection
// is -1 and nothing happens here. An exception leaving a destructor would end the process, so it
// is caught.
PluginOutImp::~PluginOutImp()
{
    if (m_connection != -1 && m_proxy) {
        const int held = m_connection;
        m_connection = -1;
        try {
            m_proxy->releaseConnection(held);
        } catch (...) {
            // the plug-in keeps a connection it would not give back
        }
    }
}

void PluginOutImp::bind(const PluginPtr& proxy, int device, int protocol)
{
    m_proxy = proxy;
    m_device = device;
    m_protocol = protocol;
}

void PluginOutImp::allocate()
{
    if (m_connection != -1) {
        const int old = m_connection;
        // Cleared before the call, so a release that throws does not leave a handle behind to be
        // released a second time.
        m_connection = -1;
        m_proxy->releaseConnection(old);
    }
    try {
        m_connection = m_proxy->allocateConnection(m_device, m_protocol);
        // The call can succeed and still leave the handle at -1; that case becomes an
        // invalid-handle error here.
        if (m_connection == -1) {
            try {
                m_proxy->releaseConnection(-1);
            } catch (...) {
                // nothing was held
            }
            throw EPLUGINOUT(errors::pluginOutInvalidHandle);
        }
    } catch (...) {
        if (m_connection != -1) {
            const int held = m_connection;
            m_connection = -1;
            try {
                m_proxy->releaseConnection(held);
            } catch (...) {
                // the first failure is the one reported
            }
        }
        throw;
    }
}

void PluginOutImp::connect(IKV_QueryProperty* source)
{
    // The caller's reference on the source is released on every path.
    ATL::CComPtr<IKV_QueryProperty> held;
    // Attach takes over the caller's reference without adding one, so the caller must not release
    // source again.
    held.Attach(source);
    m_connectionName =
        _bstr_t((m_proxy->getDeviceName(m_device) + L":" + m_proxy->getProtocolName(m_device, m_protocol)).c_str());
    const wchar_t* shown = static_cast<const wchar_t*>(m_connectionName);
    traceLine(1, L"About to connect plugin with connection %s", shown);
    const int count = m_proxy->getPropertyCount(m_connection);
    for (int i = 0; i < count; ++i) {
        const auto [name, current] = m_proxy->getProperty(m_connection, i);
        if (!source)
            _com_issue_error(E_POINTER);
        const _bstr_t wantedName(name.c_str());
        VARIANT_BOOL has = VARIANT_FALSE;
        HRESULT hr = source->HasProperty(wantedName, &has);
        if (FAILED(hr))
            _com_issue_errorex(hr, source, IID_IKV_QueryProperty);
        if (has != VARIANT_TRUE)
            continue;
        BSTR value = nullptr;
        hr = source->GetProperty(wantedName, &value);
        if (FAILED(hr))
            _com_issue_errorex(hr, source, IID_IKV_QueryProperty);
        const std::wstring wanted = textOf(value);
        SysFreeString(value);
        // An equal value is not written again: with 100 stored and 100 wanted there is only a
        // trace line, with 100 stored and 400 wanted setProperty is called.
        if (current == wanted) {
            traceLine(1, L"Connection default property in place %s=%s", name.c_str(), wanted.c_str());
            continue;
        }
        m_proxy->setProperty(m_connection, i, name.c_str(), wanted.c_str());
        // The value is read back because a call that succeeds does not prove that the plug-in kept
        // the text as given. A mismatch is logged and the connect goes on.
        const std::wstring stored = m_proxy->getProperty(m_connection, i).second;
        if (stored == wanted)
            traceLine(1, L"Changed connection property %s=%s", name.c_str(), wanted.c_str());
        else
            errorLine(1, L"Failed to set the property %s=%s. The stored value is %s", name.c_str(), wanted.c_str(),
                      stored.c_str());
    }
    traceLine(1, L"Trying to connect on %s", shown);
    m_proxy->connect(m_connection);
    m_connected = true;
}

void PluginOutImp::disconnect() noexcept
{
    try {
        if (m_proxy)
            m_proxy->disconnect(m_connection);
    } catch (...) {
        // a connection that cannot be closed is released all the same
    }
    // Cleared even after a failed disconnect, so releaseConnection does not try to disconnect
    // again.
    m_connected = false;
}

// The link is closed before its handle is given back. m_connection is cleared before the release,
// which makes a second call return at once.
void PluginOutImp::releaseConnection() noexcept
{
    if (m_connection == -1 || !m_proxy)
        return;
    // disconnect is virtual, so PluginObject's override runs here too and stops the look at the
    // stream first.
    if (m_connected)
        disconnect();
    const int held = m_connection;
    m_connection = -1;
    try {
        m_proxy->releaseConnection(held);
    } catch (...) {
        // the plug-in keeps a connection it would not give back
    }
}

int PluginOutImp::findConnectionProperty(const std::wstring& name)
{
    const int count = m_proxy->getPropertyCount(m_connection);
    for (int i = 0; i < count; ++i)
        if (m_proxy->getProperty(m_connection, i).first == name)
            return i;
    return -1;
}

// Walks the list itself instead of using findConnectionProperty, because getProperty returns name
// and value together and a match needs no second read.
std::wstring PluginOutImp::getConnectionProperty(const std::wstring& name)
{
    const int count = m_proxy->getPropertyCount(m_connection);
    for (int i = 0; i < count; ++i) {
        auto [found, value] = m_proxy->getProperty(m_connection, i);
        if (found == name)
            return value;
    }
    throw EPLUGINOUT(errors::pluginOutPropertyNotFound, L"%s", name.c_str());
}

// The plug-in is addressed by index, so the name is resolved first. Unlike the copying in connect,
// the stored value is not read back.
void PluginOutImp::setConnectionProperty(const std::wstring& name, const std::wstring& value)
{
    const int index = findConnectionProperty(name);
    if (index < 0)
        throw EPLUGINOUT(errors::pluginOutPropertyNotFound, L"%s", name.c_str());
    m_proxy->setProperty(m_connection, index, name.c_str(), value.c_str());
}

// Rejects calls made before allocate or after releaseConnection. It tests for a handle and not for
// m_connected, so properties can be read and set before connect.
void PluginOutImp::requireConnection() const
{
    if (m_connection == -1 || !m_proxy)
        throw EPLUGINOUT(errors::pluginOutInvalidConnection);
}

STDMETHODIMP PluginOutImp::SetProperty(BSTR name, BSTR value)
{
    return comOperation(IID_IKV_Properties, [&] {
        requireConnection();
        setConnectionProperty(textOf(name), textOf(value));
    });
}

// The value is looked up before the out parameter is written, and Detach passes the BSTR to the
// caller, who must free it.
STDMETHODIMP PluginOutImp::GetProperty(BSTR name, BSTR* value)
{
    return comOperation(IID_IKV_Properties, [&] {
        requireConnection();
        requireArgument(value);
        *value = _bstr_t(getConnectionProperty(textOf(name)).c_str()).Detach();
    });
}

STDMETHODIMP PluginOutImp::HasProperty(BSTR name, VARIANT_BOOL* has)
{
    return comOperation(IID_IKV_Properties, [&] {
        requireConnection();
        requireArgument(has);
        *has = findConnectionProperty(textOf(name)) >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP PluginOutImp::RemoveProperty(BSTR)
{
    return E_NOTIMPL;
}

// Names and values alternate in one flat array: two properties give four elements, name 0, value
// 0, name 1, value 1.
STDMETHODIMP PluginOutImp::GetProperties(SAFEARRAY** properties)
{
    return comOperation(IID_IKV_Properties, [&] {
        requireConnection();
        requireArgument(properties);
        std::vector<std::wstring> texts;
        const int count = m_proxy->getPropertyCount(m_connection);
        for (int i = 0; i < count; ++i) {
            auto [name, value] = m_proxy->getProperty(m_connection, i);
            texts.push_back(name);
            texts.push_back(value);
        }
        *properties = textArray(texts);
    });
}

STDMETHODIMP PluginOutImp::SetProperties(SAFEARRAY*)
{
    return E_NOTIMPL;
}

STDMETHODIMP PluginOutImp::GetPropertyNames(SAFEARRAY** names)
{
    return comOperation(IID_IKV_Properties, [&] {
        requireConnection();
        requireArgument(names);
        std::vector<std::wstring> texts;
        const int count = m_proxy->getPropertyCount(m_connection);
        for (int i = 0; i < count; ++i)
            texts.push_back(m_proxy->getProperty(m_connection, i).first);
        *names = textArray(texts);
    });
}

// Connection properties carry no flags, so the answer is an empty array for whatever name, even
// without an allocated connection. HasPropertyFlag agrees by answering false.
STDMETHODIMP PluginOutImp::GetPropertyFlags(BSTR, SAFEARRAY** flags)
{
    return comOperation(IID_IKV_Properties, [&] {
        requireArgument(flags);
        *flags = textArray({});
    });
}

STDMETHODIMP PluginOutImp::SetPropertyFlags(BSTR, SAFEARRAY*)
{
    return E_NOTIMPL;
}

STDMETHODIMP PluginOutImp::HasPropertyFlag(BSTR, BSTR, VARIANT_BOOL* has)
{
    return comOperation(IID_IKV_Properties, [&] {
        requireArgument(has);
        *has = VARIANT_FALSE;
    });
}

STDMETHODIMP PluginOutImp::RemovePropertyFlag(BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP PluginOutImp::AddPropertyFlag(BSTR, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP PluginOutImp::MatchProperties(SAFEARRAY*, double*)
{
    return E_NOTIMPL;
}

} // namespace CKavrel
