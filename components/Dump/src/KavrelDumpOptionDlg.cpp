/*
 * Fills two check-box lists from a Dump View and hands back the checked texts; nothing is applied
 * here. CDialog::OnInitDialog binds the list controls, after which the dispatchers are enumerated
 * afresh and the view's present choice is ticked. Ticking a filter row comes back as a
 * notification that recolours it. OK copies the checked texts into members, because the caller
 * reads them once the windows are gone. Without a view the dispatcher list stays empty and no
 * filter row is ticked.
 */
#include "KavrelDumpOptionDlg.h"

#include "DumpView.h"

namespace Dump {

namespace {

constexpr int kMargin = 4;
constexpr int kCheckBoxWidth = 18;
constexpr COLORREF kUncheckedColour = 0x00000000;

int clientWidth(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    return client.Width();
}

// True only when a check box flips. The state-image bits hold 0x1000 for unchecked and 0x2000 for
// checked; a new row going from 0 to 0x1000 does not count, nor does a change of selection, which
// leaves these bits alone.
bool checkStateChanged(const NMLISTVIEW& change)
{
    return (change.uChanged & LVIF_STATE) &&
           ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0 &&
           (change.uNewState & LVIS_STATEIMAGEMASK) != 0 && (change.uOldState & LVIS_STATEIMAGEMASK) != 0;
}

} // namespace

// The texts are also keys: DumpView::applyOptions looks for the words Send, Receive and User in
// them, and fillFilters ticks rows by how they start. OnFilterChanged uses the row number as the
// index here, so rows and table must keep the same order. A COLORREF is 0x00BBGGRR, so 0x00FF0000
// is blue.
const KavrelDumpOptionDlg::FilterRow KavrelDumpOptionDlg::kFilterRows[3] = {
    {"Send (>)", 0x00008000},
    {"Receive (<)", 0x00FF0000},
    {"User (:)", 0x0008658B},
};

BEGIN_MESSAGE_MAP(KavrelDumpOptionDlg, CDialog)
    ON_WM_SIZE()
    ON_NOTIFY(LVN_ITEMCHANGED, kFilterListId, OnFilterChanged)
END_MESSAGE_MAP()

KavrelDumpOptionDlg::KavrelDumpOptionDlg() : CDialog(kTemplateId, nullptr) {}

void KavrelDumpOptionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kDispatcherListId, m_dispatcherList);
    DDX_Control(pDX, kFilterListId, m_filterList);
}

BOOL KavrelDumpOptionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    fillDispatchers();
    fillFilters();
    return TRUE;
}

void KavrelDumpOptionDlg::fillDispatchers()
{
    DispatcherList dispatchers;
    if (m_view)
        m_view->enumerateDispatchers(dispatchers);
    m_dispatcherList.SetExtendedStyle(m_dispatcherList.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    m_dispatcherList.InsertColumn(0, "Dump Dispatchers:", clientWidth(m_dispatcherList) - kCheckBoxWidth);
    for (const DispatcherDataPtr& dispatcher : dispatchers)
        m_dispatcherList.InsertItem(m_dispatcherList.GetItemCount(), dispatcher->displayName.c_str());
    if (m_view)
        for (const DispatcherDataPtr& chosen : m_view->chosenDispatchers())
            checkRowStartingWith(m_dispatcherList, chosen->displayName.c_str());
}

void KavrelDumpOptionDlg::fillFilters()
{
    m_filterList.SetExtendedStyle(m_filterList.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    m_filterList.InsertColumn(0, "Dump Filters:", clientWidth(m_filterList));
    for (const FilterRow& row : kFilterRows) {
        const int index = m_filterList.InsertItem(m_filterList.GetItemCount(), row.text);
        // Without this style the colour set next would be stored but not painted.
        m_filterList.SetItemStyleTextColor(index);
        m_filterList.SetItemTextColor(index, 0, row.colour);
    }
    if (!m_view)
        return;
    for (const long direction : m_view->shownDirections()) {
        if (direction == DirectionSend)
            checkRowStartingWith(m_filterList, "Send");
        else if (direction == DirectionReceive)
            checkRowStartingWith(m_filterList, "Receive");
        else if (direction == DirectionUser)
            checkRowStartingWith(m_filterList, "User");
    }
}

void KavrelDumpOptionDlg::checkRowStartingWith(CListCtrlStyled& list, const char* text)
{
    // Matches by the start of the row's text. A text that no row has, such as that of a dispatcher
    // no longer connected, checks nothing.
    LVFINDINFOA find{};
    find.flags = LVFI_STRING | LVFI_PARTIAL;
    find.psz = text;
    const int row = list.FindItem(&find);
    if (row >= 0)
        list.SetCheck(row, TRUE);
}

std::vector<ztk::string> KavrelDumpOptionDlg::checkedTexts(const CListCtrlStyled& list)
{
    std::vector<ztk::string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetCheck(row))
            texts.emplace_back(static_cast<const char*>(list.GetItemText(row, 0)));
    return texts;
}

void KavrelDumpOptionDlg::OnOK()
{
    m_chosenDispatchers = checkedTexts(m_dispatcherList);
    m_chosenFilters = checkedTexts(m_filterList);
    CDialog::OnOK();
}

void KavrelDumpOptionDlg::OnFilterChanged(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    const auto& change = *reinterpret_cast<NMLISTVIEW*>(pNotify);
    if (!checkStateChanged(change) || change.iItem < 0 || change.iItem >= 3)
        return;
    const bool checked = m_filterList.GetCheck(change.iItem) != FALSE;
    m_filterList.SetItemTextColor(change.iItem, 0, checked ? kFilterRows[change.iItem].colour : kUncheckedColour);
}

void KavrelDumpOptionDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    layout(cx, cy);
}

void KavrelDumpOptionDlg::layout(int width, int height)
{
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    // WM_SIZE can arrive before the controls are created or bound; there is nothing to place then.
    if (!ok || !cancel || !::IsWindow(m_dispatcherList.m_hWnd) || !::IsWindow(m_filterList.m_hWnd) || width <= 0 ||
        height <= 0)
        return;
    CRect okRect, cancelRect;
    ok->GetWindowRect(&okRect);
    cancel->GetWindowRect(&cancelRect);
    const int buttonTop = height - kMargin - cancelRect.Height();
    const int cancelLeft = width - kMargin - cancelRect.Width();
    cancel->MoveWindow(cancelLeft, buttonTop, cancelRect.Width(), cancelRect.Height());
    ok->MoveWindow(cancelLeft - kMargin - okRect.Width(), buttonTop, okRect.Width(), okRect.Height());
    // The 12 is three margins: left, between the lists and right. A width of 312 gives two lists
    // of 150, at 4 and at 158.
    const int listWidth = (width - 12) / 2;
    const int listHeight = buttonTop - kMargin - kMargin;
    m_dispatcherList.MoveWindow(kMargin, kMargin, listWidth, listHeight);
    m_filterList.MoveWindow(width - kMargin - listWidth, kMargin, listWidth, listHeight);
}

} // namespace Dump
