/*
 * Keeps the speeds a bridge reports and switches between them by index. A query fills the table
 * that choose and selectIndex depend on, so it must come first.
 */
#include "usbbridge/SpeedTable.h"

#include "usbbridge/BridgeCommands.h"
#include "usbbridge/EUSB.h"

#include <cstdlib>

namespace CKavrel {

void SpeedTable::query(BridgeChannel& channel)
{
    // Cleared before the exchange, so a failed query leaves an empty table.
    m_speeds.clear();
    UsbCommandBuffer buffer;
    buildSpeedQuery(buffer);
    channel.sendSetting(buffer);
    uint8_t reply[BridgeChannel::packetSize];
    const size_t received = readReply(channel, sizeof reply, reply);
    if (received < 2)
        throw EUSB(SpeedQueryFailed);
    const size_t announced = reply[1];
    // Two bytes per speed, low byte first, after a 2-byte head: 6 bytes received carry two speeds,
    // and 0x90 0x01 gives 400 kHz, stored as 400000.
    const size_t carried = (received - 2) / 2;
    for (size_t i = 0; i < announced && i < carried; ++i) {
        const unsigned kHz = reply[2 + 2 * i] | (reply[3 + 2 * i] << 8);
        m_speeds.push_back(static_cast<int32_t>(kHz * 1000));
    }
}

int SpeedTable::choose(int32_t frequency) const
{
    // With 100000 and 400000 in the table, 250000 ties at 150000 and keeps index 0.
    int64_t best = frequency;
    int result = -1;
    for (size_t i = 0; i < m_speeds.size(); ++i) {
        const int64_t distance = std::llabs(static_cast<int64_t>(m_speeds[i]) - frequency);
        if (distance < best) {
            best = distance;
            result = static_cast<int>(i);
        }
    }
    if (result < 0)
        throw EUSB(SpeedQueryFailed);
    return result;
}

void SpeedTable::selectIndex(BridgeChannel& channel, int index)
{
    if (index == m_selected)
        return;
    if (index < 0 || static_cast<size_t>(index) >= m_speeds.size())
        throw EUSB(InvalidSpeedIndex);
    UsbCommandBuffer buffer;
    buildSpeedSelect(buffer, static_cast<uint8_t>(index));
    channel.sendSetting(buffer);
    channel.readStatus();
    // Recorded only after the bridge confirms, so a selection that throws is sent again next time.
    m_selected = index;
}

} // namespace CKavrel
