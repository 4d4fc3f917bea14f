/*
 * Serves a settings tree from two maps, one of texts and one of child nodes, with the inner
 * settings behind them. Reading a text tries the node's own map first, while writing changes that
 * map alone and leaves the inner settings as they are. A child is made on first request around the
 * inner child of the same name and then kept, so the fallback works at each level.
 */
#include "com/InMemorySettings.h"

#include "com/AnsiText.h"

namespace Kavrel {

STDMETHODIMP CInMemorySettings::get_Item(BSTR name, BSTR* value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    try {
        const auto found = m_values.find(ansiText(name));
        if (found != m_values.end()) {
            *value = bstrFromAnsi(found->second);
            return *value ? S_OK : E_OUTOFMEMORY;
        }
        return m_inner ? m_inner->get_Item(name, value) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CInMemorySettings::put_Item(BSTR name, BSTR value)
{
    try {
        m_values[ansiText(name)] = ansiText(value);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CInMemorySettings::get_SubSettings(BSTR name, ISettings** settings)
{
    if (!settings)
        return E_POINTER;
    *settings = nullptr;
    try {
        const std::string key = ansiText(name);
        auto found = m_children.find(key);
        if (found == m_children.end()) {
            ATL::CComPtr<ISettings> innerChild;
            if (m_inner) {
                const HRESULT hr = m_inner->get_SubSettings(name, &innerChild);
                if (FAILED(hr))
                    return hr;
            }
            ATL::CComObject<CInMemorySettings>* object = nullptr;
            const HRESULT hr = ATL::CComObject<CInMemorySettings>::CreateInstance(&object);
            if (FAILED(hr))
                return hr;
            ATL::CComPtr<ISettings> child(object);
            // The child is complete before it enters the map, so a failure in any step above
            // leaves no entry and the next request starts again.
            object->m_inner = innerChild;
            found = m_children.emplace(key, child).first;
        }
        *settings = found->second;
        (*settings)->AddRef();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CInMemorySettings::get_InnerSettings(ISettings** settings)
{
    if (!settings)
        return E_POINTER;
    *settings = m_inner;
    if (*settings)
        (*settings)->AddRef();
    return S_OK;
}

// Changes this node only: children made earlier keep the inner child they were created with. Null
// ends the fallback, after which an unknown name gives E_FAIL.
STDMETHODIMP CInMemorySettings::put_InnerSettings(ISettings* settings)
{
    m_inner = settings;
    return S_OK;
}

} // namespace Kavrel
