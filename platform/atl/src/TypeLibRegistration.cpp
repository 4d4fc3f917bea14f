/*
 * Registers and unregisters the type library stored in a file. Both functions load the file
 * without registering it, through a wrapper that releases what it loaded on every return path.
 * Removal takes the library's identity from the file itself, so the file must still be there and
 * loadable.
 */
#include "atl/AtlRegistrar.h"

namespace ATL {
namespace {

// Releases a type library and its attributes.
class LoadedTypeLib {
public:
    explicit LoadedTypeLib(const std::wstring& path)
    {
        m_result = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &m_lib);
    }
    // The attributes were handed out by the library and must go back to it before its last
    // reference is released.
    ~LoadedTypeLib()
    {
        if (m_attr)
            m_lib->ReleaseTLibAttr(m_attr);
        if (m_lib)
            m_lib->Release();
    }
    LoadedTypeLib(const LoadedTypeLib&) = delete;
    LoadedTypeLib& operator=(const LoadedTypeLib&) = delete;

    HRESULT result() const { return m_result; }
    ITypeLib* get() const { return m_lib; }
    // Fetched once and owned by this object; the caller must neither release the pointer nor use
    // it after the object is gone. Needs a successful result(), since m_lib is null otherwise.
    HRESULT attributes(TLIBATTR** out)
    {
        if (!m_attr) {
            const HRESULT hr = m_lib->GetLibAttr(&m_attr);
            if (FAILED(hr))
                return hr;
        }
        *out = m_attr;
        return S_OK;
    }

private:
    HRESULT m_result;
    ITypeLib* m_lib = nullptr;
    TLIBATTR* m_attr = nullptr;
};

} // namespace

HRESULT registerTypeLib(const std::wstring& path)
{
    LoadedTypeLib lib(path);
    if (FAILED(lib.result()))
        return lib.result();
    // The API takes a non-const string, hence the cast. The null is the help directory.
    return RegisterTypeLib(lib.get(), const_cast<LPOLESTR>(path.c_str()), nullptr);
}

HRESULT unregisterTypeLib(const std::wstring& path)
{
    LoadedTypeLib lib(path);
    if (FAILED(lib.result()))
        return lib.result();
    TLIBATTR* attr = nullptr;
    const HRESULT hr = lib.attributes(&attr);
    if (FAILED(hr))
        return hr;
    // GUID, version, locale and platform together name one registration, so other versions of the
    // same library stay registered.
    return UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
}

} // namespace ATL
