#pragma once

#include <afxwin.h>

#include <oleidl.h>

#include <vector>

typedef DWORD DROPEFFECT;

// The data of a drag (or the clipboard) as an IDataObject of someone else. Default formats
// ask for the content aspect in any medium (GetGlobalData: global memory).
class AFX_API COleDataObject
{
public:
    COleDataObject();
    ~COleDataObject();
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // Holds lpDataObject; with bAutoRelease the holder releases it (Release, the destructor).
    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();
    LPDATAOBJECT GetIDataObject(BOOL bAddRef);

    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // The medium belongs to the caller (ReleaseStgMedium).
    BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    // Global memory the caller frees (a copy when the data object keeps its own); null when
    // the format is not offered as global memory.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

protected:
    LPDATAOBJECT m_lpDataObject;
    BOOL m_bAutoRelease;
};

// What a drag offers: media cached by format. The object is its own IDataObject; each reader
// of a cached stream gets one of its own, at the start.
class AFX_API COleDataSource : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;

    // The cache takes the memory (a movable global block) and frees it.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    // The cache takes the medium (TYMED_HGLOBAL, TYMED_ISTREAM, ...) and releases it.
    void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    void Empty();

    // Runs the drag. With a start rectangle (screen coordinates) the drag begins only once the
    // mouse leaves it (a button change or Esc before then ends with DROPEFFECT_NONE); an empty
    // rectangle stands for the drag distance around the cursor, a null pointer starts at once.
    // Returns the effect the drop target performed.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, class COleDropSource* pDropSource = nullptr);

protected:
    struct CacheEntry
    {
        FORMATETC formatEtc;
        STGMEDIUM stgMedium;
    };
    std::vector<CacheEntry> m_cache;

    const CacheEntry* findEntry(const FORMATETC& wanted) const;

    BEGIN_INTERFACE_PART(DataObject, IDataObject)
        STDMETHOD(GetData)(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) override;
        STDMETHOD(GetDataHere)(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) override;
        STDMETHOD(QueryGetData)(FORMATETC* pFormatEtc) override;
        STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pFormatEtcIn, FORMATETC* pFormatEtcOut) override;
        STDMETHOD(SetData)(FORMATETC* pFormatEtc, STGMEDIUM* pMedium, BOOL fRelease) override;
        STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppEnum) override;
        STDMETHOD(DAdvise)(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override;
        STDMETHOD(DUnadvise)(DWORD) override;
        STDMETHOD(EnumDAdvise)(IEnumSTATDATA**) override;
    END_INTERFACE_PART(DataObject)
    DECLARE_INTERFACE_MAP()
};

// The source side of a drag: whether it goes on and which cursor shows.
class AFX_API COleDropSource : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override;

    // Esc or the other button cancels; releasing the button that started the drag drops.
    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
    // Waits (mouse captured by pWnd) until the mouse leaves m_rectStartDrag; FALSE when a
    // button changes, Esc is pressed or the capture is lost first.
    virtual BOOL OnBeginDrag(CWnd* pWnd);

    CRect m_rectStartDrag;
    BOOL m_bDragStarted;
    DWORD m_dwButtonCancel;
    DWORD m_dwButtonDrop;

protected:
    BEGIN_INTERFACE_PART(DropSource, IDropSource)
        STDMETHOD(QueryContinueDrag)(BOOL fEscapePressed, DWORD grfKeyState) override;
        STDMETHOD(GiveFeedback)(DWORD dwEffect) override;
    END_INTERFACE_PART(DropSource)
    DECLARE_INTERFACE_MAP()
};

// The target side for one window: Register makes the window an OLE drop target, whose
// notifications reach the virtual handlers with the point in the window's client coordinates
// and the data attached as a COleDataObject for the call. Effects are fitted to what the source
// allows (copy falls back to move, move to copy, either to link; else none). Near the edges of
// a window with scroll bars OnDragScroll scrolls it, after a delay and then at an interval.
class AFX_API COleDropTarget : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1: not handled here, OnDrop decides.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);
    // DROPEFFECT_SCROLL (with the effect the keys ask for) while the point is in the scroll inset.
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    // Scrolling: inset in pixels, delay before the first step and interval between steps (ms).
    static int nScrollInset;
    static UINT nScrollDelay;
    static UINT nScrollInterval;

protected:
    HWND m_hWnd;
    LPDATAOBJECT m_lpDataObject;
    UINT m_nTimerID;      // the edges the point was near last time; 0xFFFF: not scrolling
    DWORD m_dwLastTick;   // when scrolling was last considered
    UINT m_nScrollDelay;  // what has to pass before the next step

    void cancelScroll() { m_nTimerID = 0xFFFF; }
    DROPEFFECT enterOrOver(LPDATAOBJECT lpDataObject, DWORD dwKeyState, POINTL pt, bool entering);

    BEGIN_INTERFACE_PART(DropTarget, IDropTarget)
        STDMETHOD(DragEnter)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
        STDMETHOD(DragOver)(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
        STDMETHOD(DragLeave)() override;
        STDMETHOD(Drop)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    END_INTERFACE_PART(DropTarget)
    DECLARE_INTERFACE_MAP()
};

// The effect a drop target proposed, fitted to the effects the source allows.
AFX_API DROPEFFECT AFXAPI AfxFilterDropEffect(DROPEFFECT dropEffect, DROPEFFECT dwEffects);
