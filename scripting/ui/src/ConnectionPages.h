// The pages of the connection set-up sheet that keep plain settings: device and protocol, I2C
// device, serial, parallel, delays and buffer, PROMJet and Ethernet. Each page's value table
// gives the names, both sets of defaults and the controls; a change of a setting clears the
// scheme selection.
#pragma once

#include "BaseConnection.h"
#include "resource.h"

class CProtocolProps : public CBaseConnection
{
public:
    CProtocolProps();
    void LoadFromRegistry() override;
    void SaveToRegistry() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The protocols of the device into list 205, and the print box's state for it.
    void RebuildProtocols(const CString& device);
    afx_msg void OnDeviceChange();
    afx_msg void OnProtocolChange() { ClearSchemeSelection(); }
    DECLARE_MESSAGE_MAP()

    int m_nPrint = 0;
};

class CI2CConnectionPropPage : public CBaseConnection
{
public:
    CI2CConnectionPropPage();
    void SaveToRegistry() override;

protected:
    afx_msg void OnDeviceChange() { ClearSchemeSelection(); }
    DECLARE_MESSAGE_MAP()
};

class CSerialConnection : public CBaseConnection
{
public:
    CSerialConnection();

protected:
    afx_msg void OnSettingChange() { ClearSchemeSelection(); }
    afx_msg void OnRestoreDefaults();
    DECLARE_MESSAGE_MAP()
};

class CParallelConnection : public CBaseConnection
{
public:
    CParallelConnection();

protected:
    afx_msg void OnSettingChange() { ClearSchemeSelection(); }
    DECLARE_MESSAGE_MAP()
};

class CDelayProps : public CBaseConnection
{
public:
    CDelayProps();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // One spinner step on the edit: v + d when that stays a sensible time-out.
    void Step(int edit, NMHDR* header, LRESULT* result);
    void RefuseNegative(int edit);
    afx_msg void OnShortSpin(NMHDR* header, LRESULT* result) { Step(IDC_SHORT_DELAY, header, result); }
    afx_msg void OnLongSpin(NMHDR* header, LRESULT* result) { Step(IDC_LONG_DELAY, header, result); }
    afx_msg void OnShortKillFocus() { RefuseNegative(IDC_SHORT_DELAY); }
    afx_msg void OnLongKillFocus() { RefuseNegative(IDC_LONG_DELAY); }
    afx_msg void OnBufferChange() { ClearSchemeSelection(); }
    DECLARE_MESSAGE_MAP()
};

class CPROMJetPropPage : public CBaseConnection
{
public:
    CPROMJetPropPage();

protected:
    afx_msg void OnPortChange() { ClearSchemeSelection(); }
    DECLARE_MESSAGE_MAP()
};

class CEthernetConnection : public CBaseConnection
{
public:
    CEthernetConnection();

protected:
    afx_msg void OnSettingChange() { ClearSchemeSelection(); }
    DECLARE_MESSAGE_MAP()
};
