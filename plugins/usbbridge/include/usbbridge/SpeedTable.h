// The bridge's I2C speeds as it reports them, and the one selected.
#pragma once

#include "usbbridge/BridgeChannel.h"

#include <cstdint>
#include <vector>

namespace CKavrel {

class SpeedTable {
public:
    // Asks the bridge for its speeds and replaces the table; throws EUSB(25) for a reply of
    // fewer than 2 bytes. Speeds the reply announces but does not carry are left out.
    void query(BridgeChannel& channel);
    // The index of the speed strictly closest to the frequency, the lower index on a tie;
    // throws EUSB(25) when none lies closer than the frequency itself.
    int choose(int32_t frequency) const;
    // Sends the selection unless it is already the selected one; EUSB(26) beyond the table.
    void selectIndex(BridgeChannel& channel, int index);
    void select(BridgeChannel& channel, int32_t frequency) { selectIndex(channel, choose(frequency)); }

    const std::vector<int32_t>& speeds() const { return m_speeds; }
    int selected() const { return m_selected; }

private:
    std::vector<int32_t> m_speeds;   // Hz, in the bridge's order
    int m_selected = -1;
};

} // namespace CKavrel
