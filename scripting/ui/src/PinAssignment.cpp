/*
 * Lets the user assign a pin and an active level to each signal, once as a page whose values are
 * kept in the registry and once as a stand-alone dialog. Both hold a PinState and leave the
 * control work to a PinControls object that differs only in its control ids. User input goes
 * through data exchange into the state first, and the level lists and pictures are then updated
 * from the state. Leaving the page or pressing OK is refused while the state has pin conflicts,
 * and cancelling brings back the state taken at initialisation.
 */
#include "PinAssignment.h"

#include "resource.h"

namespace {

constexpr const char* kConflictCaption = "Pin Conflicts Detected";

// The page's values in registry order, each with the signal it belongs to.
struct PinValue
{
    PinSignal signal;
    // True for a row that holds the signal's level, false for one that holds its pin number.
    bool level;
};
// Must keep the order of the value list in the CI2CPinAssignPage constructor, since rows are
// matched by position: row 0 is pinassign_SDA_in, row 3 is pinassign_SDA_out_Level.
constexpr PinValue kPinValues[] = {{SdaIn, false}, {SdaIn, true},   {SdaOut, false}, {SdaOut, true},
                                   {SclIn, false}, {SclIn, true},   {SclOut, false}, {SclOut, true}};

// Each group is indexed by PinSignal, so its entries must follow the order of that enum. The
// message map also covers each group of lists as one id range, from SCLIN to SDAOUT.
const PinControlIds kPageIds{{IDC_PAGE_SCLIN_PIN, IDC_PAGE_SCLOUT_PIN, IDC_PAGE_SDAIN_PIN, IDC_PAGE_SDAOUT_PIN},
                             {IDC_PAGE_SCLIN_LEVEL, IDC_PAGE_SCLOUT_LEVEL, IDC_PAGE_SDAIN_LEVEL, IDC_PAGE_SDAOUT_LEVEL},
                             {IDC_PAGE_SCLIN_PICTURE, IDC_PAGE_SCLOUT_PICTURE, IDC_PAGE_SDAIN_PICTURE,
                              IDC_PAGE_SDAOUT_PICTURE}};
const PinControlIds kDialogIds{{IDC_DLG_SCLIN_PIN, IDC_DLG_SCLOUT_PIN, IDC_DLG_SDAIN_PIN, IDC_DLG_SDAOUT_PIN},
                               {IDC_DLG_SCLIN_LEVEL, IDC_DLG_SCLOUT_LEVEL, IDC_DLG_SDAIN_LEVEL, IDC_DLG_SDAOUT_LEVEL},
                               {IDC_DLG_SCLIN_PICTURE, IDC_DLG_SCLOUT_PICTURE, IDC_DLG_SDAIN_PICTURE,
                                IDC_DLG_SDAOUT_PICTURE}};

// The cast is unchecked, so the id must belong to a combo box; a missing control gives null, which
// callers test for.
CComboBox* ComboOf(CWnd& window, int id) { return static_cast<CComboBox*>(window.GetDlgItem(id)); }

} // namespace

// The controls ------------------------------------------------------------------------------------

void PinControls::FillLists(CWnd& window) const
{
    for (int signal = 0; signal < PinSignalCount; ++signal)
    {
        // Only an empty list is filled, so a second call adds no duplicates. The position of an
        // entry is what the state stores as its index.
        if (CComboBox* pins = ComboOf(window, m_ids.pin[signal]); pins && pins->GetCount() == 0)
            for (int index = 0; index < PinListSize(static_cast<PinSignal>(signal)); ++index)
                pins->AddString(PinListEntry(static_cast<PinSignal>(signal), index));
        if (CComboBox* levels = ComboOf(window, m_ids.level[signal]); levels && levels->GetCount() == 0)
        {
            // The list position is stored directly as the level, so the order of these two entries
            // must agree with kActiveLow.
            levels->AddString("active high");
            levels->AddString("active low");
        }
    }
}

void PinControls::Exchange(CDataExchange* pDX, PinState& state) const
{
    for (int signal = 0; signal < PinSignalCount; ++signal)
    {
        // Works in both directions: pDX decides whether the selections are read into the state or
        // set from it.
        DDX_CBIndex(pDX, m_ids.pin[signal], state.index[signal]);
        DDX_CBIndex(pDX, m_ids.level[signal], state.level[signal]);
    }
}

void PinControls::Initialise(CWnd& window, const PinState& state)
{
    // Loaded on the first showing only; the dialog can be opened again with the same object, and
    // the bitmaps are then already attached.
    if (!m_activeLow.m_hObject)
        m_activeLow.LoadBitmap(IDB_ACTIVE_LOW);
    if (!m_activeHigh.m_hObject)
        m_activeHigh.LoadBitmap(IDB_ACTIVE_HIGH);
    ShowPictures(window, state);
    for (int signal = 0; signal < PinSignalCount; ++signal)
        EnableLevel(window, signal, state);
}

void PinControls::ShowPicture(CWnd& window, int signal, int level) const
{
    // The control only borrows the bitmap, so m_activeLow and m_activeHigh must live as long as
    // the window shows them.
    if (auto* picture = static_cast<CStatic*>(window.GetDlgItem(m_ids.picture[signal])))
        picture->SetBitmap(static_cast<HBITMAP>(level == kActiveLow ? m_activeLow.m_hObject : m_activeHigh.m_hObject));
}

void PinControls::ShowPictures(CWnd& window, const PinState& state) const
{
    for (int signal = 0; signal < PinSignalCount; ++signal)
        ShowPicture(window, signal, state.level[signal]);
}

void PinControls::EnableLevel(CWnd& window, int signal, const PinState& state) const
{
    // The level can be chosen only when the pin list is not at its first entry; index 0 greys the
    // level list, index 1 and up enable it.
    if (CWnd* levels = window.GetDlgItem(m_ids.level[signal]))
        levels->EnableWindow(state.index[signal] != 0);
}

void PinControls::PinChanged(CWnd& window, UINT id, const PinState& state) const
{
    // Finds the signal whose pin list sent the message; an id that matches none changes nothing.
    // The state must already hold the new selection.
    for (int signal = 0; signal < PinSignalCount; ++signal)
        if (m_ids.pin[signal] == static_cast<int>(id))
            EnableLevel(window, signal, state);
}

void PinControls::LevelChanged(CWnd& window, UINT id, const PinState& state) const
{
    for (int signal = 0; signal < PinSignalCount; ++signal)
        if (m_ids.level[signal] == static_cast<int>(id))
            ShowPicture(window, signal, state.level[signal]);
}

bool PinControls::Accept(CWnd& window, const PinState& state) const
{
    // An empty text means no conflicts. Otherwise the user sees the text and the caller must keep
    // the page or dialog open.
    CString conflicts = PinConflictText(state);
    if (conflicts.IsEmpty())
        return true;
    ::MessageBoxA(window.m_hWnd, conflicts, kConflictCaption, MB_OK | MB_ICONWARNING);
    return false;
}

// The page ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CI2CPinAssignPage, CBaseConnection)
    ON_CONTROL_RANGE(CBN_SELENDOK, IDC_PAGE_SCLIN_PIN, IDC_PAGE_SDAOUT_PIN, OnPinChange)
    ON_CONTROL_RANGE(CBN_SELENDOK, IDC_PAGE_SCLIN_LEVEL, IDC_PAGE_SDAOUT_LEVEL, OnLevelChange)
END_MESSAGE_MAP()

CI2CPinAssignPage::CI2CPinAssignPage()
    : CBaseConnection(IDD_PINASSIGN_PAGE, "Pin Assignments", "Connection Dialog\\Pin Assignments",
                      {{"pinassign_SDA_in", "11", "11"},
                       {"pinassign_SDA_in_Level", "0", "0"},
                       {"pinassign_SDA_out", "9", "9"},
                       {"pinassign_SDA_out_Level", "1", "1"},
                       {"pinassign_SCL_in", "15", "15"},
                       {"pinassign_SCL_in_Level", "0", "0"},
                       {"pinassign_SCL_out", "17", "17"},
                       {"pinassign_SCL_out_Level", "0", "0"}}),
      m_controls(kPageIds)
{
}

void CI2CPinAssignPage::LoadFromRegistry()
{
    ReadValues();
    for (size_t row = 0; row < std::size(kPinValues); ++row)
    {
        // A row with number 11 for SdaIn, for example, becomes the position of pin 11 in that
        // signal's list, because the state holds list positions and not pin numbers.
        const PinSignal signal = kPinValues[row].signal;
        const int number = NumberOf(Value(row));
        if (kPinValues[row].level)
            m_state.level[signal] = number;
        else if (number >= 0 && number <= kMaxPin)
            m_state.index[signal] = IndexOfPin(signal, number);
    }
    // The values can be loaded before the page has a window; there are no pictures to update then.
    if (m_hWnd)
        m_controls.ShowPictures(*this, m_state);
    ShowValues();
}

void CI2CPinAssignPage::SaveToRegistry()
{
    for (size_t row = 0; row < std::size(kPinValues); ++row)
    {
        const PinSignal signal = kPinValues[row].signal;
        // The reverse of loading: the list position is turned back into a pin number, so the
        // stored value does not depend on the order of the list.
        Value(row) = Decimal(kPinValues[row].level ? m_state.level[signal] : PinOfIndex(signal, m_state.index[signal]));
    }
    WriteValues();
}

BOOL CI2CPinAssignPage::OnInitDialog()
{
    // The lists must have their entries before the base method runs, because the data exchange
    // during initialisation selects entries by position.
    m_controls.FillLists(*this);
    CBaseConnection::OnInitDialog();
    // Taken after the base initialisation, so it includes whatever that changed in the state;
    // OnCancel goes back to this copy.
    m_initial = m_state;
    m_controls.Initialise(*this, m_state);
    UpdateData(FALSE);
    return TRUE;
}

void CI2CPinAssignPage::DoDataExchange(CDataExchange* pDX)
{
    CBaseConnection::DoDataExchange(pDX);
    m_controls.Exchange(pDX, m_state);
}

BOOL CI2CPinAssignPage::OnKillActive()
{
    // The conflict check runs only if the base method agrees to leave the page, so the user does
    // not get a conflict message on top of a refusal.
    return CBaseConnection::OnKillActive() && m_controls.Accept(*this, m_state);
}

void CI2CPinAssignPage::OnCancel()
{
    // Restored before the base method, so that anything it does already sees the old assignment.
    m_state = m_initial;
    CBaseConnection::OnCancel();
}

void CI2CPinAssignPage::OnPinChange(UINT id)
{
    // Brings the new selection into m_state first; PinChanged decides from the state, not from the
    // control, whether the level list is enabled.
    UpdateData(TRUE);
    m_controls.PinChanged(*this, id, m_state);
    ClearSchemeSelection();
}

void CI2CPinAssignPage::OnLevelChange(UINT id)
{
    // Without this exchange LevelChanged would pick the picture for the previous level.
    UpdateData(TRUE);
    m_controls.LevelChanged(*this, id, m_state);
    ClearSchemeSelection();
}

// The dialog ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CI2CPinAssignmentsDialog, CDialog)
    ON_CONTROL_RANGE(CBN_SELENDOK, IDC_DLG_SCLIN_PIN, IDC_DLG_SDAOUT_PIN, OnPinChange)
    ON_CONTROL_RANGE(CBN_SELENDOK, IDC_DLG_SCLIN_LEVEL, IDC_DLG_SDAOUT_LEVEL, OnLevelChange)
END_MESSAGE_MAP()

CI2CPinAssignmentsDialog::CI2CPinAssignmentsDialog() : CDialog(IDD_PINASSIGN_DIALOG), m_controls(kDialogIds) {}

BOOL CI2CPinAssignmentsDialog::OnInitDialog()
{
    // As on the page, the entries must exist before CDialog::OnInitDialog transfers the state to
    // the lists.
    m_controls.FillLists(*this);
    CDialog::OnInitDialog();
    // Taken anew at each opening, so Cancel undoes only the changes of this showing and keeps
    // values put by a script or accepted earlier.
    m_initial = m_state;
    m_controls.Initialise(*this, m_state);
    UpdateData(FALSE);
    return TRUE;
}

void CI2CPinAssignmentsDialog::DoDataExchange(CDataExchange* pDX)
{
    m_controls.Exchange(pDX, m_state);
    // The text only goes to the window and is never read back, so closing the dialog cannot change
    // what the script has set.
    if (!pDX->m_bSaveAndValidate)
        DDX_Text(pDX, IDC_DLG_TEXT, m_strStaticText);
}

void CI2CPinAssignmentsDialog::OnOK()
{
    // The exchange comes first so that Accept checks the current selections. If either step fails,
    // CDialog::OnOK is not called and the dialog stays open.
    if (UpdateData(TRUE) && m_controls.Accept(*this, m_state))
        CDialog::OnOK();
}

void CI2CPinAssignmentsDialog::OnCancel()
{
    // Needed because each change of a selection has already been written to m_state, long before
    // OK or Cancel is pressed.
    m_state = m_initial;
    CDialog::OnCancel();
}

void CI2CPinAssignmentsDialog::OnPinChange(UINT id)
{
    // Updates m_state before PinChanged reads the signal's index from it.
    UpdateData(TRUE);
    m_controls.PinChanged(*this, id, m_state);
}

void CI2CPinAssignmentsDialog::OnLevelChange(UINT id)
{
    // Updates m_state before LevelChanged chooses the picture from the signal's level.
    UpdateData(TRUE);
    m_controls.LevelChanged(*this, id, m_state);
}
