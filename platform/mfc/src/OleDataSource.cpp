/*
 * Holds a list of formats with their media and serves them to readers through a nested
 * IDataObject. Cached media belong to the source until they are replaced or emptied; a reader gets
 * a copy, a cloned stream or a counted reference instead. For a drag, the code settles the start
 * rectangle, the buttons and the window to capture, lets the drop source decide whether the drag
 * begins, and then passes both interfaces to the system's drag loop, which returns when the drag
 * is over.
 */
#include <afx/OleDragDrop.h>

#include <shlobj.h>

#include <cstring>

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

BEGIN_INTERFACE_MAP(COleDataSource, CCmdTarget)
    INTERFACE_PART(COleDataSource, IID_IDataObject, DataObject)
END_INTERFACE_MAP()

namespace {

// One common tymed bit is enough: an entry with TYMED_HGLOBAL (1) answers a request for
// TYMED_HGLOBAL | TYMED_ISTREAM (5). A wanted lindex of -1 accepts any cached index; another value
// must be equal.
bool matches(const FORMATETC& cached, const FORMATETC& wanted)
{
    return cached.cfFormat == wanted.cfFormat && (cached.tymed & wanted.tymed) != 0 &&
           cached.dwAspect == wanted.dwAspect && (wanted.lindex == -1 || wanted.lindex == cached.lindex);
}

HGLOBAL copyGlobal(HGLOBAL source)
{
    // GlobalSize can be larger than the size once asked for, because allocations are rounded up,
    // so a copy may carry extra bytes at its end.
    SIZE_T size = GlobalSize(source);
    const void* from = GlobalLock(source);
    if (!from)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
    if (void* to = copy ? GlobalLock(copy) : nullptr)
    {
        std::memcpy(to, from, size);
        GlobalUnlock(copy);
    }
    GlobalUnlock(source);
    return copy;
}

// A medium of the reader's own: a copy of global memory, its own stream (from the start) over
// the same data, or the cached storage with a reference of its own.
HRESULT copyMedium(const STGMEDIUM& cached, IUnknown* source, STGMEDIUM& out)
{
    out = STGMEDIUM{};
    switch (cached.tymed)
    {
    case TYMED_HGLOBAL:
        out.hGlobal = copyGlobal(cached.hGlobal);
        if (!out.hGlobal)
            return E_OUTOFMEMORY;
        out.tymed = TYMED_HGLOBAL;
        return S_OK;
    case TYMED_ISTREAM:
    {
        IStream* clone = nullptr;
        if (FAILED(cached.pstm->Clone(&clone)))
            return E_UNEXPECTED;
        // A clone shares the data but has its own seek pointer, which begins where the cached
        // stream's stands. Moving it to zero lets each reader start at the first byte.
        LARGE_INTEGER start{};
        clone->Seek(start, STREAM_SEEK_SET, nullptr);
        out.pstm = clone;
        out.tymed = TYMED_ISTREAM;
        return S_OK;
    }
    case TYMED_ISTORAGE:
        out = cached;
        // The reader's ReleaseStgMedium releases both the storage and pUnkForRelease, so each
        // needs a reference of its own. The one on source keeps the data source alive while the
        // storage is in use.
        cached.pstg->AddRef();
        out.pUnkForRelease = source;
        source->AddRef();
        return S_OK;
    // Other kinds, such as files, can be put in the cache, but a reader who asks for them is
    // refused here.
    default: return DV_E_TYMED;
    }
}

} // namespace

COleDataSource::COleDataSource() = default;

COleDataSource::~COleDataSource() { Empty(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = hGlobal;
    CacheData(cfFormat, &medium, lpFormatEtc);
}

// Takes ownership of the medium: its handle or pointer is stored as it is and released when the
// entry is replaced or emptied, so the caller must not free it afterwards.
void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (!lpStgMedium)
        return;
    FORMATETC format = lpFormatEtc ? *lpFormatEtc : FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, 0};
    format.cfFormat = cfFormat;
    format.ptd = nullptr;  // no target devices
    // The kind is taken from the medium even when the caller passes a FORMATETC, so an entry
    // announces what it really holds.
    format.tymed = lpStgMedium->tymed;
    // Format, medium kind and aspect form the key, and lindex is not part of it: an entry with
    // lindex 2 replaces one with lindex 1 if the rest agrees. The same format may stay cached
    // twice as different kinds, for example as global memory and as a stream.
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if (it->formatEtc.cfFormat == cfFormat && it->formatEtc.tymed == format.tymed &&
            it->formatEtc.dwAspect == format.dwAspect)
        {
            ReleaseStgMedium(&it->stgMedium);  // the newer medium replaces it
            m_cache.erase(it);
            break;
        }
    m_cache.push_back(CacheEntry{format, *lpStgMedium});
}

void COleDataSource::Empty()
{
    for (CacheEntry& entry : m_cache)
    {
        ReleaseStgMedium(&entry.stgMedium);
    }
    m_cache.clear();
}

const COleDataSource::CacheEntry* COleDataSource::findEntry(const FORMATETC& wanted) const
{
    // Entries are tried in the order they were added, so a request that allows several kinds gets
    // the earliest match. A replaced entry moves to the end.
    for (const CacheEntry& entry : m_cache)
        if (matches(entry.formatEtc, wanted))
            return &entry;
    return nullptr;
}

// IDataObject ------------------------------------------------------------------------------

STDMETHODIMP_(ULONG) COleDataSource::XDataObject::AddRef()
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    return pThis->ExternalAddRef();
}

STDMETHODIMP_(ULONG) COleDataSource::XDataObject::Release()
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    return pThis->ExternalRelease();
}

STDMETHODIMP COleDataSource::XDataObject::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, ppvObj));
}

STDMETHODIMP COleDataSource::XDataObject::GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (!pFormatEtc || !pMedium)
        return E_INVALIDARG;
    const CacheEntry* entry = pThis->findEntry(*pFormatEtc);
    if (!entry)
        return DV_E_FORMATETC;
    return copyMedium(entry->stgMedium, this, *pMedium);
}

STDMETHODIMP COleDataSource::XDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return DATA_E_FORMATETC; }

STDMETHODIMP COleDataSource::XDataObject::QueryGetData(FORMATETC* pFormatEtc)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (!pFormatEtc)
        return E_INVALIDARG;
    return pThis->findEntry(*pFormatEtc) ? S_OK : DV_E_FORMATETC;
}

STDMETHODIMP COleDataSource::XDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pFormatEtcOut)
{
    if (pFormatEtcOut)
        pFormatEtcOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP COleDataSource::XDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

STDMETHODIMP COleDataSource::XDataObject::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (!ppEnum)
        return E_INVALIDARG;
    *ppEnum = nullptr;
    // Only the reading direction has formats to list, as SetData is not implemented.
    if (dwDirection != DATADIR_GET)
        return E_NOTIMPL;
    std::vector<FORMATETC> formats;
    for (const CacheEntry& entry : pThis->m_cache)
        formats.push_back(entry.formatEtc);
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), ppEnum);
}

STDMETHODIMP COleDataSource::XDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP COleDataSource::XDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP COleDataSource::XDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// The drag ----------------------------------------------------------------------------------

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, COleDropSource* pDropSource)
{
    // A stack object will do as the default source, because the system's drag call below does not
    // return before the drag has ended.
    COleDropSource defaultSource;
    COleDropSource* source = pDropSource ? pDropSource : &defaultSource;
    source->m_bDragStarted = FALSE;
    bool startsAtOnce = lpRectStartDrag == nullptr;
    if (!startsAtOnce)
    {
        source->m_rectStartDrag = *lpRectStartDrag;
        if (source->m_rectStartDrag.IsRectEmpty())
        {
            // An empty rectangle: the system's drag distance around the cursor.
            CPoint cursor;
            ::GetCursorPos(&cursor);
            // The rectangle starts with no size and grows on every side: with a drag distance of 4
            // and the cursor at (100, 50) it becomes (96, 46) to (104, 54).
            source->m_rectStartDrag.SetRect(cursor.x, cursor.y, cursor.x, cursor.y);
            source->m_rectStartDrag.InflateRect(GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG));
        }
    }
    // OnBeginDrag captures the mouse on this window, so the one that already has the capture comes
    // first, then the focus window, then the active one.
    HWND captureWindow = ::GetCapture();
    if (!captureWindow)
        captureWindow = ::GetFocus();
    if (!captureWindow)
        captureWindow = ::GetActiveWindow();
    if (startsAtOnce)
    {
        // GetKeyState is negative while a key is down. The right button drops only if it is down
        // and the left one is up; in all other cases, both down included, the left button drops
        // and the right one cancels.
        source->m_dwButtonDrop = GetKeyState(VK_RBUTTON) < 0 && GetKeyState(VK_LBUTTON) >= 0 ? MK_RBUTTON : MK_LBUTTON;
        source->m_dwButtonCancel = source->m_dwButtonDrop == MK_LBUTTON ? MK_RBUTTON : MK_LBUTTON;
        source->m_bDragStarted = TRUE;
    }
    else if (!source->OnBeginDrag(CWnd::FromHandle(captureWindow)))
        return DROPEFFECT_NONE;

    auto* dataObject = static_cast<LPDATAOBJECT>(static_cast<void*>(GetInterface(&IID_IDataObject)));
    auto* dropSource = static_cast<LPDROPSOURCE>(static_cast<void*>(source->GetInterface(&IID_IDropSource)));
    DWORD effect = DROPEFFECT_NONE;
    // Only a completed drop reports an effect. After a cancel or an error, whatever a target last
    // wrote into effect is discarded.
    if (::DoDragDrop(dataObject, dropSource, dwEffects, &effect) != DRAGDROP_S_DROP)
        effect = DROPEFFECT_NONE;
    return effect;
}
