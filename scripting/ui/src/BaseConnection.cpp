/*
 * Property page that edits a table of text values stored under HKEY_LOCAL_MACHINE, with named
 * schemes kept as sub-keys of the page's key. Values travel from the registry into m_values, which
 * runs parallel to m_table, and from there to the controls through MFC data exchange; saving goes
 * the opposite way. Reads and writes of values follow m_strKeyPath, so a scheme is loaded or saved
 * by pointing that path at its sub-key for the duration of one operation. SetContextRoot sets the
 * path and has to come before registry access. Failed writes surface as CBaseConnectionException.
 */
#include "BaseConnection.h"

#include "RegistryKey.h"
#include "resource.h"

#include <stdexcept>

namespace {

// In bytes with the NUL, so the longest text that can be read back has 259 characters.
constexpr DWORD kValueBufferSize = 260;
constexpr const char* kLastScheme = "Last Scheme";

// The text of a REG_SZ or REG_EXPAND_SZ value that fits the buffer with its NUL; false for
// anything else.
bool QueryText(HKEY key, const char* name, CString& text)
{
    char buffer[kValueBufferSize];
    DWORD type = 0;
    DWORD size = sizeof buffer;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    // The registry does not guarantee a terminated string, so the last byte is checked before the
    // buffer is used as text. The size test must come first, because size - 1 would wrap for an
    // empty value.
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || buffer[size - 1] != '\0')
        return false;
    text = buffer;
    return true;
}

bool StoreText(HKEY key, const char* name, const CString& text)
{
    auto bytes = reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(text));
    // The length includes the NUL, as REG_SZ requires: "abc" is stored as 4 bytes. QueryText would
    // reject the value without it.
    return ::RegSetValueExA(key, name, 0, REG_SZ, bytes, text.GetLength() + 1) == ERROR_SUCCESS;
}

bool CreateKey(const CString& path, REGSAM access, ScopedKey& key)
{
    // Opens the key if it exists and otherwise creates it together with missing parents, so a new
    // scheme needs no separate step.
    return ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.out(),
                             nullptr) == ERROR_SUCCESS;
}

LONG OpenKey(const CString& path, REGSAM access, ScopedKey& key)
{
    return ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, key.out());
}

} // namespace

BEGIN_MESSAGE_MAP(CBaseConnection, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_SCHEME_COMBO, OnSchemeChange)
    ON_BN_CLICKED(IDC_SAVEAS_BUTTON, OnSaveAsClicked)
    ON_BN_CLICKED(IDC_DELETE_BUTTON, OnSchemeDelete)
END_MESSAGE_MAP()

CBaseConnection::CBaseConnection(UINT nIDTemplate, const char* title, const char* subKey,
                                 std::vector<PageValue> values)
    : CPropertyPage(nIDTemplate), m_table(std::move(values)), m_values(m_table.size()), m_title(title),
      m_subKey(subKey)
{
    // An empty name in the table throws here, so such a page cannot be constructed.
    for (const PageValue& value : m_table)
        AddKeyName(value.name);
}

// Registry values ------------------------------------------------------------------------------

void CBaseConnection::WriteValue(const CString& name, const CString& value)
{
    // Set before the attempt, so a failed write counts too. From then on the page no longer
    // preselects the recorded scheme when it is initialised.
    m_bValuesWritten = true;
    ScopedKey key;
    if (!CreateKey(m_strKeyPath, KEY_WRITE, key) || !StoreText(key.get(), name, value))
        throw CBaseConnectionException();
}

// A key that cannot be opened returns its status and leaves value alone. A value that is absent,
// too long or not text is replaced by the default, and a non-empty default is also written back.
// Reading can thus write, set m_bValuesWritten and throw.
LONG CBaseConnection::ReadValue(const CString& name, CString& value, const CString& defaultValue)
{
    {
        ScopedKey key;
        if (LONG status = OpenKey(m_strKeyPath, KEY_READ, key); status != ERROR_SUCCESS)
            return status;
        if (QueryText(key.get(), name, value))
            return ERROR_SUCCESS;
    }
    value = defaultValue;
    if (!defaultValue.IsEmpty())
        WriteValue(name, defaultValue);
    return ERROR_SUCCESS;
}

bool CBaseConnection::HasKeyName(const CString& name) const
{
    for (const CString& keyName : m_keyNames)
        if (keyName == name)
            return true;
    return false;
}

void CBaseConnection::AddKeyName(const CString& name)
{
    if (name.IsEmpty())
        throw CBaseConnectionException();
    m_keyNames.push_back(name);
}

void CBaseConnection::SetContextRoot(const CString& root)
{
    m_strRoot = root;
    m_strKeyPath = m_strRoot + "\\" + GetRegistrySubKey();
}

void CBaseConnection::ReadValues()
{
    // The status is not looked at: if the key cannot be opened, m_values keeps what it had.
    for (size_t i = 0; i < m_table.size(); ++i)
        ReadValue(m_table[i].name, m_values[i], m_table[i].valueDefault);
}

void CBaseConnection::WriteValues()
{
    for (size_t i = 0; i < m_table.size(); ++i)
        WriteValue(m_table[i].name, m_values[i]);
}

void CBaseConnection::LoadFromRegistry()
{
    ReadValues();
    ShowValues();
}

void CBaseConnection::SaveToRegistry() { WriteValues(); }

// Stores the registryDefault texts, which are separate from the valueDefault that ReadValue falls
// back on. It bypasses WriteValue, so m_bValuesWritten is not set.
void CBaseConnection::WriteDefaults(const CString& keyPath)
{
    ScopedKey key;
    if (!CreateKey(keyPath, KEY_WRITE, key))
        throw CBaseConnectionException();
    for (const PageValue& value : m_table)
        StoreText(key.get(), value.name, value.registryDefault);
}

void CBaseConnection::WriteLastScheme()
{
    ScopedKey key;
    // The adapter starts from the scheme recorded here; a failure is reported like any other.
    if (!CreateKey(m_strKeyPath, KEY_WRITE, key) || !StoreText(key.get(), kLastScheme, m_strSchemeName))
        throw CBaseConnectionException();
}

CString CBaseConnection::ReadLastScheme()
{
    // Stays empty when the key or the value cannot be read, which callers take as no scheme
    // recorded.
    CString scheme;
    ScopedKey key;
    if (OpenKey(m_strKeyPath, KEY_READ, key) == ERROR_SUCCESS)
        QueryText(key.get(), kLastScheme, scheme);
    return scheme;
}

// Runs body with m_strKeyPath extended by the scheme, for example from "Root\Page" to
// "Root\Page\Test". The path is restored on an exception as well; otherwise later calls would work
// inside the scheme's key and nest schemes in each other.
template <class Body>
void CBaseConnection::InScheme(const CString& scheme, Body body)
{
    const CString pageKey = m_strKeyPath;
    m_strKeyPath = pageKey + "\\" + scheme;
    try
    {
        body();
    }
    catch (...)
    {
        m_strKeyPath = pageKey;
        throw;
    }
    m_strKeyPath = pageKey;
}

std::vector<CString> CBaseConnection::EnumSchemes()
{
    ScopedKey key;
    if (OpenKey(m_strKeyPath, KEY_READ, key) != ERROR_SUCCESS)
        throw CBaseConnectionException();
    std::vector<CString> names;
    // Any failure ends the list, the usual one being that no more sub-keys are left.
    for (DWORD index = 0;; ++index)
    {
        char name[256];
        // Reset on each pass, because the call replaces the buffer size with the length of the
        // name it found.
        DWORD length = sizeof name;
        if (::RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (name[0])
            names.emplace_back(name);
    }
    return names;
}

// The page's window -----------------------------------------------------------------------------

CComboBox& CBaseConnection::Combo(int id) const
{
    CWnd* control = GetDlgItem(id);
    if (!control)
        throw std::runtime_error(id == IDC_SCHEME_COMBO ? "IDC_SCHEME_COMBO does not exist." : "control missing");
    return *static_cast<CComboBox*>(control);
}

void CBaseConnection::EnableDelete(BOOL enable)
{
    CWnd* button = GetDlgItem(IDC_DELETE_BUTTON);
    if (!button)
        throw std::runtime_error("IDC_DELETE_BUTTON does not exist.");
    button->EnableWindow(enable);
}

void CBaseConnection::ShowValues()
{
    // Without a window there are no controls to fill; the values wait in m_values.
    if (!m_hWnd)
        return;
    // A stored text may be missing from the list. It is added first so that the exact-match
    // exchange in UpdateData can select it.
    for (size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i].kind == ValueControl::List)
            SelectOrAddItem(m_values[i], Combo(m_table[i].control));
    UpdateData(FALSE);
}

BOOL CBaseConnection::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (const PageValue& value : m_table)
        for (const char* entry : value.entries)
            Combo(value.control).AddString(entry);
    if (m_strKeyPath.IsEmpty())
        m_strKeyPath = m_strRoot + "\\" + GetRegistrySubKey();
    {
        ScopedKey key;
        // Runs when the page's key cannot be opened, typically on first use, so that the load
        // below finds values.
        if (OpenKey(m_strKeyPath, KEY_READ, key) != ERROR_SUCCESS)
            WriteDefaults(m_strKeyPath);
    }
    m_strLastScheme = ReadLastScheme();
    m_bLastSchemeRecorded = !m_strLastScheme.IsEmpty();
    if (m_bLastSchemeRecorded && !m_bValuesWritten && !m_strSchemeName.IsEmpty())
        InScheme(m_strSchemeName, [this] { LoadFromRegistry(); });
    else
        LoadFromRegistry();
    // Must follow the load: filling the combo ends with UpdateData(TRUE), which reads the controls
    // back into m_values and would overwrite them with whatever the controls showed before.
    FillSchemeCombo();
    UpdateData(FALSE);
    return TRUE;
}

void CBaseConnection::FillSchemeCombo()
{
    CComboBox& schemes = Combo(IDC_SCHEME_COMBO);
    // The search ignores case, as registry key names do, so a name already in the list is not
    // added twice.
    for (const CString& name : EnumSchemes())
        if (schemes.FindStringExact(-1, name) < 0)
            schemes.AddString(name);
    bool selected = false;
    if (m_bLastSchemeRecorded && !m_bValuesWritten)
    {
        int index = schemes.FindStringExact(-1, m_strLastScheme);
        if (index >= 0)
            selected = schemes.SetCurSel(index) >= 0;
    }
    EnableDelete(selected);
    // Brings m_strSchemeName in line with the selection just made, or empties it if there is none.
    UpdateData(TRUE);
}

void CBaseConnection::DoDataExchange(CDataExchange* pDX)
{
    // When saving, no selection means an empty scheme name. When showing, a name that is not in
    // the list gives -1, which clears the selection.
    CComboBox& schemes = Combo(IDC_SCHEME_COMBO);
    if (pDX->m_bSaveAndValidate)
    {
        int index = schemes.GetCurSel();
        m_strSchemeName.Empty();
        if (index >= 0)
            schemes.GetLBText(index, m_strSchemeName);
    }
    else
        schemes.SetCurSel(m_strSchemeName.IsEmpty() ? -1 : schemes.FindStringExact(-1, m_strSchemeName));
    int index = schemes.GetCurSel();
    // The exchange can only switch Delete on. Whoever clears the selection has to switch it off.
    if (index >= 0 && schemes.GetLBTextLen(index) >= 1)
        EnableDelete(TRUE);
    for (size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i].kind == ValueControl::List)
            DDX_CBStringExact(pDX, m_table[i].control, m_values[i]);
        else if (m_table[i].kind == ValueControl::Edit)
            DDX_Text(pDX, m_table[i].control, m_values[i]);
}

void CBaseConnection::ClearSchemeSelection()
{
    // Cleared before UpdateData(TRUE), which would otherwise fetch the old scheme name again.
    Combo(IDC_SCHEME_COMBO).SetCurSel(-1);
    UpdateData(TRUE);
    EnableDelete(FALSE);
    m_bLastSchemeRecorded = false;
}

void CBaseConnection::SelectOrAddItem(const CString& text, CComboBox& combo)
{
    int index = combo.FindStringExact(-1, text);
    if (index < 0)
        index = combo.AddString(text);
    combo.SetCurSel(index);
}

void CBaseConnection::OnOK()
{
    UpdateData(TRUE);
    SaveToRegistry();
    // Comes after UpdateData so that the name matches the combo. With nothing selected an empty
    // text is stored, which the next OnInitDialog treats as no recorded scheme.
    WriteLastScheme();
}

// Schemes ----------------------------------------------------------------------------------------

void CBaseConnection::OnSchemeChange()
{
    // Fetches the newly chosen name, but also the control contents into m_values; loading the
    // scheme then replaces those.
    UpdateData(TRUE);
    if (m_strSchemeName.IsEmpty())
    {
        Combo(IDC_SCHEME_COMBO).SetCurSel(-1);
        EnableDelete(FALSE);
    }
    else
        InScheme(m_strSchemeName, [this] { LoadFromRegistry(); });
    UpdateData(FALSE);
}

void CBaseConnection::OnSaveAs()
{
    if (UpdateData(TRUE))
        OnSchemeSaveAs();
}

void CBaseConnection::OnSchemeSaveAs()
{
    CSaveAsDlg dialog;
    dialog.m_pParentWnd = this;
    if (dialog.DoModal() != IDOK || dialog.m_strName.IsEmpty())
        return;
    m_bLastSchemeRecorded = true;
    // An existing scheme of that name is overwritten. The page's own key is left as it was until
    // OnOK.
    InScheme(dialog.m_strName, [this] { SaveToRegistry(); });
    SelectOrAddItem(dialog.m_strName, Combo(IDC_SCHEME_COMBO));
    EnableDelete(TRUE);
}

void CBaseConnection::OnSchemeDelete()
{
    CComboBox& schemes = Combo(IDC_SCHEME_COMBO);
    CString name;
    // The name comes from the combo itself, since m_strSchemeName is only as recent as the last
    // data exchange.
    if (int index = schemes.GetCurSel(); index >= 0)
        schemes.GetLBText(index, name);
    if (name.IsEmpty())
        return;
    if (AfxMessageBox("Are you sure you want to delete this scheme: " + name + "?", MB_YESNO) != IDYES)
        return;
    {
        ScopedKey key;
        if (OpenKey(m_strKeyPath, KEY_ALL_ACCESS, key) == ERROR_SUCCESS)
            ::RegDeleteKeyA(key.get(), name);
    }
    if (int index = schemes.FindStringExact(-1, name); index >= 0)
        schemes.DeleteString(index);
    // Only the selection goes: the page continues to show the values of the deleted scheme.
    schemes.SetCurSel(-1);
    m_bLastSchemeRecorded = false;
    EnableDelete(FALSE);
}

// Save As ----------------------------------------------------------------------------------------

CSaveAsDlg::CSaveAsDlg() : CDialog(IDD_SAVEAS) {}

void CSaveAsDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_SCHEME_NAME, m_strName); }

void CSaveAsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The name becomes one sub-key of the page key: no separator of either kind.
    if (m_strName.Find(';') >= 0 || m_strName.Find('\\') >= 0)
    {
        AfxMessageBox("Please do not use special characters, such as ';', in the scheme name.", MB_OK);
        // Returning without the base OnOK keeps the dialog open so the name can be corrected. A
        // name such as "a\b" would otherwise create key "a" with a sub-key "b".
        return;
    }
    CDialog::OnOK();
}
