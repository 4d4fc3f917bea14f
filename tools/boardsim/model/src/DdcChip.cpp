#include "boardsim/DdcChip.h"

namespace boardsim {

namespace {

constexpr uint8_t kHostSource = 0x51;
constexpr uint8_t kHostVirtual = 0x50;
constexpr uint8_t kLengthFlag = 0x80;
constexpr uint8_t kReleased = 0xFF;
constexpr uint8_t kDdc2BiMark = 0xC2;
constexpr uint8_t kWriteDone = 0x0C;

// The register request's entries: A address bytes, then N, then (writes) N value bytes.
struct RequestReader {
    const std::vector<uint8_t>& bytes;
    size_t position;

    bool atEnd() const { return position >= bytes.size(); }
    bool take(size_t count, uint32_t& value)
    {
        if (position + count > bytes.size())
            return false;
        value = 0;
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | bytes[position++];
        return true;
    }
};

} // namespace

DdcChip::DdcChip(uint8_t address7) : m_address8(static_cast<uint8_t>(address7 << 1)) {}

bool DdcChip::begin(bool read)
{
    if (!read) {
        m_written.clear();
        m_writing = true;
        return true;
    }
    if (m_silent)
        return false;
    if (!m_pending.empty() && std::chrono::steady_clock::now() >= m_readyAt) {
        m_current.swap(m_pending);
        m_pending.clear();
    } else {
        m_current = replyFrame({});
    }
    m_position = 0;
    return true;
}

bool DdcChip::write(uint8_t value)
{
    m_written.push_back(value);
    return true;
}

uint8_t DdcChip::read()
{
    return m_position < m_current.size() ? m_current[m_position++] : kReleased;
}

void DdcChip::end()
{
    if (m_writing) {
        m_writing = false;
        takeFrame();
    }
}

void DdcChip::takeFrame()
{
    const std::vector<uint8_t>& frame = m_written;
    if (frame.size() < 3 || frame[0] != kHostSource || (frame[1] & kLengthFlag) == 0 ||
        frame.size() != static_cast<size_t>(frame[1] & 0x7F) + 3) {
        ++m_rejected;
        return;
    }
    uint8_t checksum = m_address8;
    for (size_t i = 0; i + 1 < frame.size(); ++i)
        checksum ^= frame[i];
    const std::vector<uint8_t> payload(frame.begin() + 2, frame.end() - 1);
    if (checksum != frame.back() || payload.size() < 4 || payload[0] != kDdc2BiMark || payload[1] != 0 ||
        payload[2] != 0 || payload[3] != payload.size() - 2) {
        ++m_rejected;
        return;
    }
    const std::vector<uint8_t> response = answer(std::vector<uint8_t>(payload.begin() + 4, payload.end()));
    if (response.empty()) {
        ++m_rejected;
        return;
    }
    ++m_answered;
    std::vector<uint8_t> wrapped{kDdc2BiMark, 0, 0, static_cast<uint8_t>(response.size() + 2)};
    wrapped.insert(wrapped.end(), response.begin(), response.end());
    m_pending = replyFrame(wrapped);
    m_readyAt = std::chrono::steady_clock::now() + m_busy;
    m_silent = false;

    const Fault fault = m_faultCount > 0 ? m_fault : Fault::none;
    if (m_faultCount > 0)
        --m_faultCount;
    switch (fault) {
    case Fault::nullReply:
        m_pending = replyFrame({});
        break;
    case Fault::badChecksum:
        m_pending.back() ^= 0x5A;
        break;
    case Fault::badLength:
        m_pending[1] = static_cast<uint8_t>(kLengthFlag | ((m_pending[1] + 3) & 0x7F));
        break;
    case Fault::late:
        m_readyAt += m_faultDelay;
        break;
    case Fault::noReply:
        m_pending.clear();
        m_silent = true;
        break;
    case Fault::none:
        break;
    }
}

std::vector<uint8_t> DdcChip::replyFrame(const std::vector<uint8_t>& payload) const
{
    std::vector<uint8_t> reply{m_address8, static_cast<uint8_t>(kLengthFlag | (payload.size() & 0x7F))};
    reply.insert(reply.end(), payload.begin(), payload.end());
    uint8_t checksum = kHostVirtual;
    for (uint8_t value : reply)
        checksum ^= value;
    reply.push_back(checksum);
    return reply;
}

std::vector<uint8_t> DdcChip::answer(const std::vector<uint8_t>& message)
{
    if (message.empty())
        return {};
    const uint8_t request = message[0];
    if (request == 0x30) {
        std::vector<uint8_t> reply{0x30};
        reply.insert(reply.end(), m_id.begin(), m_id.end());
        return reply;
    }
    if ((request != 0x46 && request != 0x47) || message.size() < 2 || message[1] == 0 || message[1] > 4)
        return {};
    const size_t addressBytes = message[1];
    RequestReader reader{message, 2};
    std::vector<uint8_t> readBack{0x46};
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> writes;
    while (!reader.atEnd()) {
        uint32_t address = 0;
        uint32_t count = 0;
        if (!reader.take(addressBytes, address) || !reader.take(1, count))
            return {};
        if (request == 0x46) {
            const std::vector<uint8_t> bytes = registers(address, count);
            readBack.insert(readBack.end(), bytes.begin(), bytes.end());
            continue;
        }
        if (reader.position + count > message.size())
            return {};
        writes.emplace_back(address, std::vector<uint8_t>(message.begin() + static_cast<long>(reader.position),
                                                          message.begin() + static_cast<long>(reader.position + count)));
        reader.position += count;
    }
    if (request == 0x46)
        return readBack;
    for (const auto& [address, values] : writes)
        setRegisters(address, values);
    return {kWriteDone};
}

void DdcChip::setRegisters(uint32_t address, const std::vector<uint8_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        m_registers[address + static_cast<uint32_t>(i)] = values[i];
}

std::vector<uint8_t> DdcChip::registers(uint32_t address, size_t count) const
{
    std::vector<uint8_t> values;
    for (size_t i = 0; i < count; ++i) {
        const auto found = m_registers.find(address + static_cast<uint32_t>(i));
        values.push_back(found == m_registers.end() ? 0 : found->second);
    }
    return values;
}

void DdcChip::injectFault(Fault fault, unsigned count, std::chrono::milliseconds delay)
{
    m_fault = fault;
    m_faultCount = count;
    m_faultDelay = delay;
}

} // namespace boardsim
