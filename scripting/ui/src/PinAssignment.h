// The I2C pin assignment: the controls of the four signals as the sheet's "Pin Assignments"
// page and the stand-alone dialog show them. Neither closes while two signals share a pin.
#pragma once

#include "BaseConnection.h"
#include "PinTable.h"

#include <array>

struct PinControlIds
{
    std::array<int, PinSignalCount> pin;
    std::array<int, PinSignalCount> level;
    std::array<int, PinSignalCount> picture;
};

// What the page and the dialog do alike with their signal controls.
class PinControls
{
public:
    explicit PinControls(PinControlIds ids) : m_ids(ids) {}

    void FillLists(CWnd& window) const;
    void Exchange(CDataExchange* pDX, PinState& state) const;
    // The window's first display: pictures for the levels, level lists enabled for used pins.
    void Initialise(CWnd& window, const PinState& state);
    void ShowPicture(CWnd& window, int signal, int level) const;
    void ShowPictures(CWnd& window, const PinState& state) const;
    void EnableLevel(CWnd& window, int signal, const PinState& state) const;
    // A pin list's new choice: its level list enabled for a used pin; a level list's: its picture.
    void PinChanged(CWnd& window, UINT id, const PinState& state) const;
    void LevelChanged(CWnd& window, UINT id, const PinState& state) const;
    // False, after the conflict message, while two signals share a pin.
    bool Accept(CWnd& window, const PinState& state) const;

private:
    PinControlIds m_ids;
    CBitmap m_activeLow;
    CBitmap m_activeHigh;
};

class CI2CPinAssignPage : public CBaseConnection
{
public:
    CI2CPinAssignPage();
    void LoadFromRegistry() override;
    void SaveToRegistry() override;
    void OnSaveAs() override { OnSchemeSaveAs(); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnKillActive() override;
    void OnCancel() override;
    afx_msg void OnPinChange(UINT id);
    afx_msg void OnLevelChange(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    PinControls m_controls;
    PinState m_state;
    PinState m_initial;
};

class CI2CPinAssignmentsDialog : public CDialog
{
public:
    CI2CPinAssignmentsDialog();

    PinState m_state;
    CString m_strStaticText = "Please refer to the Kavrel documentation for directions on how to access this dialog again.";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPinChange(UINT id);
    afx_msg void OnLevelChange(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    PinControls m_controls;
    PinState m_initial;
};
