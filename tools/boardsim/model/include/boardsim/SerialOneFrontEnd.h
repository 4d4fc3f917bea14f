// The chip firmware behind the board's byte pipe in serial-one framing: a length byte (payload
// + 2), the payload and a checksum byte bringing the frame's sum to 0 modulo 256. Each valid
// frame's payload goes to the firmware; a non-empty answer goes back framed the same way. A
// frame with a wrong checksum is dropped whole, a length byte below 2 alone. The chip's prints
// due ahead of an answer (from `prints`, when given) go out first, each in a frame of its own.
// Not thread-safe: the Board's lock guards it.
#pragma once

#include "boardsim/ChipFirmware.h"

#include <functional>
#include <memory>
#include <vector>

namespace boardsim {

class SerialOneFrontEnd {
public:
    using Bytes = ChipFirmware::Bytes;

    // The messages the chip sends ahead of the answer just made.
    using Prints = std::function<std::vector<Bytes>()>;

    explicit SerialOneFrontEnd(std::shared_ptr<ChipFirmware> firmware, Prints prints = nullptr);

    // Takes the host's bytes; returns the framed answers of the frames they complete.
    Bytes received(const uint8_t* data, size_t count);

    // The frame of `payload` (at most 253 bytes).
    static Bytes frame(const Bytes& payload);
    // The byte bringing the sum of [first, last) and itself to 0 modulo 256.
    static uint8_t checksum(Bytes::const_iterator first, Bytes::const_iterator last);

private:
    void appendFramed(Bytes& answers, const Bytes& payload) const;

    std::shared_ptr<ChipFirmware> m_firmware;
    Prints m_prints;
    Bytes m_pending;
};

} // namespace boardsim
