/*
 * Fills the speed list from the bridge each time the page loads its values, and keeps the choice
 * as an index into that list. Loading reads the stored value first and then asks the bridge
 * through QuerySpeeds. A failed query leaves the combo box disabled, and saving takes that state
 * as the sign to write the loaded value back unchanged.
 */
#include "UsbSpeedPage.h"

#include "UsbBridge.h"
#include "resource.h"

namespace {

constexpr const char* kStoredValueShown = "The value stored in the registry is displayed.";
const std::vector<uint8_t> kSpeedListRequest = {0x00, 0x01, 0x01};

} // namespace

CUSB_I2CSettings::CUSB_I2CSettings()
    : CBaseConnection(IDD_USB_PAGE, "USB", "Connection Dialog\\USB To I2C Settings", {{"usb_Speed", "450000", "0"}})
{
}

BOOL CUSB_I2CSettings::OnInitDialog()
{
    ClearSchemeSelection();
    return CBaseConnection::OnInitDialog();
}

void CUSB_I2CSettings::LoadFromRegistry()
{
    ReadValue(m_table[0].name, Value(0), m_table[0].valueDefault);
    if (!QuerySpeeds())
        return;
    CComboBox& speeds = Combo(IDC_USB_SPEED);
    const int index = NumberOf(Value(0));
    // The registry default 450000 is no index into the list, so it fails this check and the entry
    // the bridge named as current stays selected.
    if (index >= 0 && index < speeds.GetCount())
        speeds.SetCurSel(index);
}

void CUSB_I2CSettings::SaveToRegistry()
{
    CComboBox& speeds = Combo(IDC_USB_SPEED);
    // Without the bridge's list the stored choice stays what it was, not an empty text.
    if (speeds.IsWindowEnabled())
        Value(0) = Decimal(speeds.GetCurSel());
    WriteValue(m_table[0].name, Value(0));
}

bool CUSB_I2CSettings::QuerySpeeds()
{
    CComboBox& speeds = Combo(IDC_USB_SPEED);
    CWnd* saveAs = GetDlgItem(IDC_SAVEAS_BUTTON);
    speeds.ResetContent();
    try
    {
        // Local to the try block, so the pipe and the device are given back before the handler
        // below runs.
        I2cBridge bridge(CKavrel::makeEzUsbDriver());
        bridge.Write(kSpeedListRequest);
        uint8_t reply[64] = {};
        const int count = bridge.Read(reply);
        if (count < 3)
        {
            AfxMessageBox("Could not read speeds.", MB_OK);
            return true;
        }
        SpeedReply list = ParseSpeedReply(reply, count);
        for (unsigned hz : list.hz)
            speeds.AddString(Decimal(static_cast<int>(hz)));
        if (list.current >= 0)
            speeds.SetCurSel(list.current);
        speeds.EnableWindow(TRUE);
        if (saveAs)
            saveAs->EnableWindow(TRUE);
        return true;
    }
    catch (const UsbBridgeFailure& failure)
    {
        // The reason ends in blanks, so the second sentence can follow it directly.
        CString reason = *failure.what() ? failure.what() : "Could not retrieve speeds from the USB device.  ";
        SetDlgItemText(IDC_USB_MESSAGE, reason + kStoredValueShown);
        speeds.EnableWindow(FALSE);
        if (saveAs)
            saveAs->EnableWindow(FALSE);
        return false;
    }
}
