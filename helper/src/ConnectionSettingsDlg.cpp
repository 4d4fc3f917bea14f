// The connection settings dialog's window: its combo boxes over the records, the property list
// with its in-place value editor, the notices and the OK command.
#include "ConnectionSettingsDlg.h"
#include "HelperErrors.h"
#include "ObjectModelCalls.h"

#include <comdef.h>

#include <stdexcept>

namespace CKavrel {
namespace {

// Runs the dialog over the records: three combo boxes narrow the choice from project to chip to
// connection, and a list shows the chosen connection's properties. Each control item carries a
// plain pointer to its record, so m_projects must keep the records alive and unchanged in number
// while the window is open. A change in one box refills those below it and then calls updateState,
// which sets the button, the placeholders and the layout. Values are edited in the list's own
// label editor, moved over the value column, and go straight into the property record. OK passes
// the chosen records to apply and closes the dialog unless the user refused.
constexpr wchar_t kChangeActiveText[] =
    L"Settings about to be changed refer to an active (connected) connection.\n"
    L"The change may affect other applications currently using this connection.\n"
    L"In order to apply the change, connection needs to be temporarily closed.\nPress OK to continue.";

// Item data of a combo box item: its record, or null for none and for the placeholders.
template <class Record>
Record* comboRecord(HWND combo)
{
    // Both "no selection" and an item without a record end as null, so callers need a single test.
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return nullptr;
    const LRESULT data = ::SendMessageW(combo, CB_GETITEMDATA, index, 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<Record*>(data);
}

void addComboItem(HWND combo, const std::wstring& text, const void* record)
{
    // The returned index is used instead of the item count, since a sorted box may insert the text
    // anywhere. Negative results are errors, and then no pointer is stored.
    const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0)
        ::SendMessageW(combo, CB_SETITEMDATA, index, reinterpret_cast<LPARAM>(record));
}

// Searches by pointer, because two records may have the same text. Setting the selection this way
// sends no change notification, so callers must refresh the dependent controls themselves. If the
// record is not found, the selection stays as it was.
void selectComboRecord(HWND combo, const void* record)
{
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index)
        if (::SendMessageW(combo, CB_GETITEMDATA, index, 0) == reinterpret_cast<LRESULT>(record)) {
            ::SendMessageW(combo, CB_SETCURSEL, index, 0);
            return;
        }
}

// The number of items that carry a record.
int comboRecords(HWND combo)
{
    int records = 0;
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        const LRESULT data = ::SendMessageW(combo, CB_GETITEMDATA, index, 0);
        // Placeholders carry a null record and are not counted, so a box that shows just "(no
        // components)" yields 0.
        if (data != CB_ERR && data != 0)
            ++records;
    }
    return records;
}

// Serves as the key for recognising the same PC connector under different chips and projects. A
// null connection or a failed read gives an empty name instead of an exception.
std::wstring pcConnectorName(const CSD_ConnectionData* connection)
{
    if (!connection)
        return L"";
    try {
        return propertyOf(IKV_PropertiesPtr(connection->pcConnector), L"Name");
    } catch (const _com_error&) {
        return L"";
    }
}

std::wstring listItemText(HWND list, int row, int column)
{
    // A result that fills the buffer may have been cut off, so the text is read again at twice the
    // size. At 256, a length of 254 is accepted, while 255 leads to a second read with 512.
    for (size_t size = 256;; size *= 2) {
        std::wstring text(size, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(size);
        const auto length = static_cast<size_t>(::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < size) {
            text.resize(length);
            return text;
        }
    }
}

void setListItemText(HWND list, int row, int column, const std::wstring& text)
{
    LVITEMW item{};
    item.iSubItem = column;
    // The structure serves reading and writing alike and therefore wants a non-const pointer;
    // setting the text does not write through it.
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// The message of a failed COM call for the "Error" box.
std::wstring comFailureText(const _com_error& failure)
{
    // With both parts present the box shows the object's own description, a comma and the system's
    // text for the code; without a description, the system text stands alone.
    const std::wstring description = textOf(failure.Description());
    const std::wstring system = systemText(failure.Error());
    return description.empty() ? system : description + L", " + system;
}

} // namespace

LRESULT ConnectionSettingsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    CenterWindow();
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514))); // IDC_WAIT
    SetWindowText(L"Connection Settings");
    m_projectCombo.SubclassWindow(GetDlgItem(IDC_PROJECT_COMBO));
    m_chipCombo.SubclassWindow(GetDlgItem(IDC_CHIP_COMBO));
    m_connectionCombo.SubclassWindow(GetDlgItem(IDC_CONNECTION_COMBO));
    m_propertyList.SubclassWindow(GetDlgItem(IDC_PROPERTY_LIST));

    RECT list{}, group{};
    ::GetWindowRect(GetDlgItem(IDC_PROPERTY_LIST), &list);
    ::GetWindowRect(GetDlgItem(IDC_CONNECT_GROUP), &group);
    ScreenToClient(&list);
    ScreenToClient(&group);
    // The height from the top of the list to the bottom of the group, which the dialog loses when
    // the list is hidden. Both rectangles are in client coordinates here, and it must be measured
    // before showPropertyArea first moves anything.
    m_shrinkHeight = group.bottom - list.top;

    const HWND properties = GetDlgItem(IDC_PROPERTY_LIST);
    SetWindowLongPtrW(properties, GWL_STYLE, GetWindowLongPtrW(properties, GWL_STYLE) | LVS_REPORT | LVS_NOSORTHEADER);
    ListView_SetExtendedListViewStyle(properties, LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT);
    const wchar_t* titles[] = {L"Property", L"Value"};
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT | LVCF_WIDTH;
        header.pszText = const_cast<wchar_t*>(titles[column]);
        // A provisional width; the columns are set to one third and two thirds of the client width
        // below, for example 100 and 200 out of 300.
        header.cx = ListView_GetStringWidth(properties, titles[column]) + 15;
        ListView_InsertColumn(properties, column, &header);
    }
    RECT client{};
    ::GetClientRect(properties, &client);
    ListView_SetColumnWidth(properties, 0, (client.right - client.left) / 3);
    ListView_SetColumnWidth(properties, 1, (client.right - client.left) * 2 / 3);

    // The order is fixed: each step reads the selection that the previous one made, and
    // updateState needs all of them.
    fillProjects();
    fillChips();
    fillConnections();
    fillProperties();
    updateState();
    ::SetForegroundWindow(m_hWnd);
    SetCursor(previous);
    return TRUE;
}

// The box's selection is what counts while the dialog is open; the records' selected flags merely
// steer what a refill picks.
CSD_ProjectData* ConnectionSettingsDlg::chosenProject() const
{
    return comboRecord<CSD_ProjectData>(GetDlgItem(IDC_PROJECT_COMBO));
}

CSD_ChipData* ConnectionSettingsDlg::chosenChip() const
{
    return comboRecord<CSD_ChipData>(GetDlgItem(IDC_CHIP_COMBO));
}

CSD_ConnectionData* ConnectionSettingsDlg::chosenConnection() const
{
    return comboRecord<CSD_ConnectionData>(GetDlgItem(IDC_CONNECTION_COMBO));
}

void ConnectionSettingsDlg::fillProjects()
{
    const HWND combo = GetDlgItem(IDC_PROJECT_COMBO);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const auto& entry : m_projects)
        addComboItem(combo, entry->name, entry.get());
    // The first selected entry wins. If none is marked, the box stays without a selection, and the
    // fills that follow leave their boxes and the list empty.
    for (const auto& entry : m_projects)
        if (entry->selected) {
            selectComboRecord(combo, entry.get());
            break;
        }
}

void ConnectionSettingsDlg::fillChips()
{
    const HWND combo = GetDlgItem(IDC_CHIP_COMBO);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    CSD_ProjectData* entry = chosenProject();
    if (!entry)
        return;
    for (const auto& chip : entry->chips)
        addComboItem(combo, chip->name, chip.get());
    // The choice falls in this order: the marked chip, the first chip already in the project, then
    // the first of the list.
    const CSD_ChipData* chosen = nullptr;
    for (const auto& chip : entry->chips)
        if (chip->selected) {
            chosen = chip.get();
            break;
        }
    for (const auto& chip : entry->chips)
        if (!chosen && !chip->isNew)
            chosen = chip.get();
    if (!chosen && !entry->chips.empty())
        chosen = entry->chips.front().get();
    if (chosen)
        selectComboRecord(combo, chosen);
    // Writes the result back into the flags, so that a default pick is remembered like a choice
    // made by the user.
    markByName(chosen ? chosen->name : L"");
}

void ConnectionSettingsDlg::fillConnections()
{
    // Has to be read before the box is emptied. The old item still points to a connection of the
    // previous chip, whose record lives on in m_projects.
    const std::wstring remembered = pcConnectorName(chosenConnection());
    const HWND combo = GetDlgItem(IDC_CONNECTION_COMBO);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    CSD_ChipData* chip = chosenChip();
    if (!chip)
        return;
    for (const auto& connection : chip->connections)
        addComboItem(combo, connection->name, connection.get());
    // Four preferences in turn: the marked connection, an active one, one on the PC connector
    // shown before, then the first. Each loop leaves an earlier find alone, because it tests for
    // null first.
    const CSD_ConnectionData* chosen = nullptr;
    for (const auto& connection : chip->connections)
        if (!chosen && connection->selected)
            chosen = connection.get();
    for (const auto& connection : chip->connections)
        if (!chosen && connection->isActive())
            chosen = connection.get();
    for (const auto& connection : chip->connections)
        if (!chosen && pcConnectorName(connection.get()) == remembered)
            chosen = connection.get();
    if (!chosen && !chip->connections.empty())
        chosen = chip->connections.front().get();
    if (chosen)
        selectComboRecord(combo, chosen);
    markByPcConnector(pcConnectorName(chosen));
}

// Marks by name, in the chosen project and in the new entry as well, so the same chip is
// preselected when the user switches between the two. Other projects keep their own marks.
void ConnectionSettingsDlg::markByName(const std::wstring& chipName)
{
    const CSD_ProjectData* chosen = chosenProject();
    for (const auto& entry : m_projects)
        if (entry.get() == chosen || entry->isNew)
            for (const auto& chip : entry->chips)
                chip->selected = chip->name == chipName;
}

// Marks the connections of all chips in those entries, not just the chosen one. After a change of
// chip, fillConnections therefore finds the same PC connector marked and stays on it.
void ConnectionSettingsDlg::markByPcConnector(const std::wstring& pcConnectorNameText)
{
    const CSD_ProjectData* chosen = chosenProject();
    for (const auto& entry : m_projects)
        if (entry.get() == chosen || entry->isNew)
            for (const auto& chip : entry->chips)
                for (const auto& connection : chip->connections)
                    connection->selected = pcConnectorName(connection.get()) == pcConnectorNameText;
}

void ConnectionSettingsDlg::fillProperties()
{
    const HWND list = GetDlgItem(IDC_PROPERTY_LIST);
    ListView_DeleteAllItems(list);
    if (const CSD_ConnectionData* connection = chosenConnection()) {
        int row = 0;
        for (const auto& property : connection->properties) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = row++;
            item.pszText = const_cast<wchar_t*>(property->displayName.c_str());
            // OnEndLabelEdit reads this pointer back to store the edited value in its record.
            item.lParam = reinterpret_cast<LPARAM>(property.get());
            const int inserted = ListView_InsertItem(list, &item);
            setListItemText(list, inserted, 1, property->value);
        }
    }
    showPropertyArea(ListView_GetItemCount(list) > 0);
}

void ConnectionSettingsDlg::showPropertyArea(bool show)
{
    const HWND list = GetDlgItem(IDC_PROPERTY_LIST);
    // The style bit is read because IsWindowVisible also depends on the parent, which is not yet
    // shown during initialisation.
    const bool visible = (GetWindowLongPtrW(list, GWL_STYLE) & WS_VISIBLE) != 0;
    // Without this return, repeated calls with the same state would shift the buttons and resize
    // the dialog again and again.
    if (show == visible)
        return;
    // Signed, so one code path serves both directions. With a height of 120, hiding gives -120:
    // the group ends 120 pixels higher, the buttons move up and the dialog gets shorter by as
    // much.
    const int change = show ? m_shrinkHeight : -m_shrinkHeight;
    ::ShowWindow(list, show ? SW_SHOW : SW_HIDE);
    const auto moveBy = [&](int id, bool grow) {
        const HWND control = GetDlgItem(id);
        RECT place{};
        ::GetWindowRect(control, &place);
        // Window rectangles come in screen coordinates, while MoveWindow places a child in its
        // parent's client coordinates.
        ScreenToClient(&place);
        if (grow)
            place.bottom += change;
        else
            OffsetRect(&place, 0, change);
        ::MoveWindow(control, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    };
    moveBy(IDC_CONNECT_GROUP, true);
    moveBy(IDOK, false);
    moveBy(IDCANCEL, false);
    RECT own{};
    GetWindowRect(&own);
    SetWindowPos(HWND_TOPMOST, 0, 0, own.right - own.left, own.bottom - own.top + change, SWP_NOMOVE);
}

void ConnectionSettingsDlg::updateState()
{
    CSD_ProjectData* entry = chosenProject();
    CSD_ChipData* chip = chosenChip();
    CSD_ConnectionData* connection = chosenConnection();
    std::wstring caption = L"OK";
    if (entry && entry->isNew) {
        caption = L"Create";
    } else if (entry) {
        // "OK" stands for the project the dialog was opened with, "Attach" for another open one.
        // The star announces that apply will join the connectors anew; its condition mirrors
        // joinsAnew there.
        caption = entry->current ? L"OK" : L"Attach";
        if (!entry->locked && chip && connection && (chip->isNew || !connection->isActive() || connection->isModified()))
            caption += L" *";
    }
    SetDlgItemText(IDOK, caption.c_str());

    const auto placeholder = [&](int id, const wchar_t* text) {
        const HWND combo = GetDlgItem(id);
        const bool none = comboRecords(combo) == 0;
        // Added when the box is entirely empty. On later calls the placeholder itself is present,
        // so it is not added twice; the box stays disabled because it still holds no record.
        if (none && ::SendMessageW(combo, CB_GETCOUNT, 0, 0) == 0) {
            addComboItem(combo, text, nullptr);
            ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
        }
        ::EnableWindow(combo, !none);
    };
    placeholder(IDC_CHIP_COMBO, L"(no components)");
    placeholder(IDC_CONNECTION_COMBO, L"(no suitable connections)");

    const int chips = comboRecords(GetDlgItem(IDC_CHIP_COMBO));
    const int connections = comboRecords(GetDlgItem(IDC_CONNECTION_COMBO));
    bool okEnabled = chips >= 1 && connections >= 1;
    // A new entry needs both descriptions: applyToNewEntry creates the component from one and
    // finds its connector by the uid of the other.
    if (entry && entry->isNew)
        okEnabled = okEnabled && chip && chip->description && connection && connection->chipConnectorDescription;
    ::EnableWindow(GetDlgItem(IDOK), okEnabled);
    ::EnableWindow(GetDlgItem(IDC_PROPERTY_LIST), !(entry && entry->locked));
    showPropertyArea(ListView_GetItemCount(GetDlgItem(IDC_PROPERTY_LIST)) > 0);
}

// Refills from top to bottom, since each box depends on the one above it.
LRESULT ConnectionSettingsDlg::OnProjectChanged(WORD, WORD, HWND, BOOL&)
{
    fillChips();
    fillConnections();
    fillProperties();
    updateState();
    return 0;
}

LRESULT ConnectionSettingsDlg::OnChipChanged(WORD, WORD, HWND, BOOL&)
{
    const CSD_ChipData* chip = chosenChip();
    // The chip box is not refilled here, so the new choice has to be marked explicitly for a later
    // change of project.
    markByName(chip ? chip->name : L"");
    fillConnections();
    fillProperties();
    updateState();
    // Comes last because the notice is modal: the dialog behind it already shows the new chip.
    noticeNoRegisters();
    return 0;
}

LRESULT ConnectionSettingsDlg::OnConnectionChanged(WORD, WORD, HWND, BOOL&)
{
    markByPcConnector(pcConnectorName(chosenConnection()));
    fillProperties();
    updateState();
    return 0;
}

// Shown unless it was switched off: a missing setting counts as yes, while a stored value other
// than "true" or one that cannot be read suppresses the notice.
void ConnectionSettingsDlg::noticeNoRegisters()
{
    const CSD_ChipData* chip = chosenChip();
    if (!chip || !chip->noRegisters)
        return;
    VARIANT_BOOL present = VARIANT_FALSE;
    if (SUCCEEDED(m_settings->HasValue(_bstr_t(L"ShowNoRegsDlg"), &present)) && present == VARIANT_TRUE) {
        BSTR value = nullptr;
        if (FAILED(m_settings->GetValue(_bstr_t(L"ShowNoRegsDlg"), &value)) || textOf(_bstr_t(value, false)) != L"true")
            return;
    }
    NoRegsDlg notice;
    notice.DoModal(::GetActiveWindow());
    if (notice.dontShowAgain()) {
        m_settings->SetValue(_bstr_t(L"ShowNoRegsDlg"), _bstr_t(L"false"));
        saveSettings();
    }
}

// A list view can edit the label in its first column alone. For a click on a value, that label
// editor is opened, given the value as its text and moved over the second column.
LRESULT ConnectionSettingsDlg::OnListClick(int, NMHDR* header, BOOL&)
{
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (click->iItem < 0 || click->iSubItem != 1)
        return 0;
    const HWND list = GetDlgItem(IDC_PROPERTY_LIST);
    m_edit.row = click->iItem;
    m_edit.column = 1;
    m_edit.name = listItemText(list, m_edit.row, 0);
    m_edit.startValue = listItemText(list, m_edit.row, 1);
    m_edit.latest = m_edit.startValue;
    ListView_GetSubItemRect(list, m_edit.row, 1, LVIR_BOUNDS, &m_edit.cell);
    // Must be set before the editor is requested: ListView_EditLabel asks OnBeginLabelEdit before
    // it returns, and that refuses while no edit is active.
    m_edit.active = true;
    const HWND editor = ListView_EditLabel(list, m_edit.row);
    if (!editor) {
        // Refused, for example for a locked project: the prepared state is dropped, so that
        // nothing later takes an edit to be running.
        m_edit = InPlaceEdit{};
        return 0;
    }
    ::SetWindowTextW(editor, m_edit.startValue.c_str());
    placeEditor();
    ::SendMessageW(editor, EM_SETSEL, 0, -1);
    ::SendMessageW(editor, EM_SCROLLCARET, 0, 0);
    drawEditedName();
    return 0;
}

// A true result forbids the edit. This also blocks the list's own editing of a property name, as
// that starts without OnListClick having set the active flag.
LRESULT ConnectionSettingsDlg::OnBeginLabelEdit(int, NMHDR*, BOOL&)
{
    const CSD_ProjectData* entry = chosenProject();
    return !m_edit.active || !entry || entry->locked;
}

LRESULT ConnectionSettingsDlg::OnEndLabelEdit(int, NMHDR* header, BOOL&)
{
    const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(header);
    // The text pointer is null when the edit was cancelled, and then the old value stays in both
    // the list and the record.
    if (m_edit.active && info->item.pszText) {
        const HWND list = GetDlgItem(IDC_PROPERTY_LIST);
        setListItemText(list, m_edit.row, 1, m_edit.latest);
        LVITEMW row{};
        row.mask = LVIF_PARAM;
        row.iItem = m_edit.row;
        if (ListView_GetItem(list, &row) && row.lParam)
            reinterpret_cast<CSD_PropertyData*>(row.lParam)->setValue(m_edit.latest);
        // The state is cleared on both paths, so the next label edit is refused until a value is
        // clicked again. updateState follows because a changed value can alter the button's
        // caption.
        m_edit = InPlaceEdit{};
        updateState();
    } else {
        m_edit = InPlaceEdit{};
    }
    // The first column keeps its text.
    return FALSE;
}

void ConnectionSettingsDlg::onEditorUpdate(HWND editor)
{
    // Lets through just the editor of the running edit, not a window from another or a finished
    // one.
    if (!m_edit.active || !editor || editor != ListView_GetEditControl(GetDlgItem(IDC_PROPERTY_LIST)))
        return;
    m_edit.latest = ATL::CWindow(editor).GetWindowText();
    // The list view adjusts its editor's size as the text changes, so the editor is put back over
    // the cell after each update.
    placeEditor();
    drawEditedName();
}

// The editor is a child of the list, so the cell's rectangle, kept in list coordinates, can be
// used unchanged.
void ConnectionSettingsDlg::placeEditor()
{
    const HWND editor = ListView_GetEditControl(GetDlgItem(IDC_PROPERTY_LIST));
    if (editor)
        ::MoveWindow(editor, m_edit.cell.left, m_edit.cell.top, m_edit.cell.right - m_edit.cell.left,
                     m_edit.cell.bottom - m_edit.cell.top, TRUE);
}

// While a label is being edited, the list view leaves its display to the editor. With the editor
// moved to the second column, the name has to be painted by hand.
void ConnectionSettingsDlg::drawEditedName()
{
    const HWND list = GetDlgItem(IDC_PROPERTY_LIST);
    const HWND editor = ListView_GetEditControl(list);
    RECT nameCell{};
    if (!editor || !ListView_GetSubItemRect(list, m_edit.row, 0, LVIR_BOUNDS, &nameCell))
        return;
    // For the first column the bounds cover the entire row, so the right edge is cut back to the
    // column's width.
    nameCell.right = nameCell.left + ListView_GetColumnWidth(list, 0);
    const HDC dc = ::GetDC(list);
    const HGDIOBJ font = SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(editor, WM_GETFONT, 0, 0)));
    SetTextColor(dc, ListView_GetTextColor(list));
    SetBkMode(dc, TRANSPARENT);
    InflateRect(&nameCell, -4, 0);
    DrawTextW(dc, m_edit.name.c_str(), -1, &nameCell, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    // The previous font goes back into the context before it is released, as GDI requires.
    SelectObject(dc, font);
    ::ReleaseDC(list, dc);
}

bool ConnectionSettingsDlg::askToChangeActiveConnection()
{
    return MessageBoxW(m_hWnd, kChangeActiveText, L"Change active connection?", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

LRESULT ConnectionSettingsDlg::OnOK(WORD, WORD, HWND, BOOL&)
{
    runOK();
    return 0;
}

// Without a chosen project nothing happens and the dialog stays open. A failure is kept in
// m_lastError and m_lastErrorCode, shown, and ends the dialog with IDABORT.
void ConnectionSettingsDlg::runOK()
{
    CSD_ProjectData* entry = chosenProject();
    if (!entry)
        return;
    try {
        if (!apply(*entry, chosenChip(), chosenConnection()))
            return; // refused: the dialog stays open
        EndDialog(IDOK);
        return;
    } catch (const _com_error& failure) {
        m_lastError = comFailureText(failure);
        m_lastErrorCode = failure.Error();
    } catch (const std::exception& failure) {
        // Each byte becomes one wide character, which is right for the plain ASCII messages thrown
        // in apply and its helpers.
        const std::string text = failure.what();
        m_lastError = std::wstring(text.begin(), text.end());
        m_lastErrorCode = E_FAIL;
    } catch (...) {
        m_lastError = L"Unknown error encountered.";
        m_lastErrorCode = E_UNEXPECTED;
    }
    MessageBoxW(m_hWnd, m_lastError.c_str(), L"Error", MB_OK | MB_ICONWARNING);
    // Not OK: the caller reports the failure with its text.
    EndDialog(IDABORT);
}

LRESULT ConnectionSettingsDlg::OnCancel(WORD, WORD, HWND, BOOL&)
{
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT NoRegsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    SendDlgItemMessage(IDC_DONT_SHOW_AGAIN, BM_SETCHECK, BST_UNCHECKED);
    return TRUE;
}

LRESULT NoRegsDlg::OnOK(WORD, WORD, HWND, BOOL&)
{
    // Read before the dialog closes, because the check box no longer exists when the caller asks
    // for the answer.
    m_dontShowAgain = SendDlgItemMessage(IDC_DONT_SHOW_AGAIN, BM_GETCHECK) == BST_CHECKED;
    EndDialog(IDOK);
    return 0;
}

} // namespace CKavrel
