/*
 * Answers request messages through a table of handlers keyed by the first byte of the message. The
 * registers behind requests 0x46 and 0x47 are a sparse map, with an optional window that takes
 * over the addresses it holds. An empty reply stands for no answer throughout. Armed faults are
 * applied after the handler has run, so the request still has its effect when the answer is
 * spoilt.
 */
#include "boardsim/ChipFirmware.h"

#include "boardsim/RamFirmware.h"
#include "boardsim/RegisterFirmware.h"
#include "boardsim/ResetFirmware.h"

#include <utility>

namespace boardsim {

namespace {

// The register request's entries: A address bytes, then N, then (writes) N value bytes.
struct RequestReader {
    // A reference and not a copy, so the message must outlive the reader.
    const std::vector<uint8_t>& bytes;
    size_t position;

    bool atEnd() const { return position >= bytes.size(); }
    // Reads a big-endian number of count bytes, so 12 34 becomes 0x1234. If too few bytes are left
    // it returns false and changes neither the position nor the value.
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

// The handlers capture this, so they are valid only while the object stays at its address.
ChipFirmware::ChipFirmware()
{
    setHandler(0x30, [this](const Bytes& message) { return deviceId(message); });
    setHandler(0x46, [this](const Bytes& message) { return registerRequest(message); });
    setHandler(0x47, [this](const Bytes& message) { return registerRequest(message); });
    for (uint8_t control : {0x07, 0x09, 0x0A, 0x11, 0x12, 0x1D, 0x20, 0x54})
        setHandler(control, [](const Bytes&) { return Bytes{kWriteDone}; });
    // These three run after the basic handlers are in place, because setHandler replaces whatever
    // is registered: a request set again here overrides the one above.
    m_memory = std::make_unique<RamFirmware>(*this);
    addFixedRegisterRequests(*this);
    addResetDefault(*this);
}

// Defined here, where RamFirmware is a complete type, as deleting it through the unique_ptr
// requires.
ChipFirmware::~ChipFirmware() = default;

void ChipFirmware::injectFault(Fault fault, unsigned count, unsigned passing)
{
    // Either "none" or a count of 0 clears all three fields, so answer only has to look at the
    // count.
    m_fault = count == 0 ? Fault::none : fault;
    m_faultCount = m_fault == Fault::none ? 0 : count;
    m_faultPassing = m_faultCount == 0 ? 0 : passing;
}

ChipFirmware::Bytes ChipFirmware::answer(const Bytes& message)
{
    if (message.empty())
        return {};
    // Recorded before the lookup, so the log also shows requests that no handler knows.
    m_received.push_back(message);
    const auto found = m_handlers.find(message[0]);
    Bytes reply = found == m_handlers.end() ? Bytes{} : found->second(message);
    // A request without an answer uses up neither the fault count nor the passing count.
    if (m_faultCount == 0 || reply.empty())
        return reply;
    if (m_faultPassing > 0) {
        --m_faultPassing;
        return reply;
    }
    // Copied first because the last use resets m_fault, and the switch would then see none.
    const Fault fault = m_fault;
    if (--m_faultCount == 0)
        m_fault = Fault::none;
    switch (fault) {
    case Fault::nak:
        return {kNak};
    case Fault::wrongLength:
        reply.push_back(0x00);
        return reply;
    case Fault::wrongFirst:
        reply[0] ^= 0xFF;
        return reply;
    case Fault::wrongEcho:
        // A one-byte reply has no second byte to change; it goes out whole, though the fault is
        // still counted as used.
        if (reply.size() > 1)
            reply[1] ^= 0x01;
        return reply;
    case Fault::none:
        break;
    }
    return reply;
}

void ChipFirmware::setHandler(uint8_t request, Handler handler)
{
    m_handlers[request] = std::move(handler);
}

// Returns a copy, empty if the request is unknown, so the caller must test it before calling. With
// it new code can keep the present handler and wrap it in another.
ChipFirmware::Handler ChipFirmware::handler(uint8_t request) const
{
    const auto found = m_handlers.find(request);
    return found == m_handlers.end() ? Handler() : found->second;
}

ChipFirmware::Bytes ChipFirmware::deviceId(const Bytes&) const
{
    Bytes reply{0x30};
    reply.insert(reply.end(), m_id.begin(), m_id.end());
    return reply;
}

// Serves reads (0x46) and writes (0x47), each with several entries. 46 02 10 00 04 uses two-byte
// addresses and reads four registers from 0x1000; the values follow a leading 0x46.
ChipFirmware::Bytes ChipFirmware::registerRequest(const Bytes& message)
{
    const uint8_t request = message[0];
    if (message.size() < 2 || message[1] == 0 || message[1] > 4)
        return {};
    const size_t addressBytes = message[1];
    RequestReader reader{message, 2};
    Bytes readBack{0x46};
    // Writes are collected and applied only after the whole message has parsed, so a truncated
    // last entry leaves the registers unchanged.
    std::vector<std::pair<uint32_t, Bytes>> writes;
    while (!reader.atEnd()) {
        uint32_t address = 0;
        uint32_t count = 0;
        if (!reader.take(addressBytes, address) || !reader.take(1, count))
            return {};
        if (request == 0x46) {
            const Bytes bytes = registers(address, count);
            readBack.insert(readBack.end(), bytes.begin(), bytes.end());
            continue;
        }
        if (reader.position + count > message.size())
            return {};
        writes.emplace_back(address, Bytes(message.begin() + static_cast<long>(reader.position),
                                           message.begin() + static_cast<long>(reader.position + count)));
        reader.position += count;
    }
    if (request == 0x46)
        return readBack;
    for (const auto& [address, values] : writes)
        setRegisters(address, values);
    return {kWriteDone};
}

void ChipFirmware::setRegisters(uint32_t address, const Bytes& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        // Decided for each byte, so one block can lie partly inside the window and partly outside.
        if (m_window && m_window->holds(at))
            m_window->set(at, values[i]);
        else
            m_registers[at] = values[i];
    }
}

ChipFirmware::Bytes ChipFirmware::registers(uint32_t address, size_t count) const
{
    Bytes values;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        if (m_window && m_window->holds(at)) {
            values.push_back(m_window->get(at));
            continue;
        }
        const auto found = m_registers.find(at);
        // A register that was never written reads as 0, and reading it adds no entry to the map.
        values.push_back(found == m_registers.end() ? 0 : found->second);
    }
    return values;
}

} // namespace boardsim
