// The base of every page of the connection set-up sheet: the page's registry key under
// HKEY_LOCAL_MACHINE, its values as REG_SZ texts, and the named schemes (sub-keys of the page
// key) offered by the scheme group that every page template carries.
#pragma once

#include <afxdlgs.h>

#include <climits>
#include <cstdlib>
#include <vector>

// A registry failure of a page; it reaches the COM layer as kPropertyNotFound.
class CBaseConnectionException
{
};

inline constexpr const char* kPropertyNotFound = "Error:  Property Not Found";
inline constexpr const char* kDefaultRoot = "Software\\Orvane\\CKavrel\\1.0";

// Numbers travel as decimal texts; a text is read by its leading digits (none: 0), clamped to int.
inline int NumberOf(const CString& text)
{
    long number = std::strtol(text, nullptr, 10);
    return number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
}

inline CString Decimal(int number)
{
    CString text;
    text.Format("%d", number);
    return text;
}

// How a value reaches its control: a list (fixed entries, a stored text it lacks is appended),
// an edit, or through the page's own code.
enum class ValueControl
{
    Own,
    List,
    Edit
};

// One value of a page: its name, the default stored when the page key is made, the default a
// load fills in (and stores) when an existing key or scheme lacks the value, and its control.
struct PageValue
{
    const char* name;
    const char* registryDefault;
    const char* valueDefault;
    int control = 0;
    ValueControl kind = ValueControl::Own;
    std::vector<const char*> entries = {};
};

class CBaseConnection : public CPropertyPage
{
public:
    CBaseConnection(UINT nIDTemplate, const char* title, const char* subKey, std::vector<PageValue> values);

    // The operations every page gives.
    virtual CString GetPageTitle() const { return m_title; }
    // Reads the values from the key path (with their value defaults) and shows them.
    virtual void LoadFromRegistry();
    // Writes the values to the key path.
    virtual void SaveToRegistry();
    virtual CString GetRegistrySubKey() const { return m_subKey; }
    // Creates the key and stores the registry defaults.
    virtual void WriteDefaults(const CString& keyPath);
    // Save As: takes the control values, then saves the scheme.
    virtual void OnSaveAs();

    void WriteValue(const CString& name, const CString& value);
    // 0, or the error of opening the key (value untouched); a missing or unreadable value
    // becomes the default, stored when not empty.
    LONG ReadValue(const CString& name, CString& value, const CString& defaultValue);
    bool HasKeyName(const CString& name) const;
    void AddKeyName(const CString& name);
    void SetContextRoot(const CString& root);
    const CString& KeyPath() const { return m_strKeyPath; }
    // The settings no longer match a scheme: no selection, Delete disabled.
    void ClearSchemeSelection();
    static void SelectOrAddItem(const CString& text, CComboBox& combo);

    // The values read from the table, in table order.
    CString& Value(size_t index) { return m_values[index]; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The page's OK: takes the control values, saves, records the scheme.
    void OnOK() override;

    void WriteLastScheme();
    CString ReadLastScheme();
    void OnSchemeSaveAs();
    // Puts the values into the controls, when the page has its window: lists by SelectOrAddItem,
    // then the data exchange.
    void ShowValues();
    CComboBox& Combo(int id) const;
    void ReadValues();
    void WriteValues();

    afx_msg void OnSchemeChange();
    afx_msg void OnSchemeDelete();
    afx_msg void OnSaveAsClicked() { OnSaveAs(); }
    DECLARE_MESSAGE_MAP()

    std::vector<PageValue> m_table;
    std::vector<CString> m_values;
    CString m_strSchemeName;

private:
    // Runs body with the key path naming the scheme; restored afterwards, thrown or not.
    template <class Body>
    void InScheme(const CString& scheme, Body body);
    void FillSchemeCombo();
    std::vector<CString> EnumSchemes();
    void EnableDelete(BOOL enable);

    CString m_title;
    CString m_subKey;
    CString m_strKeyPath;
    CString m_strRoot = kDefaultRoot;
    CString m_strLastScheme;
    bool m_bLastSchemeRecorded = false;
    bool m_bValuesWritten = false;
    std::vector<CString> m_keyNames;
};

// "Save this scheme as:": the name typed; names that would not stay one key are refused.
class CSaveAsDlg : public CDialog
{
public:
    CSaveAsDlg();
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
