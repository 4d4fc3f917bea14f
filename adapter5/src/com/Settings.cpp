/*
 * Keeps text values in a registry store, either at the root key or at one sub-key of it. Each read
 * or write asks target() for the place, so the path alone decides where an object works. Child
 * objects share the parent's store by shared_ptr; when the parent gets a new root key, it takes a
 * new store and earlier children stay on the old one. Inner settings play no part in reading or
 * writing values; they are only handed on to children.
 */
#include "com/Settings.h"

#include "com/AnsiText.h"

namespace Kavrel {

HRESULT CSettings::FinalConstruct()
{
    try {
        m_store = std::make_shared<ncl::WindowsRegistrySettings>(false, kDefaultRootKey);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

ncl::Settings& CSettings::target()
{
    return m_path.empty() ? static_cast<ncl::Settings&>(*m_store) : m_store->subSettings(m_path);
}

STDMETHODIMP CSettings::get_Item(BSTR name, BSTR* value)
{
    if (!value)
        return E_POINTER;
    try {
        *value = bstrFromAnsi(target().getString(ansiText(name)));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CSettings::put_Item(BSTR name, BSTR value)
{
    try {
        target().setString(ansiText(name), ansiText(value));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CSettings::get_SubSettings(BSTR name, ISettings** settings)
{
    if (!settings)
        return E_POINTER;
    *settings = nullptr;
    try {
        ATL::CComObject<CSettings>* object = nullptr;
        HRESULT hr = ATL::CComObject<CSettings>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        // CreateInstance returns the object with a reference count of zero. This first reference
        // frees it on every early return or exception below.
        ATL::CComPtr<ISettings2> held(object);
        ATL::CComPtr<ISettings> innerChild;
        if (m_inner) {
            // Inner settings must supply a child of the same name, otherwise their failure code
            // ends the call.
            hr = m_inner->get_SubSettings(name, &innerChild);
            if (FAILED(hr))
                return hr;
        }
        object->m_store = m_store;
        // The name replaces the path. Asking for "A" and then asking that child for "B" gives "B",
        // not "A\B".
        object->m_path = ansiText(name);
        object->m_inner = innerChild;
        return held->QueryInterface(IID_ISettings, reinterpret_cast<void**>(settings));
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CSettings::get_InnerSettings(ISettings** settings)
{
    if (!settings)
        return E_POINTER;
    *settings = nullptr;
    return m_inner ? m_inner->QueryInterface(IID_ISettings, reinterpret_cast<void**>(settings)) : S_OK;
}

STDMETHODIMP CSettings::put_InnerSettings(ISettings* settings)
{
    m_inner = settings;
    return S_OK;
}

STDMETHODIMP CSettings::get_RegistryRootKey(BSTR* path)
{
    if (!path)
        return E_POINTER;
    *path = bstrFromAnsi(m_rootKey);
    return *path ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CSettings::put_RegistryRootKey(BSTR path)
{
    try {
        const std::string rootKey = ansiText(path);
        // Built in a local first, so a throwing constructor leaves the key, store and inner
        // settings as they were.
        auto store = std::make_shared<ncl::WindowsRegistrySettings>(
            false, rootKey, ncl::WindowsRegistrySettings::Creation::onWrite);
        m_rootKey = rootKey;
        m_store = store;
        m_inner.Release();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace Kavrel
