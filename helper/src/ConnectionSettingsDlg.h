// "Connection Settings": the modal dialog that creates a project or changes one (which chip over
// which PC connector, and the properties the connection requires). Its records are built
// before the window exists (buildData); OK applies the choice to the entry's project.
//
//   ConnectionSettingsDlg dialog;            // the user settings; E_POINTER without them
//   dialog.buildData(project, filter);       // errors end here: the dialog is never shown
//   if (dialog.DoModal(parent) == IDOK && dialog.result()) ...
#pragma once

#include "CKavrel7Pointers.h"
#include "ConnectionRecords.h"
#include "HelperResources.h"

#include <atlwin.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace CKavrel {

class ConnectionSettingsDlg : public ATL::CDialogImpl<ConnectionSettingsDlg> {
public:
    enum { IDD = IDD_CONNECTION_SETTINGS };

    // What the device autodetection found: the id a factory read and all its properties.
    struct AutodetectData {
        std::wstring deviceId;
        std::vector<std::wstring> factoryProperties; // names at even positions, values after them
    };

    ConnectionSettingsDlg();
    ~ConnectionSettingsDlg();

    // The "New Connection" entry first (selected when no project is given), then one entry
    // per open project; the autodetected chip and connection are marked.
    void buildData(IKV_Project* project, IUnknown* filter);
    const ProjectList& projects() const { return m_projects; }
    // The project of a successful apply; empty before and after a failed one.
    IKV_ProjectPtr result() const { return m_result; }
    // The text of the last failed OK command, empty when there was none.
    const std::wstring& lastError() const { return m_lastError; }
    HRESULT lastErrorCode() const { return m_lastErrorCode; }

    // The first factory of the project ("StreamOut", then "DDCOut") that reads a device id.
    static bool autodetect(IKV_Project* project, AutodetectData& data);
    static bool detectOnFactories(const std::vector<IKV_ElectronicComponentFeaturePtr>& features, IKV_Project* project,
                                  AutodetectData& data);
    std::wstring makeNewProjectName() const;

    // The OK command's work. False when the user refused to change an active connection
    // (nothing changed then). Failures throw: std::runtime_error texts ("No chip selected.",
    // "No connection selected.", "Failed to retreive property object for <uid>") or
    // _com_error; a failed apply takes back what it changed.
    bool apply(CSD_ProjectData& entry, CSD_ChipData* chip, CSD_ConnectionData* connection);

    // The remembered chip and PC connector, and the settings file; errors are ignored.
    void preselectLast(CSD_ProjectData& entry);
    void saveLast(const CSD_ChipData& chip, const CSD_ConnectionData& connection);
    void loadSettings();
    void saveSettings();

    // Asked before an active connection changes; by default the "Change active connection?"
    // message box over the dialog.
    std::function<bool()> confirmActiveChange;

    BEGIN_MSG_MAP(ConnectionSettingsDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnOK)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
        COMMAND_HANDLER(IDC_PROJECT_COMBO, CBN_SELCHANGE, OnProjectChanged)
        COMMAND_HANDLER(IDC_CHIP_COMBO, CBN_SELCHANGE, OnChipChanged)
        COMMAND_HANDLER(IDC_CONNECTION_COMBO, CBN_SELCHANGE, OnConnectionChanged)
        NOTIFY_HANDLER(IDC_PROPERTY_LIST, NM_CLICK, OnListClick)
        NOTIFY_HANDLER(IDC_PROPERTY_LIST, LVN_BEGINLABELEDITW, OnBeginLabelEdit)
        NOTIFY_HANDLER(IDC_PROPERTY_LIST, LVN_ENDLABELEDITW, OnEndLabelEdit)
        NOTIFY_HANDLER(IDC_PROPERTY_LIST, LVN_ITEMCHANGING, OnItemChanging)
        NOTIFY_HANDLER(IDC_PROPERTY_LIST, LVN_ITEMCHANGED, OnItemChanged)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    LRESULT OnProjectChanged(WORD, WORD, HWND, BOOL&);
    LRESULT OnChipChanged(WORD, WORD, HWND, BOOL&);
    LRESULT OnConnectionChanged(WORD, WORD, HWND, BOOL&);
    LRESULT OnListClick(int, NMHDR*, BOOL&);
    LRESULT OnBeginLabelEdit(int, NMHDR*, BOOL&);
    LRESULT OnEndLabelEdit(int, NMHDR*, BOOL&);
    LRESULT OnItemChanging(int, NMHDR*, BOOL&) { return FALSE; }
    LRESULT OnItemChanged(int, NMHDR*, BOOL&) { return 0; }
    // The value editor, a child of the list view, reports its updates to the list.
    void onEditorUpdate(HWND editor);

    // The choice of each combo box (null for none and for the placeholder items).
    CSD_ProjectData* chosenProject() const;
    CSD_ChipData* chosenChip() const;
    CSD_ConnectionData* chosenConnection() const;

    void fillProjects();
    void fillChips();
    void fillConnections();
    void fillProperties();
    void markByName(const std::wstring& chipName);
    void markByPcConnector(const std::wstring& pcConnectorName);
    void updateState();
    void showPropertyArea(bool show);
    void noticeNoRegisters();
    void placeEditor();
    void drawEditedName();
    bool askToChangeActiveConnection();
    void runOK();

    // Applying, in its parts.
    void applyToNewEntry(CSD_ProjectData& entry, CSD_ChipData* chip, CSD_ConnectionData* connection);
    // Remembers the choice and takes the entry's project as the result.
    void finishApply(const CSD_ProjectData& entry, const CSD_ChipData* chip, const CSD_ConnectionData* connection);

    ProjectList m_projects;
    IKV_ProjectPtr m_result;
    IKV_SettingsPtr m_settings;
    std::wstring m_lastError;
    HRESULT m_lastErrorCode = S_OK;
    bool m_settingsFileUnreadable = false;

    ATL::CContainedWindow m_projectCombo, m_chipCombo, m_connectionCombo;
    ATL::CContainedWindow m_propertyList{[this](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE)
            onEditorUpdate(reinterpret_cast<HWND>(lParam));
        return FALSE;
    }};
    int m_shrinkHeight = 0;

    struct InPlaceEdit {
        bool active = false;
        int row = -1;
        int column = -1;
        std::wstring name;
        std::wstring startValue;
        std::wstring latest;
        RECT cell{};
    } m_edit;
};

// The "Registers" notice about a chip database without register information.
class NoRegsDlg : public ATL::CDialogImpl<NoRegsDlg> {
public:
    enum { IDD = IDD_NO_REGISTERS };

    bool dontShowAgain() const { return m_dontShowAgain; }

    BEGIN_MSG_MAP(NoRegsDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnOK)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);

    bool m_dontShowAgain = false;
};

} // namespace CKavrel
