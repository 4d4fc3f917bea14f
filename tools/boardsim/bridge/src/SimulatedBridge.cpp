/*
 * Decodes a host command, performs it on the simulated I2C bus through a bit-level master, and
 * cuts the answer into packets. Everything happens inside receive, so the replies are already
 * queued when it returns and nextPacket only hands them out in order. Each bus operation ends with
 * a stop condition on every path, failures included, which leaves the bus free for the next
 * command.
 */
#include "boardsim/SimulatedBridge.h"

#include "boardsim/TestMaster.h"

#include <algorithm>
#include <utility>

namespace boardsim {

namespace {

// With the header byte this fills a 64-byte packet, and 63 is also the largest count that fits in
// the six bits below the lastPacket flag.
constexpr size_t maxPayload = 63;
constexpr uint8_t lastPacket = 0x40;
constexpr uint8_t failurePacket = 0x80;
// The longest DDC/CI reply the bridge reads: source, length byte, 32 data bytes, checksum.
constexpr size_t maxDdcReply = 35;

enum Command : uint8_t { I2cSequence = 0, SpeedQuery = 1, SpeedSelect = 2, DdcRead = 3 };

// The returned master keeps a reference to the bus and must not outlive it.
TestMaster masterOn(I2cBus& bus)
{
    return TestMaster([&bus](bool sda, bool scl) { bus.setMasterLines(sda, scl); },
                      [&bus] { return bus.sda(); }, [&bus] { return bus.scl(); });
}

} // namespace

std::vector<SimulatedBridge::Bytes> SimulatedBridge::takeCommands()
{
    return std::exchange(m_commands, {});
}

std::optional<SimulatedBridge::Bytes> SimulatedBridge::nextPacket()
{
    if (m_packets.empty())
        return std::nullopt;
    Bytes packet = std::move(m_packets.front());
    m_packets.pop_front();
    return packet;
}

void SimulatedBridge::receive(const uint8_t* data, size_t size)
{
    // Recorded before the checks, so malformed commands and those sent to a silent bridge are
    // listed too.
    m_commands.emplace_back(data, data + size);
    // The first two bytes, high byte first, count all that follows them, including the command
    // byte. 00 02 02 01 is four bytes long and selects speed index 1.
    if (size < 3 || static_cast<size_t>(data[0] << 8 | data[1]) != size - 2) {
        queueFailure();
        return;
    }
    const uint8_t* payload = data + 3;
    const size_t payloadSize = size - 3;
    switch (data[2]) {
    case I2cSequence:
        runSequence(payload, payloadSize);
        break;
    case SpeedQuery: {
        Bytes reply{0, static_cast<uint8_t>(m_speeds.size())};
        for (unsigned kHz : m_speeds) {
            // Low byte first, unlike the length in the command: 400 is sent as 90 01.
            reply.push_back(static_cast<uint8_t>(kHz));
            reply.push_back(static_cast<uint8_t>(kHz >> 8));
        }
        queueReply(reply);
        break;
    }
    case SpeedSelect:
        if (payloadSize == 1 && payload[0] < m_speeds.size()) {
            m_selected = payload[0];
            // An empty payload still yields one packet, the bare header 40, as the
            // acknowledgement.
            queueReply({});
        } else {
            queueFailure();
        }
        break;
    case DdcRead:
        if (payloadSize == 1)
            runDdcRead(payload[0]);
        else
            queueFailure();
        break;
    default:
        queueFailure();
    }
}

void SimulatedBridge::runSequence(const uint8_t* tokens, size_t count)
{
    TestMaster master = masterOn(m_board.i2c());
    Bytes read;
    for (size_t at = 0; at < count;) {
        const uint8_t token = tokens[at++];
        // The top two bits of a token give its kind and the low six a byte count; 82 means write
        // the next two bytes.
        const size_t n = token & 0x3F;
        switch (token & 0xC0) {
        case 0x00:
            master.start();
            break;
        case 0x80:
            // The position never passes count, so the subtraction cannot wrap.
            if (n > count - at) {
                master.stop();
                queueFailure();
                return;
            }
            for (size_t i = 0; i < n; ++i) {
                // A byte the device does not acknowledge ends the sequence, and bytes read so far
                // are dropped.
                if (!master.write(tokens[at + i])) {
                    master.stop();
                    queueFailure();
                    return;
                }
            }
            at += n;
            break;
        // Reads longer than 63 bytes are split over tokens: 7F 41 reads 64 bytes and refuses
        // acknowledgement only on the last.
        case 0x40: {
            // The last byte before anything but another read is not acknowledged.
            const bool moreReads = at < count && (tokens[at] & 0xC0) == 0x40;
            for (size_t i = 0; i < n; ++i)
                read.push_back(master.read(i + 1 < n || moreReads));
            break;
        }
        // The stop token (top bits C0) ends the sequence; tokens after it are not looked at.
        default:
            master.stop();
            queueReply(read);
            return;
        }
    }
    // A sequence without its stop token is cut short.
    master.stop();
    queueFailure();
}

void SimulatedBridge::runDdcRead(uint8_t address)
{
    TestMaster master = masterOn(m_board.i2c());
    master.start();
    if (!master.write(address | 1)) {
        master.stop();
        queueFailure();
        return;
    }
    Bytes reply{master.read(true)};
    reply.push_back(master.read(true));
    // The low seven bits of the length byte count the data, and one more byte is the checksum: 82
    // leaves 3 bytes to read. The cap keeps a wrong length such as FF from reading more than 33.
    const size_t rest = std::min<size_t>((reply[1] & 0x7F) + 1, maxDdcReply - 2);
    for (size_t i = 0; i < rest; ++i)
        reply.push_back(master.read(i + 1 < rest));
    master.stop();
    queueReply(reply);
}

void SimulatedBridge::queueReply(const Bytes& payload)
{
    if (m_silent)
        return;
    size_t at = 0;
    // The body runs at least once, so an empty payload gets its packet. A payload of 64 bytes goes
    // out with headers 3F and 41, one of 63 with the single header 7F.
    do {
        const size_t n = std::min(maxPayload, payload.size() - at);
        const bool last = at + n == payload.size();
        Bytes packet{static_cast<uint8_t>((last ? lastPacket : 0) | n)};
        packet.insert(packet.end(), payload.begin() + at, payload.begin() + at + n);
        m_packets.push_back(std::move(packet));
        at += n;
    } while (at < payload.size());
}

void SimulatedBridge::queueFailure()
{
    if (!m_silent)
        m_packets.push_back({failurePacket});
}

} // namespace boardsim
