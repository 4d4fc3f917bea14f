/*
 * Wraps GDI handles in objects that hold one handle each and delete it when they are destroyed.
 * The creation methods make a handle with the Windows call and hand it to Attach, whose answer is
 * their result. FromHandle instead looks up a wrapper in a table of the current thread.
 */
#include "ThreadState.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject* AFXAPI AfxTempGdiObject(HGDIOBJ hObject, CGdiObject* (*make)())
{
    if (!hObject)
        return nullptr;
    // The key includes the maker, so one handle asked for as two classes gets a separate wrapper
    // for each.
    auto& slot = mfc_internal::threadState().tempGdiObjects[{hObject, reinterpret_cast<void*>(make)}];
    if (!slot)
    {
        slot.reset(make());
        slot->m_hObject = hObject;
    }
    return slot.get();
}

CGdiObject::~CGdiObject()
{
    // System colour brushes belong to the system.
    if (m_hObject && GetObjectType(m_hObject) == OBJ_BRUSH)
        for (int index = 0; index <= COLOR_MENUBAR; ++index)
            if (GetSysColorBrush(index) == m_hObject)
                return;
    DeleteObject();
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) { return AfxTempGdiObjectOf<CGdiObject>(hObject); }

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // A failed creation call passes null and so ends as FALSE.
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach empties the member first, so the object holds no handle even if the deletion fails.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->GetSafeHandle())));
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC)
{
    HDC screen = nullptr;
    HDC hdc = pDC ? pDC->m_hAttribDC : (screen = ::GetDC(nullptr));
    LOGFONTA font = *lpLogFont;
    // Tenths of a point to device units, then to logical units of the context.
    POINT height = {0, MulDiv(font.lfHeight, GetDeviceCaps(hdc, LOGPIXELSY), 720)};
    POINT origin = {0, 0};
    ::DPtoLP(hdc, &height, 1);
    ::DPtoLP(hdc, &origin, 1);
    // Subtracting the converted origin removes any offset of the context. A negative height asks
    // for character height, not cell height. For 10 points, 100 at 96 dpi gives 100 * 96 / 720,
    // rounded to 13, and so -13 in MM_TEXT.
    font.lfHeight = -abs(height.y - origin.y);
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return CreateFontIndirect(&font);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    LOGFONTA font{};
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfHeight = nPointSize;
    // Longer names are cut to LF_FACESIZE - 1 characters plus the terminator.
    lstrcpynA(font.lfFaceName, lpszFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&font, pDC);
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    HINSTANCE module = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    return Attach(::LoadBitmapA(module, lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

CSize CBitmap::GetBitmapDimension() const
{
    // This is the size set with SetBitmapDimensionEx, not the pixel size; it stays 0 by 0 until
    // set.
    SIZE size{};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &size);
    return CSize(size.cx, size.cy);
}
