/*
 * Puts typed methods over the window messages of the list view, tree view, tooltip, extended combo
 * box and rich edit controls. A typical list or tree method fills a zeroed structure, sets the
 * mask bits for the fields that count and sends one message. Item texts of both come through a
 * shared helper that retries with larger buffers. The tooltip methods share one routine that
 * builds a tool's identity, so a tool must later be named by the same window and id it was added
 * with.
 */
#include "ThreadState.h"
#include <afxcmn.h>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

void AFXAPI AfxInitCommonControls() { mfc_internal::initCommonControls(); }

namespace {

// Reads a text through a message that fills a buffer, growing it until the text fits.
template <class Fill>
CString readGrowing(Fill fill)
{
    // The sizes run 256, 1024, 4096 and on by fours to 1048576, which is 1 << 20. A text that does
    // not fit even the last one comes back empty, not cut off.
    for (int size = 256; size <= (1 << 20); size *= 4)
    {
        CString text;
        LPSTR buffer = text.GetBuffer(size);
        int length = fill(buffer, size);
        // The length handed over stays inside the buffer whatever the message answered: a negative
        // answer counts as empty, and size or more becomes size - 1, which leaves room for the
        // terminator.
        text.ReleaseBuffer(length < 0 ? 0 : (length < size ? length : size - 1));
        // A cut text fills size - 1 characters and looks just like one that fits exactly, so that
        // length causes another round. With size 256, 254 characters are returned at once and 255
        // are read again with 1024.
        if (length < size - 1)
            return text;
    }
    return CString();
}

} // namespace

// List view ----------------------------------------------------------------------------------

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = nFormat;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    // For the width and the subitem, -1 stands for "not given": the mask bit stays clear and the
    // control ignores the field.
    if (nWidth != -1)
    {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1)
    {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return static_cast<int>(AFX_SEND(LVM_INSERTCOLUMNA, nCol, &column));
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage)
{
    LVITEMA item{};
    // A negative nImage leaves LVIF_IMAGE out, so the control ignores the iImage value set below.
    item.mask = LVIF_TEXT | (nImage >= 0 ? LVIF_IMAGE : 0);
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    // LVM_SETITEMTEXT takes the row in wParam and needs only the subitem and the text from the
    // structure, so iItem and mask stay zero.
    LVITEMA item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(AFX_SEND(LVM_SETITEMTEXTA, nItem, &item));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // The message answers with the number of characters copied, which is what readGrowing needs to
    // tell a whole text from a cut one.
    return readGrowing([&](LPSTR buffer, int size) {
        LVITEMA item{};
        item.iSubItem = nSubItem;
        item.pszText = buffer;
        item.cchTextMax = size;
        return static_cast<int>(AFX_SEND(LVM_GETITEMTEXTA, nItem, &item));
    });
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // A failed lookup also gives 0, so the caller cannot tell a missing item from one whose stored
    // data is 0.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    // Only the state bits in nMask change. With nState 0 and nMask LVIS_SELECTED, the row loses
    // its selection and keeps its focus.
    LVITEMA item{};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(AFX_SEND(LVM_SETITEMSTATE, nItem, &item));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    // The message fills info.flags besides answering with the row, or -1 when the point is on no
    // item, so the flags can be copied out only after it.
    int item = static_cast<int>(AFX_SEND(LVM_HITTEST, 0, &info));
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    HIMAGELIST previous = reinterpret_cast<HIMAGELIST>(AFX_SEND(LVM_SETIMAGELIST, nImageListType, pImageList->GetSafeHandle()));
    (void)previous;
    return nullptr;  // the previous list is the caller's to keep
}

// Tree view ----------------------------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTA insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTA insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    // Unlike the list view's InsertItem, both image bits are set without a test, so negative
    // indexes reach the control too.
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    return InsertItem(&insert);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    return readGrowing([&](LPSTR buffer, int size) {
        TVITEMA item{};
        item.mask = TVIF_TEXT;
        item.hItem = hItem;
        item.pszText = buffer;
        item.cchTextMax = size;
        // TVM_GETITEM answers only success or failure, so the length is measured from the buffer
        // afterwards. Clearing the first character keeps that measurement valid if nothing is
        // written.
        buffer[0] = '\0';
        if (!AFX_SEND(TVM_GETITEMA, 0, &item))
            return 0;
        return lstrlenA(buffer);
    });
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCSTR lpszItem)
{
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return static_cast<BOOL>(AFX_SEND(TVM_SETITEMA, 0, &item));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    return AFX_SEND(TVM_GETITEMA, 0, &item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return static_cast<BOOL>(AFX_SEND(TVM_SETITEMA, 0, &item));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    // The result is null when the point is on no item; the flags still tell where it fell.
    auto item = reinterpret_cast<HTREEITEM>(AFX_SEND(TVM_HITTEST, 0, &info));
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    AFX_SEND(TVM_SETIMAGELIST, nImageListType, pImageList->GetSafeHandle());
    // The result is null whether or not a list was set before, so it cannot be used to restore the
    // earlier one.
    return nullptr;
}

// Tooltips -------------------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // The tooltip window class must be registered before CreateEx can make a window of it.
    AfxInitCommonControls();
    BOOL made = CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr);
    if (made)
        SetOwner(pParentWnd);
    return made;
}

void CToolTipCtrl::fillToolInfo(TTTOOLINFOA& info, CWnd* pWnd, UINT_PTR nIDTool) const
{
    // The control knows a tool by hwnd and uId together, and both are set here. The reset also
    // clears flags, rectangle and text, so callers must add theirs after this call.
    info = TTTOOLINFOA{};
    info.cbSize = sizeof(TTTOOLINFOA);
    info.hwnd = pWnd->GetSafeHwnd();
    if (nIDTool == 0)
    {
        // The window itself is the tool.
        info.hwnd = ::GetParent(info.hwnd) ? ::GetParent(info.hwnd) : info.hwnd;
        // TTF_IDISHWND says that the id is a window handle. For a button in a dialog, hwnd is the
        // dialog and uId the button; a window without a parent fills both places.
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(pWnd->GetSafeHwnd());
    }
    else
        info.uId = nIDTool;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TTTOOLINFOA info;
    fillToolInfo(info, pWnd, nIDTool);
    // TTF_SUBCLASS lets the control watch the window's mouse messages itself, so nobody has to
    // relay them. It is OR-ed in to keep a TTF_IDISHWND set by fillToolInfo.
    info.uFlags |= TTF_SUBCLASS;
    // A tool with an id but no rectangle covers the client area as it is at this moment and does
    // not follow later resizing. When the window itself is the tool, no rectangle is needed.
    if (lpRectTool)
        info.rect = *lpRectTool;
    else if (nIDTool != 0)
        ::GetClientRect(pWnd->GetSafeHwnd(), &info.rect);
    info.lpszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(AFX_SEND(TTM_ADDTOOLA, 0, &info));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    CString text;
    text.LoadString(nIDText);
    return AddTool(pWnd, text, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOA info;
    fillToolInfo(info, pWnd, nIDTool);
    AFX_SEND(TTM_DELTOOLA, 0, &info);
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOA info;
    fillToolInfo(info, pWnd, nIDTool);
    info.lpszText = const_cast<LPSTR>(lpszText);
    AFX_SEND(TTM_UPDATETIPTEXTA, 0, &info);
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    TTTOOLINFOA info;
    fillToolInfo(info, pWnd, nIDTool);
    // The control writes at most 80 characters here (the size of its text slot).
    char buffer[1024] = {};
    info.lpszText = buffer;
    AFX_SEND(TTM_GETTEXTA, sizeof buffer, &info);
    str = buffer;
}

BOOL CToolTipCtrl::GetToolInfo(TTTOOLINFOA* pToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const
{
    // The caller's structure is wiped first, including any text buffer set in it, and only the
    // tool's identity goes to the control.
    fillToolInfo(*pToolInfo, pWnd, nIDTool);
    return static_cast<BOOL>(AFX_SEND(TTM_GETTOOLINFOA, 0, pToolInfo));
}

// Extended combo box, rich edit ----------------------------------------------------------------

CImageList* CComboBoxEx::SetImageList(CImageList* pImageList)
{
    AFX_SEND(CBEM_SETIMAGELIST, 0, pImageList->GetSafeHandle());
    return nullptr;
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The rich edit library registers its window class when loaded; without it, the Create below
    // would find no such class.
    if (!AfxInitRichEdit2())
        return FALSE;
    return CWnd::Create(RICHEDIT_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

CString CRichEditCtrl::GetSelText() const
{
    long start = 0, end = 0;
    GetSel(start, end);
    CString text;
    if (end <= start)
        return text;
    // Two bytes are allowed for each selected character, as double-byte code pages may need, plus
    // the terminator: 10 characters ask for 21.
    LPSTR buffer = text.GetBuffer(static_cast<int>(end - start) * 2 + 1);
    long copied = static_cast<long>(AFX_SEND(EM_GETSELTEXT, 0, buffer));
    text.ReleaseBuffer(static_cast<int>(copied));
    return text;
}
