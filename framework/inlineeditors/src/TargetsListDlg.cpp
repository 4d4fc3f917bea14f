/*
 * Lets the user edit a divided string as a list of files or folders, one per row, with in-place
 * editing, browsing and reordering. The constructor splits the text into entries, OnInitDialog
 * fills the list box from them, and OnOK joins the rows again into result. The list ends in a
 * blank row that serves for typing a new entry, and normalise restores that state after changes.
 * editedRow is -1 unless a row is being edited; the dialog's buttons close an open edit through
 * endEdit before they touch rows. A nonzero targetType means folders, zero means files.
 */
#include "Zfw/Ctrl/InlineEditors/TargetsListDlg.h"

#include <afxdlgs.h>

#include "EditorSupport.h"
#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zfw/Mfc/SelectFolderDlg.h"
#include "ztk/path.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

namespace {

const char kWhiteSpace[] = " \t\r\n";
const int kRowHeight = 15;
const int kEditedRowHeight = 20;
const int kBrowseWidth = 20;
const UINT kInPlaceEditId = 1000;
const UINT kInPlaceBrowseId = 1001;

ztk::string trimmed(ztk::string text, const char* chars = kWhiteSpace)
{
    text.trim(chars);
    return text;
}

// Cancelling gives an empty string, which the callers take as no choice; the same holds for
// chooseFile.
ztk::string chooseFolder(const ztk::string& start, HWND owner)
{
    Zfw::Mfc::SelectFolderDlg dialog(start, "", owner, true);
    return dialog.doModal() == IDOK ? ztk::string(dialog.getPath()->c_str()) : ztk::string();
}

ztk::string chooseFile(const char* fileName, const char* folder, const ztk::string& filter, CWnd* parent)
{
    CFileDialog dialog(TRUE, nullptr, fileName, OFN_HIDEREADONLY, filter.size() ? filter.c_str() : nullptr, parent);
    // m_ofn only borrows this pointer, so the folder text has to outlive DoModal.
    if (folder)
        dialog.m_ofn.lpstrInitialDir = folder;
    return dialog.DoModal() == IDOK ? ztk::string(static_cast<LPCSTR>(dialog.GetPathName())) : ztk::string();
}

} // namespace

// CustomListBox

BEGIN_MESSAGE_MAP(TargetsListDlg::CustomListBox, CListBox)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_VSCROLL()
    ON_WM_KEYDOWN()
    ON_CONTROL_REFLECT(LBN_SELCHANGE, OnSelChange)
    ON_BN_CLICKED(kInPlaceBrowseId, OnInPlaceBrowse)
END_MESSAGE_MAP()

TargetsListDlg::CustomListBox::CustomListBox() : targetType(0), editedRow(-1) {}

TargetsListDlg::CustomListBox::~CustomListBox() = default;

ztk::string TargetsListDlg::CustomListBox::rowText(int row) const
{
    CString text;
    GetText(row, text);
    return ztk::string(static_cast<LPCSTR>(text));
}

// A list box can't change a row's text in place, so the row is removed and put back at the same
// index.
void TargetsListDlg::CustomListBox::setRowText(int row, const ztk::string& text)
{
    DeleteString(row);
    InsertString(row, text.c_str());
}

// Leaves exactly one blank row, the last one; a row of white space counts as blank. Rows blank, a,
// blank, b become a, b, blank.
void TargetsListDlg::CustomListBox::normalise()
{
    if (GetCount() == 0) {
        AddString("");
        return;
    }
    // The last row is left out, and after a deletion row stays put because the next row has moved
    // into its index.
    for (int row = 0; row < GetCount() - 1;) {
        if (trimmed(rowText(row)).size() == 0)
            DeleteString(row);
        else
            ++row;
    }
    if (trimmed(rowText(GetCount() - 1)).size() != 0)
        AddString("");
}

void TargetsListDlg::CustomListBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    item->itemHeight = static_cast<int>(item->itemID) == editedRow ? kEditedRowHeight : kRowHeight;
}

void TargetsListDlg::CustomListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    // The in-place controls cover the edited row; an item ID of -1 stands for an empty list, which
    // has no text to fetch.
    if (static_cast<int>(item->itemID) == editedRow || item->itemID == static_cast<UINT>(-1))
        return;
    HDC dc = item->hDC;
    COLORREF oldText = ::GetTextColor(dc);
    COLORREF oldBack = ::GetBkColor(dc);
    RECT area = item->rcItem;
    if (item->itemState & ODS_SELECTED) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
        ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    } else {
        HBRUSH background = ::CreateSolidBrush(oldBack);
        ::FillRect(dc, &area, background);
        ::DeleteObject(background);
    }
    ztk::string text = rowText(static_cast<int>(item->itemID));
    area.left += 3;
    ::DrawTextA(dc, text.c_str(), -1, &area, DT_SINGLELINE | DT_VCENTER);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
}

// Must not be called during an edit, since the two controls would be created twice; callers check
// isEditing first.
void TargetsListDlg::CustomListBox::startEdit(int row)
{
    if (row < 0 || row >= GetCount())
        return;
    editedRow = row;
    // The height comes before GetItemRect so that the controls are sized to the taller row. A row
    // from 0 to 200 gives an edit from 0 to 180 and a button from 180 to 201.
    SetItemHeight(row, kEditedRowHeight);
    Invalidate();
    CRect rowRect;
    GetItemRect(row, &rowRect);
    CRect editRect(rowRect.left, rowRect.top, rowRect.right - kBrowseWidth, rowRect.bottom);
    inPlaceEdit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, editRect, this, kInPlaceEditId);
    if (!font.GetSafeHandle()) {
        LOGFONTA description = {};
        HFONT listFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
        if (listFont && ::GetObjectA(listFont, sizeof description, &description))
            font.CreateFontIndirect(&description);
    }
    if (font.GetSafeHandle())
        inPlaceEdit.SetFont(&font);
    inPlaceEdit.SetWindowText(rowText(row).c_str());
    inPlaceEdit.SetSel(0, -1);
    inPlaceBrowse.Create("...", WS_CHILD | WS_VISIBLE,
                         CRect(editRect.right, rowRect.top, editRect.right + kBrowseWidth + 1, rowRect.bottom), this,
                         kInPlaceBrowseId);
    inPlaceEdit.SetFocus();
}

void TargetsListDlg::CustomListBox::endEdit(bool takeText, bool reselect)
{
    if (editedRow < 0)
        return;
    int row = editedRow;
    ztk::string text = trimmed(support::windowText(inPlaceEdit));
    // The text is read while the edit exists, and editedRow is cleared before the controls go, so
    // a nested call during their destruction returns at once.
    editedRow = -1;
    inPlaceEdit.DestroyWindow();
    inPlaceBrowse.DestroyWindow();
    if (row < GetCount()) {
        SetItemHeight(row, kRowHeight);
        if (takeText) {
            if (text.size() == 0)
                DeleteString(row);
            else
                setRowText(row, text);
        }
    }
    // Typing c into the blank row of a, blank gives a, c; this adds the new blank row. An emptied
    // row was deleted above.
    normalise();
    if (reselect) {
        SetCurSel(row < GetCount() ? row : GetCount() - 1);
        SetFocus();
    }
    if (!takeText)
        Invalidate();
}

void TargetsListDlg::CustomListBox::placeInPlaceControls()
{
    CRect rowRect;
    GetItemRect(editedRow, &rowRect);
    CRect editRect;
    inPlaceEdit.GetWindowRect(&editRect);
    ScreenToClient(&editRect);
    inPlaceEdit.SetWindowPos(nullptr, rowRect.left, rowRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CRect browseRect;
    inPlaceBrowse.GetWindowRect(&browseRect);
    ScreenToClient(&browseRect);
    inPlaceBrowse.SetWindowPos(nullptr, browseRect.left, rowRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Invalidate();
}

BOOL TargetsListDlg::CustomListBox::PreTranslateMessage(MSG* pMsg)
{
    // Keys for the in-place edit pass here too, since MFC offers a message to the target's
    // parents. Both keys are consumed even with nothing to end or start, so they don't reach the
    // dialog as Cancel or OK.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) {
        if (pMsg->wParam == VK_ESCAPE)
            endEdit(false, true);
        else if (isEditing())
            endEdit(true, true);
        else if (GetCurSel() >= 0)
            startEdit(GetCurSel());
        return TRUE;
    }
    return CListBox::PreTranslateMessage(pMsg);
}

void TargetsListDlg::CustomListBox::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CListBox::OnLButtonDblClk(nFlags, point);
    BOOL outside = TRUE;
    UINT row = ItemFromPoint(point, outside);
    if (!outside && !isEditing())
        startEdit(static_cast<int>(row));
}

void TargetsListDlg::CustomListBox::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The base class scrolls first, because the controls are placed by the row's new position.
    CListBox::OnVScroll(nSBCode, nPos, pScrollBar);
    if (isEditing())
        placeInPlaceControls();
}

void TargetsListDlg::CustomListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
    // The dialog acts on keys pressed in the list itself; keys typed in the in-place edit go to
    // that window, so Delete there erases text, not the row.
    if (CWnd* dialog = GetParent())
        dialog->SendMessage(LIST_KEY_MESSAGE, nChar);
}

void TargetsListDlg::CustomListBox::OnSelChange()
{
    if (isEditing())
        endEdit(true, false);
}

void TargetsListDlg::CustomListBox::OnInPlaceBrowse()
{
    ztk::path start(support::windowText(inPlaceEdit));
    ztk::string chosen;
    // A folder dialog starts in the folder of an existing file, in an existing folder itself, or
    // with no start for a missing path.
    if (targetType != 0) {
        if (start.file_exists() && !start.is_directory())
            start.remove_file_spec();
        else if (!start.file_exists())
            start = "";
        chosen = chooseFolder(start.c_str(), m_hWnd);
    } else {
        if (!start.file_exists())
            start = "";
        ztk::path folder(start);
        folder.remove_file_spec();
        chosen = chooseFile(start.find_filename(), folder.c_str(), filter, this);
    }
    if (chosen.size())
        inPlaceEdit.SetWindowText(chosen.c_str());
    normalise();
    inPlaceEdit.SetFocus();
}

// TargetsListDlg

BEGIN_MESSAGE_MAP(TargetsListDlg, CDialog)
    ON_BN_CLICKED(IDC_TARGETS_ADD, OnAdd)
    ON_BN_CLICKED(IDC_TARGETS_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_TARGETS_UP, OnUp)
    ON_BN_CLICKED(IDC_TARGETS_DOWN, OnDown)
    ON_MESSAGE(LIST_KEY_MESSAGE, OnListKey)
END_MESSAGE_MAP()

TargetsListDlg::TargetsListDlg(long targetType, const ztk::string& text, const ztk::string& divider, CWnd* parent)
    : CDialog(IDD, parent), divider(divider), targetType(targetType)
{
    // The loop moves on by the divider's length, so an empty divider would keep it at the same
    // place forever.
    if (divider.size() == 0)
        return;
    size_t from = 0;
    while (true) {
        size_t at = text.find(divider, from);
        // With divider ; the text a; b;;c yields a, b and c: spaces around a piece are cut, and
        // the empty piece between the two dividers is dropped.
        ztk::string piece = trimmed(ztk::string(text, from, at == std::string::npos ? std::string::npos : at - from), " ");
        if (piece.size() != 0)
            entries.push_back(piece);
        if (at == std::string::npos)
            break;
        from = at + divider.size();
    }
}

TargetsListDlg::~TargetsListDlg() = default;

BOOL TargetsListDlg::Create(UINT templateId, CWnd* parent)
{
    Zfw::Mfc::ResSwitcher resources;
    return CDialog::Create(templateId, parent);
}

INT_PTR TargetsListDlg::DoModal()
{
    // The switcher lives until the modal loop has ended, so it covers the template loading and the
    // controls' setup.
    Zfw::Mfc::ResSwitcher resources;
    return CDialog::DoModal();
}

void TargetsListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TARGETS_LIST, list);
    DDX_Control(pDX, IDC_TARGETS_ADD, addButton);
    DDX_Control(pDX, IDC_TARGETS_DELETE, deleteButton);
    DDX_Control(pDX, IDC_TARGETS_UP, upButton);
    DDX_Control(pDX, IDC_TARGETS_DOWN, downButton);
}

BOOL TargetsListDlg::OnInitDialog()
{
    // This runs DoDataExchange, which attaches the list and button members; they can't be used
    // before it.
    CDialog::OnInitDialog();
    auto icon = [](UINT id) {
        return static_cast<HICON>(::LoadImageA(support::moduleInstance(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
    };
    addButton.SetIcon(icon(IDI_TARGETS_ADD));
    deleteButton.SetIcon(icon(IDI_TARGETS_DELETE));
    upButton.SetIcon(icon(IDI_TARGETS_UP));
    downButton.SetIcon(icon(IDI_TARGETS_DOWN));
    for (const ztk::string& entry : entries)
        list.AddString(entry.c_str());
    list.AddString("");
    list.SetCurSel(0);
    list.setTargetType(targetType);
    list.setFilter(filter);
    return TRUE;
}

void TargetsListDlg::OnOK()
{
    // An edit still open is taken over before the rows are read. Rows a, b, blank with divider ;
    // give a;b, with no divider for the blank row.
    list.endEdit(true, false);
    result = ztk::string();
    bool first = true;
    for (int row = 0; row < list.GetCount(); ++row) {
        ztk::string text = trimmed(list.rowText(row));
        if (text.size() == 0)
            continue;
        if (!first)
            result += divider;
        result += text;
        first = false;
    }
    CDialog::OnOK();
}

ztk::string TargetsListDlg::browseNewTarget()
{
    if (targetType != 0)
        return chooseFolder("", m_hWnd);
    return chooseFile(nullptr, nullptr, filter, AfxGetMainWnd());
}

void TargetsListDlg::OnAdd()
{
    // An edit still open is dropped. In an unsorted list the new text lands after the blank row,
    // and normalise then removes that blank and appends a new one.
    list.endEdit(false, false);
    ztk::string text = browseNewTarget();
    if (text.size() != 0)
        list.AddString(text.c_str());
    list.normalise();
}

void TargetsListDlg::OnDelete()
{
    list.endEdit(false, false);
    int row = list.GetCurSel();
    if (row < 0 || row == list.GetCount() - 1)
        return;
    list.DeleteString(row);
    list.SetCurSel(row < list.GetCount() ? row : list.GetCount() - 1);
}

void TargetsListDlg::OnUp()
{
    list.endEdit(false, false);
    int row = list.GetCurSel();
    if (row <= 0 || row == list.GetCount() - 1)
        return;
    ztk::string text = list.rowText(row);
    list.DeleteString(row);
    // From a, b, blank with row 1 selected: deleting leaves a, blank, and inserting at 0 gives b,
    // a, blank.
    list.InsertString(row - 1, text.c_str());
    list.SetCurSel(row - 1);
}

void TargetsListDlg::OnDown()
{
    list.endEdit(false, false);
    int row = list.GetCurSel();
    if (row < 0 || row == list.GetCount() - 1)
        return;
    ztk::string text = list.rowText(row);
    list.DeleteString(row);
    list.InsertString(row + 1, text.c_str());
    // Moving the last text down puts it past the blank row: a, b, blank becomes a, blank, b, and
    // this brings back a, b, blank.
    list.normalise();
    list.SetCurSel(row + 1);
}

LRESULT TargetsListDlg::OnListKey(WPARAM wParam, LPARAM)
{
    if (wParam == VK_DELETE)
        OnDelete();
    return 0;
}

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
