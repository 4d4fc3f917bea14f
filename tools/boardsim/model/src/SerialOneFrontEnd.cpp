/*
 * Carries firmware messages over a serial byte stream as frames of a length byte, a payload and a
 * checksum. Incoming bytes collect in m_pending until a frame is complete; a frame with a good
 * checksum goes to the firmware, and its answer is framed in turn.
 */
#include "boardsim/SerialOneFrontEnd.h"

#include <numeric>
#include <stdexcept>

namespace boardsim {

SerialOneFrontEnd::SerialOneFrontEnd(std::shared_ptr<ChipFirmware> firmware, Prints prints)
    : m_firmware(std::move(firmware)), m_prints(std::move(prints))
{
}

void SerialOneFrontEnd::appendFramed(Bytes& answers, const Bytes& payload) const
{
    // Skips what cannot be framed, so that frame() does not throw in the middle of an exchange.
    if (payload.empty() || payload.size() > 253)
        return;
    const Bytes framed = frame(payload);
    answers.insert(answers.end(), framed.begin(), framed.end());
}

uint8_t SerialOneFrontEnd::checksum(Bytes::const_iterator first, Bytes::const_iterator last)
{
    return static_cast<uint8_t>(0x100 - (std::accumulate(first, last, 0u) & 0xFF));
}

SerialOneFrontEnd::Bytes SerialOneFrontEnd::frame(const Bytes& payload)
{
    if (payload.size() > 253)
        throw std::length_error("serial-one payload over 253 bytes");
    // The length counts itself and the checksum, which limits the payload to 253 bytes. Payload 06
    // 12 34 becomes 05 06 12 34 AF, whose sum is 0 modulo 256.
    Bytes framed{static_cast<uint8_t>(payload.size() + 2)};
    framed.insert(framed.end(), payload.begin(), payload.end());
    framed.push_back(checksum(framed.begin(), framed.end()));
    return framed;
}

SerialOneFrontEnd::Bytes SerialOneFrontEnd::received(const uint8_t* data, size_t count)
{
    m_pending.insert(m_pending.end(), data, data + count);
    Bytes answers;
    size_t start = 0;
    while (start < m_pending.size()) {
        const size_t length = m_pending[start];
        // No frame is shorter than 2, so one byte is skipped to look for the next start.
        if (length < 2) {
            ++start;
            continue;
        }
        if (m_pending.size() - start < length)
            break;
        const auto first = m_pending.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = first + static_cast<std::ptrdiff_t>(length) - 1;
        if (*last == checksum(first, last)) {
            const Bytes answer = m_firmware->answer(Bytes(first + 1, last));
            // Prints are fetched only when there is an answer, and go out ahead of it.
            if (!answer.empty() && m_prints) {
                for (const Bytes& print : m_prints())
                    appendFramed(answers, print);
            }
            appendFramed(answers, answer);
        }
        // A frame with a bad checksum is dropped whole, without a reply.
        start += length;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(start));
    return answers;
}

} // namespace boardsim
