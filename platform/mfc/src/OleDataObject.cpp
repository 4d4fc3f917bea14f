/*
 * Wraps an IDataObject pointer for code that reads transferred data: it checks whether a format is
 * available and fetches it as a storage medium or as a block of global memory. A flag set when the
 * pointer is attached decides whether the wrapper owns its reference or only borrows it. In the
 * queries the cfFormat argument overrides the format inside a caller's FORMATETC.
 */
#include <afx/OleDragDrop.h>

#include <cstring>
#include <utility>

namespace {

FORMATETC defaultFormat(CLIPFORMAT cfFormat, DWORD tymed)
{
    return FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, tymed};
}

} // namespace

COleDataObject::COleDataObject() : m_lpDataObject(nullptr), m_bAutoRelease(TRUE) {}

COleDataObject::~COleDataObject() { Release(); }

// With bAutoRelease set, the wrapper takes over the caller's reference without an AddRef of its
// own. With FALSE the pointer is borrowed and must outlive its use here.
void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

LPDATAOBJECT COleDataObject::Detach() { return std::exchange(m_lpDataObject, nullptr); }

void COleDataObject::Release()
{
    // The member is cleared before the call, so code that re-enters during the release finds
    // nothing to release a second time.
    LPDATAOBJECT held = std::exchange(m_lpDataObject, nullptr);
    if (held && m_bAutoRelease)
        held->Release();
}

LPDATAOBJECT COleDataObject::GetIDataObject(BOOL bAddRef)
{
    if (m_lpDataObject && bAddRef)
        m_lpDataObject->AddRef();
    return m_lpDataObject;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return FALSE;
    FORMATETC wanted = lpFormatEtc ? *lpFormatEtc : defaultFormat(cfFormat, TYMED_HGLOBAL | TYMED_ISTREAM |
                                                                                TYMED_FILE | TYMED_ISTORAGE);
    wanted.cfFormat = cfFormat;
    return m_lpDataObject->QueryGetData(&wanted) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject || !lpStgMedium)
        return FALSE;
    FORMATETC wanted = lpFormatEtc ? *lpFormatEtc : defaultFormat(cfFormat, TYMED_HGLOBAL | TYMED_ISTREAM |
                                                                                TYMED_FILE | TYMED_ISTORAGE);
    wanted.cfFormat = cfFormat;
    *lpStgMedium = STGMEDIUM{};
    return m_lpDataObject->GetData(&wanted, lpStgMedium) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC wanted = lpFormatEtc ? *lpFormatEtc : defaultFormat(cfFormat, TYMED_HGLOBAL);
    // Even a caller's own FORMATETC is narrowed to global memory, the only kind this method can
    // return.
    wanted.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium{};
    if (!GetData(cfFormat, &medium, &wanted))
        return nullptr;
    if (medium.tymed != TYMED_HGLOBAL)
    {
        ReleaseStgMedium(&medium);
        return nullptr;
    }
    // Without pUnkForRelease the receiver owns the block, so the handle goes straight to the
    // caller. ReleaseStgMedium would free it here.
    if (!medium.pUnkForRelease)
        return medium.hGlobal;  // ours now
    // The data object keeps its block: the caller gets a copy.
    HGLOBAL copy = nullptr;
    SIZE_T size = GlobalSize(medium.hGlobal);
    const void* source = GlobalLock(medium.hGlobal);
    if (source && (copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size)) != nullptr)
    {
        if (void* target = GlobalLock(copy))
        {
            std::memcpy(target, source, size);
            GlobalUnlock(copy);
        }
    }
    if (source)
        GlobalUnlock(medium.hGlobal);
    // This gives the block back to its provider, so it has to wait until the copy is finished and
    // the source unlocked.
    ReleaseStgMedium(&medium);
    return copy;
}
