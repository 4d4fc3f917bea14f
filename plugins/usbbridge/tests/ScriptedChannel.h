// A bridge channel that records what is sent and answers with scripted packets; a read past
// the script fails, as a read that timed out.
#pragma once

#include "usbbridge/BridgeChannel.h"

#include <deque>
#include <vector>

using Bytes = std::vector<uint8_t>;

class ScriptedChannel : public CKavrel::BridgeChannel {
public:
    void sendCommand(const CKavrel::UsbCommandBuffer& buffer) override
    {
        sent.emplace_back(buffer.data(), buffer.data() + buffer.size());
    }
    int readPacket(uint8_t* packet) override
    {
        if (packets.empty())
            return 0;
        const Bytes next = packets.front();
        packets.pop_front();
        std::copy(next.begin(), next.end(), packet);
        return static_cast<int>(next.size());
    }
    void readStatus() override { CKavrel::readStatusPacket(*this); }

    std::deque<Bytes> packets;
    std::vector<Bytes> sent;
};
