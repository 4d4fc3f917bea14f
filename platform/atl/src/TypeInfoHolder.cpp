/*
 * Serves IDispatch calls for one interface from its type library, which is loaded on first use and
 * then shared by the callers of the holder. Callers enter through the lookup and invoke methods,
 * which take the lock, load if needed, and leave with their own reference to the type information.
 * The calls into that type information then run outside the lock. The pointer and the name cache
 * are filled together and dropped together by a function the module runs when it ends.
 */
#include "atl/AtlDispatch.h"

#include "ByReferenceArrays.h"
#include "ConvertedArguments.h"
#include "FunctionDescription.h"

namespace ATL {
namespace {

// Compares ordinally and ignores case, as Automation names do. The cached length is passed
// explicitly, while -1 marks the other name as null-terminated.
bool sameName(const std::wstring& cached, const wchar_t* name)
{
    return CompareStringOrdinal(cached.c_str(), static_cast<int>(cached.size()), name, -1, TRUE) == CSTR_EQUAL;
}

} // namespace

// Holds the lock for a scope, so the early returns below release it too. An SRW lock is not
// recursive: a method holding it must not call GetTI, which takes it again.
class CComTypeInfoHolder::Guard {
public:
    explicit Guard(SRWLOCK& lock) noexcept : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
    ~Guard() { ReleaseSRWLockExclusive(&m_lock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    SRWLOCK& m_lock;
};

// A library registered for one locale only (lcid(1033)) is not found for the neutral locale
// that clients pass: the module's own TYPELIB resource 1 then serves, when it is that library.
bool CComTypeInfoHolder::loadModuleTypeLib(ITypeLib** out) const noexcept
{
    if (!_pAtlModule)
        return false;
    ITypeLib* lib = nullptr;
    try {
        // REGKIND_NONE loads the library without registering it as a side effect.
        if (FAILED(LoadTypeLibEx(_pAtlModule->GetModulePath().c_str(), REGKIND_NONE, &lib)))
            return false;
    } catch (...) {
        return false;
    }
    TLIBATTR* attr = nullptr;
    bool same = false;
    if (SUCCEEDED(lib->GetLibAttr(&attr))) {
        // Only the GUID is compared, not version or locale, because this fallback is for a library
        // whose locale does not match.
        same = IsEqualGUID(attr->guid, *m_plibid) != 0;
        lib->ReleaseTLibAttr(attr);
    }
    if (!same) {
        lib->Release();
        return false;
    }
    *out = lib;
    return true;
}

// The caller must hold m_lock. Once m_pInfo is set it is returned for any later lcid, so the first
// successful load decides the locale.
HRESULT CComTypeInfoHolder::load(LCID lcid) noexcept
{
    if (m_pInfo)
        return S_OK;
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, lcid, &lib);
    if (FAILED(hr) && loadModuleTypeLib(&lib))
        hr = S_OK;
    if (FAILED(hr))
        return hr;
    ITypeInfo* info = nullptr;
    hr = lib->GetTypeInfoOfGuid(*m_pguid, &info);
    // The type information keeps its containing library alive, so the local reference can go on
    // success and on failure alike.
    lib->Release();
    if (FAILED(hr))
        return hr;
    // Released when the module ends, while COM is still up; without a module it lives on.
    if (_pAtlModule && FAILED(_pAtlModule->AddTermFunc(&CComTypeInfoHolder::release, this))) {
        info->Release();
        return E_OUTOFMEMORY;
    }
    // Set only after the end function is registered, so a failed registration leaves the holder
    // empty and the next call tries again.
    m_pInfo = info;
    cacheNames();
    return S_OK;
}

// Only an accelerator: when it fails, m_names stays short or empty and GetIDsOfNames asks the type
// information instead.
void CComTypeInfoHolder::cacheNames() noexcept
{
    TYPEATTR* attr = nullptr;
    if (FAILED(m_pInfo->GetTypeAttr(&attr)))
        return;
    try {
        for (UINT i = 0; i < attr->cFuncs; ++i) {
            FUNCDESC* func = nullptr;
            if (FAILED(m_pInfo->GetFuncDesc(i, &func)))
                continue;
            BSTR name = nullptr;
            // The accessors of a property share one memid, so its name can be cached more than
            // once; the first match still gives the right id.
            if (SUCCEEDED(m_pInfo->GetDocumentation(func->memid, &name, nullptr, nullptr, nullptr)) && name)
                m_names.push_back({std::wstring(name, SysStringLen(name)), func->memid});
            SysFreeString(name);
            m_pInfo->ReleaseFuncDesc(func);
        }
    } catch (...) {
        m_names.clear(); // names then come from the type information itself
    }
    m_pInfo->ReleaseTypeAttr(attr);
}

void CComTypeInfoHolder::release(void* holder) noexcept
{
    // The end-function callback takes an untyped pointer; load passes `this` for it.
    auto* self = static_cast<CComTypeInfoHolder*>(holder);
    Guard lock(self->m_lock);
    if (self->m_pInfo) {
        self->m_pInfo->Release();
        self->m_pInfo = nullptr;
    }
    self->m_names.clear();
}

HRESULT CComTypeInfoHolder::GetTI(LCID lcid, ITypeInfo** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    Guard lock(m_lock);
    const HRESULT hr = load(lcid);
    if (FAILED(hr))
        return hr;
    // This reference belongs to the caller and is taken under the lock, so release() cannot drop
    // the last one in between.
    m_pInfo->AddRef();
    *out = m_pInfo;
    return S_OK;
}

HRESULT CComTypeInfoHolder::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    return GetTI(lcid, out);
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) noexcept
{
    if (!names || !ids)
        return E_POINTER;
    ITypeInfo* info = nullptr;
    {
        Guard lock(m_lock);
        const HRESULT hr = load(lcid);
        if (FAILED(hr))
            return hr;
        // A member name alone is answered from the cache; named arguments need the type information.
        if (count == 1) {
            // A name that is not found here falls through to the type information, which also
            // supplies the error for an unknown name.
            for (const CachedName& cached : m_names) {
                if (sameName(cached.name, names[0])) {
                    ids[0] = cached.id;
                    return S_OK;
                }
            }
        }
        // The extra reference keeps the type information valid after the lock is left at the end
        // of this block.
        info = m_pInfo;
        info->AddRef();
    }
    const HRESULT hr = info->GetIDsOfNames(names, count, ids);
    info->Release();
    return hr;
}

HRESULT CComTypeInfoHolder::Invoke(IDispatch* object, DISPID id, REFIID iid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argError) noexcept
{
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    const HRESULT loaded = GetTI(lcid, &info);
    if (FAILED(loaded))
        return loaded;
    HRESULT hr = S_OK;
    {
        // The three helpers build on one another: the argument conversion takes the parameters as
        // the array step left them. The block ends their lifetimes, in reverse order, before info
        // is released.
        const detail::FunctionDescription function(info, id, flags);
        detail::ByReferenceArrays arrays(function.get(), params);
        detail::ConvertedArguments arguments(info, function.get(), arrays.params());
        hr = arguments.failure();
        if (FAILED(hr)) {
            // The type information is not called when conversion fails, so the position of the bad
            // argument is reported from here.
            if (argError)
                *argError = arguments.failedPosition();
        } else {
            hr = info->Invoke(object, id, flags, arguments.params(), result, exception, argError);
        }
    }
    info->Release();
    return hr;
}

} // namespace ATL
