/*
 * Gives each page of the sheet its value table and adds code where a table is not enough. The
 * position of a value in its table is also its index for Value(), so the methods here depend on
 * the table order. Values move from the registry into the Value texts and on to the controls by
 * the data exchange, and back the same way on saving. The protocol page needs the most code, since
 * its protocol list and print box depend on the chosen device; the delay page adds range checks
 * and spinner steps. Pages with a table and message map alone leave the rest to the base.
 */
#include "ConnectionPages.h"

#include "resource.h"

#include <afxcmn.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

namespace {

// The upper limit of both time-outs in milliseconds, which is two minutes; the spinners and the
// validation share it.
constexpr int kMaxDelay = 120000;

// RebuildProtocols compares these texts literally, so a renamed or added device needs a matching
// change there.
const std::vector<const char*> kDevices = {"Parallel", "Serial", "FTDI Serial", "USB", "Ethernet", "Existing Connections"};
const std::vector<const char*> kDdcProtocols = {"DDC2Bi3", "DDC2Bi3a", "DDC2Bi3b", "DDC2Bi2", "DDC2Bi1"};
const std::vector<const char*> kPortAddresses = {"0x378", "0x278", "0x3BC", "0x2BC"};

bool IsSerialDevice(const CString& device) { return device == "Serial" || device == "FTDI Serial"; }

// "10000" to "250000" in steps of 10000.
const std::vector<const char*>& ClockFrequencies()
{
    // 25 texts. They are static and never changed after this, because the entries below point into
    // them.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (int hz = 10000; hz <= 250000; hz += 10000)
            all.push_back(std::to_string(hz));
        return all;
    }();
    // Must be set up after texts: each pointer is the c_str() of a string there and stays valid
    // only while that vector is left alone.
    static const std::vector<const char*> entries = [] {
        std::vector<const char*> all;
        for (const std::string& text : texts)
            all.push_back(text.c_str());
        return all;
    }();
    return entries;
}

} // namespace

// Connection -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CProtocolProps, CBaseConnection)
    ON_CBN_SELCHANGE(IDC_DEVICE, OnDeviceChange)
    ON_CBN_SELCHANGE(IDC_PROTOCOL, OnProtocolChange)
END_MESSAGE_MAP()

CProtocolProps::CProtocolProps()
    : CBaseConnection(IDD_CONNECTION_PAGE, "Connection", "Connection Dialog\\Connection",
                      {{"conn_Device", "Parallel", "Serial", IDC_DEVICE, ValueControl::List, kDevices},
                       {"conn_Protocol", "DDC2Bi3", "SERIAL1"},
                       {"conn_Print_Enable", "0", "0"}})
{
}

// Adds protocols without clearing the list, so a caller that changes the device must empty it
// first. Callers also choose the selection afterwards, as it is not settled here.
void CProtocolProps::RebuildProtocols(const CString& device)
{
    CComboBox& protocols = Combo(IDC_PROTOCOL);
    CWnd* print = GetDlgItem(IDC_PRINT_ENABLE);
    if (device == "Parallel" || device == "USB")
        for (const char* protocol : kDdcProtocols)
            SelectOrAddItem(protocol, protocols);
    else if (IsSerialDevice(device))
        SelectOrAddItem("SERIAL1", protocols);
    else if (device == "Ethernet")
        SelectOrAddItem("ETHERNET1", protocols);
    else
        return;  // "Existing Connections": no protocols, the print box as it is
    if (IsSerialDevice(device))
    {
        // The member and the box are cleared together; otherwise the next exchange towards the
        // controls would tick the box again.
        m_nPrint = 0;
        CheckDlgButton(IDC_PRINT_ENABLE, BST_UNCHECKED);
    }
    if (print)
        print->EnableWindow(!IsSerialDevice(device));
}

void CProtocolProps::LoadFromRegistry()
{
    // The device is read first because it decides which protocols the list offers. Index 0 is the
    // device, 1 the protocol and 2 the print flag.
    ReadValue(m_table[0].name, Value(0), m_table[0].valueDefault);
    SelectOrAddItem(Value(0), Combo(IDC_DEVICE));
    // Drops the protocols of the previous device before those of the loaded one are added.
    Combo(IDC_PROTOCOL).ResetContent();
    RebuildProtocols(Value(0));
    ReadValue(m_table[1].name, Value(1), m_table[1].valueDefault);
    ReadValue(m_table[2].name, Value(2), m_table[2].valueDefault);
    // Taken after RebuildProtocols, which sets the flag to 0 for a serial device; the stored
    // number is what the box shows in the end.
    m_nPrint = NumberOf(Value(2));
    // Needs the rebuilt list; a stored protocol that the device does not offer is appended and not
    // lost.
    SelectOrAddItem(Value(1), Combo(IDC_PROTOCOL));
    CheckDlgButton(IDC_PRINT_ENABLE, m_nPrint ? BST_CHECKED : BST_UNCHECKED);
}

void CProtocolProps::SaveToRegistry()
{
    UpdateData(TRUE);
    // The exchange puts the box into m_nPrint only, so the text must be renewed before
    // WriteValues: a ticked box gives "1".
    Value(2) = Decimal(m_nPrint);
    WriteValues();
}

BOOL CProtocolProps::OnInitDialog()
{
    CBaseConnection::OnInitDialog();
    // The protocol list is not in the value table, so it is filled here, and only then can the
    // stored protocol be selected in it. The list is not emptied, because SelectOrAddItem adds
    // only what is lacking.
    RebuildProtocols(Value(0));
    SelectOrAddItem(Value(1), Combo(IDC_PROTOCOL));
    SelectOrAddItem(Value(0), Combo(IDC_DEVICE));
    return TRUE;
}

void CProtocolProps::DoDataExchange(CDataExchange* pDX)
{
    CBaseConnection::DoDataExchange(pDX);
    // Protocol and print flag have the kind Own in the table, so the page exchanges them itself.
    DDX_CBStringExact(pDX, IDC_PROTOCOL, Value(1));
    DDX_Check(pDX, IDC_PRINT_ENABLE, m_nPrint);
}

void CProtocolProps::OnDeviceChange()
{
    // Brings the newly chosen device into Value(0), from which the list is rebuilt.
    UpdateData(TRUE);
    CComboBox& protocols = Combo(IDC_PROTOCOL);
    protocols.ResetContent();
    RebuildProtocols(Value(0));
    // Takes the first protocol of the new device. For "Existing Connections" the list is empty and
    // this selects nothing. Value(1) keeps the former protocol until the next exchange from the
    // controls.
    protocols.SetCurSel(0);
    ClearSchemeSelection();
}

// I2C connection ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CI2CConnectionPropPage, CBaseConnection)
    ON_CBN_SELCHANGE(IDC_DEVICE, OnDeviceChange)
END_MESSAGE_MAP()

CI2CConnectionPropPage::CI2CConnectionPropPage()
    : CBaseConnection(IDD_I2CCONNECTION_PAGE, "I2C Connection", "Connection Dialog\\I2CConnection",
                      {{"i2c_Device", "Parallel", "Parallel", IDC_DEVICE, ValueControl::List, {"Parallel", "USB"}}})
{
}

void CI2CConnectionPropPage::SaveToRegistry()
{
    // Takes the selected device from the control first, so that WriteValues does not store the
    // text of an earlier exchange.
    UpdateData(TRUE);
    WriteValues();
}

// Serial -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSerialConnection, CBaseConnection)
    ON_CBN_SELCHANGE(IDC_SER_PORT, OnSettingChange)
    ON_CBN_SELCHANGE(IDC_SER_BAUD, OnSettingChange)
    ON_CBN_SELCHANGE(IDC_SER_DATABIT, OnSettingChange)
    ON_CBN_SELCHANGE(IDC_SER_STOPBIT, OnSettingChange)
    ON_CBN_SELCHANGE(IDC_SER_PARITY, OnSettingChange)
    ON_EN_CHANGE(IDC_SER_READINTERVAL, OnSettingChange)
    ON_EN_CHANGE(IDC_SER_READMULTIPLIER, OnSettingChange)
    ON_EN_CHANGE(IDC_SER_READCONSTANT, OnSettingChange)
    ON_EN_CHANGE(IDC_SER_WRITEMULTIPLIER, OnSettingChange)
    ON_EN_CHANGE(IDC_SER_WRITECONSTANT, OnSettingChange)
    ON_BN_CLICKED(IDC_SER_RESTORE, OnRestoreDefaults)
END_MESSAGE_MAP()

CSerialConnection::CSerialConnection()
    : CBaseConnection(
          IDD_SERIAL_PAGE, "Serial", "Connection Dialog\\Serial",
          {{"ser_Port", "COM1", "COM1", IDC_SER_PORT, ValueControl::List,
            {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}},
           {"ser_Baud", "115200", "115200", IDC_SER_BAUD, ValueControl::List,
            {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200", "256000"}},
           {"ser_DataBit", "8", "8", IDC_SER_DATABIT, ValueControl::List, {"5", "6", "7", "8"}},
           {"ser_StopBit", "1", "1", IDC_SER_STOPBIT, ValueControl::List, {"1", "1.5", "2"}},
           {"ser_Parity", "None", "None", IDC_SER_PARITY, ValueControl::List, {"Even", "Odd", "None", "Mark", "Space"}},
           {"ser_ReadInterval", "0", "0", IDC_SER_READINTERVAL, ValueControl::Edit},
           {"ser_ReadMultiplier", "0", "0", IDC_SER_READMULTIPLIER, ValueControl::Edit},
           {"ser_ReadConstant", "0", "0", IDC_SER_READCONSTANT, ValueControl::Edit},
           {"ser_WriteMultiplier", "0", "0", IDC_SER_WRITEMULTIPLIER, ValueControl::Edit},
           {"ser_WriteConstant", "0", "0", IDC_SER_WRITECONSTANT, ValueControl::Edit}})
{
}

void CSerialConnection::OnRestoreDefaults()
{
    // Fetches the port, baud rate and other settings first; without this the exchange back below
    // would overwrite changes the user has just made.
    UpdateData(TRUE);
    // Indexes 5 to 9 are the five time-outs, from ser_ReadInterval to ser_WriteConstant. Adding or
    // moving a row of the table means changing these bounds.
    for (size_t timeout = 5; timeout < 10; ++timeout)
        Value(timeout) = "0";
    UpdateData(FALSE);
    // MFC ignores control notifications during UpdateData, so the edits' change handler does not
    // run and the scheme has to be cleared here.
    ClearSchemeSelection();
}

// Parallel ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CParallelConnection, CBaseConnection)
    ON_CBN_SELCHANGE(IDC_PORT_ADDRESS, OnSettingChange)
    ON_CBN_EDITCHANGE(IDC_PORT_ADDRESS, OnSettingChange)
    ON_CBN_SELCHANGE(IDC_PAR_CLOCKFREQ, OnSettingChange)
END_MESSAGE_MAP()

CParallelConnection::CParallelConnection()
    : CBaseConnection(IDD_PARALLEL_PAGE, "Parallel", "Connection Dialog\\Parallel",
                      {{"par_Port", "0x378", "0x378", IDC_PORT_ADDRESS, ValueControl::List, kPortAddresses},
                       {"par_ClockFreq", "60000", "60000", IDC_PAR_CLOCKFREQ, ValueControl::List, ClockFrequencies()}})
{
}

// Delays and buffer ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDelayProps, CBaseConnection)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SHORT_SPIN, OnShortSpin)
    ON_NOTIFY(UDN_DELTAPOS, IDC_LONG_SPIN, OnLongSpin)
    ON_EN_KILLFOCUS(IDC_SHORT_DELAY, OnShortKillFocus)
    ON_EN_KILLFOCUS(IDC_LONG_DELAY, OnLongKillFocus)
    ON_EN_CHANGE(IDC_BUF_ADDRESS, OnBufferChange)
    ON_EN_CHANGE(IDC_BUF_SIZE, OnBufferChange)
END_MESSAGE_MAP()

// The time-outs are milliseconds: a new key starts from the same time-outs as a value missing
// from a key, not from 1 ms and 10 ms.
CDelayProps::CDelayProps()
    : CBaseConnection(IDD_DELAYS_PAGE, "Delays and Buffer Size", "Connection Dialog\\Buffers and Delays",
                      {{"delay_ShortDelay", "1000", "1000"},
                       {"delay_LongDelay", "15000", "15000"},
                       {"delay_BufAddress", "", "4096", IDC_BUF_ADDRESS, ValueControl::Edit},
                       {"delay_BufSize", "", "4096", IDC_BUF_SIZE, ValueControl::Edit}})
{
}

BOOL CDelayProps::OnInitDialog()
{
    CBaseConnection::OnInitDialog();
    // The 32-bit range is needed because the 16-bit one ends at 32767. A spinner absent from the
    // template is skipped.
    for (int spin : {IDC_SHORT_SPIN, IDC_LONG_SPIN})
        if (CWnd* control = GetDlgItem(spin))
            static_cast<CSpinButtonCtrl*>(control)->SetRange32(0, kMaxDelay);
    UpdateData(FALSE);
    return TRUE;
}

void CDelayProps::DoDataExchange(CDataExchange* pDX)
{
    CBaseConnection::DoDataExchange(pDX);
    // Each range check directly follows the exchange of its own edit, because a failed check puts
    // the focus on the edit exchanged last. The value remains a text and NumberOf reads it: an
    // empty edit counts as 0 and passes, 120001 is refused.
    DDX_Text(pDX, IDC_SHORT_DELAY, Value(0));
    if (pDX->m_bSaveAndValidate)
        DDV_MinMaxInt(pDX, NumberOf(Value(0)), 0, kMaxDelay);
    DDX_Text(pDX, IDC_LONG_DELAY, Value(1));
    if (pDX->m_bSaveAndValidate)
        DDV_MinMaxInt(pDX, NumberOf(Value(1)), 0, kMaxDelay);
}

// Reads the edit itself and not the spinner's position, so a typed number is the starting point.
// The result 0 lets the spinner go on with its own move.
void CDelayProps::Step(int edit, NMHDR* header, LRESULT* result)
{
    const int delta = reinterpret_cast<NMUPDOWN*>(header)->iDelta;
    UpdateData(TRUE);
    CString text;
    GetDlgItemText(edit, text);
    const int value = NumberOf(text);
    // The step must not exceed the value, except upwards from 0: 1000 with -10 gives 990, 5 with
    // -10 stays 5, and 0 with 10 gives 10. The upper limit is not tested here but in
    // DoDataExchange.
    if ((value > 0 && value >= std::abs(delta)) || (value == 0 && delta > 0))
        SetDlgItemText(edit, Decimal(value + delta));
    else if (value < 0)
    {
        // A negative text is not stepped; it is removed and the user is put back into the edit.
        SetDlgItemText(edit, "");
        GetDlgItem(edit)->SetFocus();
    }
    ClearSchemeSelection();
    *result = 0;
}

void CDelayProps::RefuseNegative(int edit)
{
    // Runs when the edit loses the focus and sends it back for a text such as "-5", which is left
    // in place. An empty or non-numeric text reads as 0 and is accepted.
    CString text;
    GetDlgItemText(edit, text);
    if (NumberOf(text) < 0)
        GetDlgItem(edit)->SetFocus();
}

// PROMJet ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPROMJetPropPage, CBaseConnection)
    ON_CBN_SELCHANGE(IDC_PORT_ADDRESS, OnPortChange)
    ON_CBN_EDITCHANGE(IDC_PORT_ADDRESS, OnPortChange)
END_MESSAGE_MAP()

CPROMJetPropPage::CPROMJetPropPage()
    : CBaseConnection(IDD_PROMJET_PAGE, "PROMJet", "Connection Dialog\\PROMJet",
                      {{"pj_Port", "0x378", "0x378", IDC_PORT_ADDRESS, ValueControl::List, kPortAddresses}})
{
}

// Ethernet ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEthernetConnection, CBaseConnection)
    ON_EN_CHANGE(IDC_ETH_ADDRESS, OnSettingChange)
    ON_EN_CHANGE(IDC_ETH_PORT, OnSettingChange)
END_MESSAGE_MAP()

CEthernetConnection::CEthernetConnection()
    : CBaseConnection(IDD_ETHERNET_PAGE, "Ethernet", "Connection Dialog\\Ethernet",
                      {{"ethernet_Port", "8080", "8080", IDC_ETH_PORT, ValueControl::Edit},
                       {"ethernet_Address", "0.0.0.0", "0.0.0.0", IDC_ETH_ADDRESS, ValueControl::Edit}})
{
}
