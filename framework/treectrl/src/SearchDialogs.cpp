/*
 * Runs two modeless search boxes over a tree control: a find dialog that steps from match to
 * match, and a type-ahead box that searches again from the first top entry at each edit. Both sit
 * in the control's bottom-right corner, search through the control's find and show a hit through
 * showMatch. The find dialog keeps its position between searches. It loads its options and past
 * texts from the profile when it opens and writes them back on cancel, while its combo box still
 * exists. Both tell the control when they close.
 */
#include "zfw/ctrl/SearchDialogs.h"

#include <CodePageText.h>

#include <algorithm>
#include <cstdio>

#include "Zfw/Mfc/ResSwitcher.h"
#include "Resource.h"
#include "zfw/ctrl/TreeCtrlImp.h"

namespace Zfw::Ctrl {

namespace {

const char* const Section = "FastSearch";

// Puts the dialog's bottom-right corner on the bottom-right corner of the control's client area.
void placeAtControlCorner(CWnd& dialog, CWnd& control)
{
    // A client rectangle starts at 0,0, so its right and bottom are the corner in client
    // coordinates; it must be converted to the screen coordinates that GetWindowRect uses. With
    // the corner at 800,600 a dialog of 300 x 120 goes to 500,480.
    RECT client{};
    ::GetClientRect(control.GetSafeHwnd(), &client);
    POINT corner{client.right, client.bottom};
    ::ClientToScreen(control.GetSafeHwnd(), &corner);
    RECT own{};
    ::GetWindowRect(dialog.GetSafeHwnd(), &own);
    ::SetWindowPos(dialog.GetSafeHwnd(), nullptr, corner.x - (own.right - own.left), corner.y - (own.bottom - own.top),
                   0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string subTextKey(int index)
{
    // The longest key is seven letters, an int of 11 characters and the terminator, 19 bytes, so
    // nothing is cut off.
    char key[24];
    std::snprintf(key, sizeof key, "SubText%d", index);
    return key;
}

string windowText(HWND window)
{
    // The reported length can be larger than the real text, so the result is cut to the number of
    // characters actually copied.
    int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    int got = ::GetWindowTextW(window, text.data(), length + 1);
    return string(text.data(), static_cast<unsigned long>(std::max(got, 0)));
}

std::wstring wide(const string& text) { return std::wstring(text.data(), text.size()); }

// Shows a match as Find Next does: the selection, the row opened into view, the focus cell.
void showMatch(TreeCtrlImp& control, const SearchPosition& match)
{
    control.clearSelection(false);
    control.ensureVisible(match.object);
    // Without columns there is no cell to select, so the entry itself is selected.
    if (control.getColumnCount() == 0)
        control.selectEntry(match.object, false, false);
    else
        control.selectCell(match.object, static_cast<unsigned long>(match.column), false, false);
    control.setFocusCell(match.object, control.getColumnId(match.column), true);
}

} // namespace

// ---- the find dialog

BEGIN_MESSAGE_MAP(FastSearchDlg, CDialog)
    ON_BN_CLICKED(IDC_FAST_SEARCH_FIND_NEXT, onFindNext)
    ON_BN_CLICKED(IDC_FAST_SEARCH_MATCH_CASE, onOptionClicked)
    ON_BN_CLICKED(IDC_FAST_SEARCH_ALL_COLUMNS, onOptionClicked)
    ON_BN_CLICKED(IDC_FAST_SEARCH_LOOK_CLOSED, onOptionClicked)
    ON_BN_CLICKED(IDC_FAST_SEARCH_UP, onOptionClicked)
    ON_BN_CLICKED(IDC_FAST_SEARCH_DOWN, onOptionClicked)
    ON_CBN_EDITCHANGE(IDC_FAST_SEARCH_TEXT, onTextChanged)
END_MESSAGE_MAP()

bool FastSearchDlg::create(TreeCtrlImp* control, const ztk::auto_ptr<ztk::iprofile>& profile)
{
    // The members are set before Create, because OnInitDialog runs inside that call and already
    // uses the control and the profile.
    m_control = control;
    m_profile = profile;
    m_textChanged = false;
    m_firstSearch = true;
    m_searchObject = Object();
    m_searchColumn = -1;
    m_atEnd = false;
    Zfw::Mfc::ResSwitcher resources;
    return Create(IDD_FAST_SEARCH, control) != FALSE;
}

void FastSearchDlg::loadProfile()
{
    // These defaults stand when there is no profile: a downward search, no options and an empty
    // history.
    m_upOrder = m_matchCase = m_allColumns = m_lookClosed = false;
    m_stored.clear();
    if (!m_profile)
        return;
    m_allColumns = m_profile->read_bool(Section, "AllColumns", false);
    m_matchCase = m_profile->read_bool(Section, "MatchCase", false);
    m_lookClosed = m_profile->read_bool(Section, "LookClosed", false);
    m_upOrder = m_profile->read_bool(Section, "Up", false);
    // A stored count outside 0 to HistorySize is pulled into that range before it drives the loop;
    // -3 reads no texts.
    long count = std::clamp(m_profile->read_int(Section, "NumberOfSubTextes", 0), 0L, static_cast<long>(HistorySize));
    for (int index = 0; index < count; ++index) {
        std::string key = subTextKey(index);
        unsigned long size = m_profile->get_binary_size(Section, key);
        // The size is in bytes and a wchar_t takes two, so 10 bytes give 5 characters. A size of 0
        // or 1 skips the read and adds an empty text.
        std::wstring units(size / 2, L'\0');
        if (size >= 2)
            m_profile->read_binary(Section, key, units.data(), static_cast<unsigned long>(units.size() * 2));
        m_stored.push_back(string(units));
    }
}

void FastSearchDlg::storeProfile()
{
    if (!m_profile)
        return;
    m_profile->write_bool(Section, "AllColumns", m_allColumns);
    m_profile->write_bool(Section, "MatchCase", m_matchCase);
    m_profile->write_bool(Section, "LookClosed", m_lookClosed);
    m_profile->write_bool(Section, "Up", m_upOrder);
    // The texts come from the combo box, not from m_stored, so this must run while the window
    // exists.
    std::vector<string> texts = history();
    // Loading stops at this count, so keys left over from a longer list are not read again.
    m_profile->write_int(Section, "NumberOfSubTextes", static_cast<long>(texts.size()));
    for (size_t index = 0; index < texts.size(); ++index)
        m_profile->write_binary(Section, subTextKey(static_cast<int>(index)), texts[index].data(),
                                texts[index].size() * 2);
}

std::vector<string> FastSearchDlg::history() const
{
    std::vector<string> texts;
    HWND combo = ::GetDlgItem(m_hWnd, IDC_FAST_SEARCH_TEXT);
    // A missing combo box counts as empty, and an error result of -1 also keeps the loop from
    // running.
    LRESULT count = combo ? ::SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT index = 0; index < count; ++index) {
        LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
        // CB_GETLBTEXT writes a terminator too, hence one character more than the length. An error
        // length of -1 becomes an empty text.
        std::wstring text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        texts.push_back(string(text.data(), static_cast<unsigned long>(std::max<LRESULT>(length, 0))));
    }
    return texts;
}

BOOL FastSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    placeAtControlCorner(*this, *m_control);
    loadProfile();
    ::CheckDlgButton(m_hWnd, IDC_FAST_SEARCH_MATCH_CASE, m_matchCase ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_FAST_SEARCH_ALL_COLUMNS, m_allColumns ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_FAST_SEARCH_LOOK_CLOSED, m_lookClosed ? BST_CHECKED : BST_UNCHECKED);
    ::CheckRadioButton(m_hWnd, IDC_FAST_SEARCH_UP, IDC_FAST_SEARCH_DOWN,
                       m_upOrder ? IDC_FAST_SEARCH_UP : IDC_FAST_SEARCH_DOWN);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_FAST_SEARCH_ALL_COLUMNS), m_control->getColumnCount() >= 2);
    HWND combo = ::GetDlgItem(m_hWnd, IDC_FAST_SEARCH_TEXT);
    for (const string& text : m_stored) {
        std::wstring item = wide(text);
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    // Index 0 holds the latest search, since updateHistory inserts there, so the dialog opens
    // ready to repeat it.
    if (!m_stored.empty())
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    return TRUE;
}

void FastSearchDlg::onOptionClicked()
{
    // All option buttons share this handler, which rereads every state instead of working out
    // which button was clicked. The next search then uses the new values.
    m_matchCase = ::IsDlgButtonChecked(m_hWnd, IDC_FAST_SEARCH_MATCH_CASE) == BST_CHECKED;
    m_allColumns = ::IsDlgButtonChecked(m_hWnd, IDC_FAST_SEARCH_ALL_COLUMNS) == BST_CHECKED;
    m_lookClosed = ::IsDlgButtonChecked(m_hWnd, IDC_FAST_SEARCH_LOOK_CLOSED) == BST_CHECKED;
    m_upOrder = ::IsDlgButtonChecked(m_hWnd, IDC_FAST_SEARCH_UP) == BST_CHECKED;
}

void FastSearchDlg::updateHistory()
{
    // An unedited text is already filed, so repeated searches for it leave the list alone.
    if (!m_textChanged)
        return;
    m_textChanged = false;
    HWND combo = ::GetDlgItem(m_hWnd, IDC_FAST_SEARCH_TEXT);
    std::wstring text = wide(windowText(combo));
    LRESULT found = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(text.c_str()));
    // The combo box's exact search ignores case: only an equal text moves.
    if (found != CB_ERR && wide(history()[static_cast<size_t>(found)]) != text)
        found = CB_ERR;
    // Makes room before the insertion at the front: the old entry of the same text goes or,
    // failing that, the last entry of a full list. The list therefore stays within HistorySize.
    if (found != CB_ERR)
        ::SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(found), 0);
    else if (::SendMessageW(combo, CB_GETCOUNT, 0, 0) >= HistorySize)
        ::SendMessageW(combo, CB_DELETESTRING, HistorySize - 1, 0);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SetWindowTextW(combo, text.c_str());
}

void FastSearchDlg::findNext()
{
    updateHistory();
    // Until a search has succeeded, each one starts at the focus cell or, without one, at column 0
    // of the first top entry. Later searches go on from the stored position.
    if (m_firstSearch) {
        m_atEnd = false;
        int column = -1;
        m_control->getFocusCell(m_searchObject, column);
        // The focus cell gives a column id while the search works with column indexes; a negative
        // index becomes 0.
        m_searchColumn = m_searchObject ? std::max(m_control->getColumnIndex(column), 0) : 0;
        if (!m_searchObject && !m_control->model().topEntries().empty())
            m_searchObject = m_control->model().topEntries().front()->getObject();
        // An empty tree ends the search silently, and m_firstSearch stays set for the next try.
        if (!m_searchObject)
            return;
    }
    SearchPosition start{m_searchObject, nullptr, m_searchColumn}, match;
    bool continues = false;
    string text = windowText(::GetDlgItem(m_hWnd, IDC_FAST_SEARCH_TEXT));
    // After the last match nothing remains: its position did not move on.
    if ((!m_firstSearch && m_atEnd) || !m_control->find(text, start, match, m_allColumns, m_matchCase, m_lookClosed, m_upOrder, continues)) {
        ::MessageBoxA(m_hWnd, "No more subtext in that direction", "FastSearch", MB_OK);
        return;
    }
    // find has moved start on to where the next search begins. It is stored after a match alone,
    // so a failed search does not shift the position.
    m_searchObject = start.object;
    m_searchColumn = start.column;
    m_atEnd = !continues;
    showMatch(*m_control, match);
    m_control->SetFocus();
    // Cleared after a hit, so a first search that fails will look up the focus cell again.
    m_firstSearch = false;
}

// The Enter key searches. The base OnOK is left out because it would end the dialog.
void FastSearchDlg::OnOK() { findNext(); }

// The base OnCancel calls EndDialog, which would merely hide a modeless dialog, so the window is
// destroyed here. storeProfile must come first, as it reads the combo box.
void FastSearchDlg::OnCancel()
{
    m_control->onFindDialogClosed();
    storeProfile();
    DestroyWindow();
}

// ---- the type-ahead box

BEGIN_MESSAGE_MAP(QuickSearchDlg, CDialog)
    ON_EN_SETFOCUS(IDC_QUICK_SEARCH_TEXT, onEditFocus)
    ON_EN_CHANGE(IDC_QUICK_SEARCH_TEXT, onEditChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

bool QuickSearchDlg::create(TreeCtrlImp* control, wchar_t first)
{
    // Both values must be in place before Create, since OnInitDialog reads them during the call.
    m_control = control;
    m_first = first;
    Zfw::Mfc::ResSwitcher resources;
    return Create(IDD_QUICK_SEARCH, control) != FALSE;
}

BOOL QuickSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    placeAtControlCorner(*this, *m_control);
    // Setting the text of a single-line edit field raises EN_CHANGE, so the first character is
    // searched for at once.
    const std::string ansi = comsupp::toAnsi(std::wstring_view(&m_first, 1), comsupp::BestFit::refused);
    ::SetDlgItemTextA(m_hWnd, IDC_QUICK_SEARCH_TEXT, ansi.c_str());
    return TRUE;
}

void QuickSearchDlg::onEditFocus()
{
    // A dialog selects the whole text when focus enters an edit field, and the next key would then
    // replace the first character. A start of -1 removes that selection.
    HWND edit = ::GetDlgItem(m_hWnd, IDC_QUICK_SEARCH_TEXT);
    ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void QuickSearchDlg::onEditChange()
{
    string text = windowText(::GetDlgItem(m_hWnd, IDC_QUICK_SEARCH_TEXT));
    if (text.empty() || m_control->model().topEntries().empty())
        return;
    // Starting from the top at every edit lets a longer text stay on the same row if it still
    // matches, instead of moving on from the previous hit.
    SearchPosition start{m_control->model().topEntries().front()->getObject(), nullptr, 0}, match;
    bool continues = false;
    // The flags ask for all columns, ignoring case, without looking into closed entries, going
    // forwards.
    if (m_control->find(text, start, match, true, false, false, false, continues))
        showMatch(*m_control, match);
}

void QuickSearchDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_control->onQuickSearchClosed();
}

} // namespace Zfw::Ctrl
