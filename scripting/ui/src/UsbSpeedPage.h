// The "USB" page: the I2C clock of the USB-to-I2C bridge, chosen from the speeds the bridge
// reports; "usb_Speed" holds the index of the chosen entry.
#pragma once

#include "BaseConnection.h"

class CUSB_I2CSettings : public CBaseConnection
{
public:
    CUSB_I2CSettings();
    void LoadFromRegistry() override;
    void SaveToRegistry() override;

protected:
    BOOL OnInitDialog() override;

private:
    // Fills the speed list from the bridge; false, with the reason in text area 333, when the
    // bridge could not be asked.
    bool QuerySpeeds();
};
