/*
 * An I2C slave that carries firmware messages in DDC frames. A write is collected byte by byte
 * and, when the transfer ends, checked, unwrapped and given to the firmware; the answer is framed
 * and kept until a later read. Each read chooses its frame at the start: unasked messages first,
 * then the answer if it is ready, otherwise an empty frame. Injected faults alter the stored
 * answer or its timing, and only requests that the firmware answered use them up.
 */
#include "boardsim/DdcChip.h"

#include <utility>

namespace boardsim {

namespace {

constexpr uint8_t kHostSource = 0x51;
constexpr uint8_t kHostVirtual = 0x50;
constexpr uint8_t kLengthFlag = 0x80;
constexpr uint8_t kReleased = 0xFF;
constexpr uint8_t kDdc2BiMark = 0xC2;

} // namespace

// The address is kept in its shifted wire form, 0x37 becoming 0x6E, because the checksums include
// that byte. A null firmware is replaced by a new one of the chip's own.
DdcChip::DdcChip(uint8_t address7, std::shared_ptr<ChipFirmware> firmware)
    : m_address8(static_cast<uint8_t>(address7 << 1)),
      m_firmware(firmware ? std::move(firmware) : std::make_shared<ChipFirmware>())
{
}

SmtChip& DdcChip::addSmtSide(I2cBus& behind)
{
    if (!m_smt) {
        m_smt = std::make_shared<SmtChip>(behind);
        // The handler is stored in the firmware, which may be shared and outlive this chip, so it
        // holds the side weakly and gives no answer once the side is gone.
        std::weak_ptr<SmtChip> side = m_smt;
        m_firmware->setHandler(0xFE, [side](const ChipFirmware::Bytes& message) {
            const std::shared_ptr<SmtChip> smt = side.lock();
            return smt ? smt->message(message) : ChipFirmware::Bytes{};
        });
    }
    return *m_smt;
}

bool DdcChip::begin(bool read)
{
    if (!read) {
        m_written.clear();
        m_writing = true;
        return true;
    }
    // Only reads are refused. Writes still get through, and the next answered request ends the
    // silence.
    if (m_silent)
        return false;
    m_position = 0;
    m_current = takeUnasked();
    if (!m_current.empty())
        return true;
    if (!m_pending.empty() && std::chrono::steady_clock::now() >= m_readyAt) {
        // Moving the answer out means it can be read once; a further read gets the empty frame,
        // which for address 0x37 is 6E 80 BE.
        m_current.swap(m_pending);
        m_pending.clear();
    } else {
        m_current = replyFrame({});
    }
    return true;
}

std::vector<uint8_t> DdcChip::takeUnasked()
{
    if (!m_unasked.empty()) {
        std::vector<uint8_t> frame = messageFrame(m_unasked.front());
        m_unasked.pop_front();
        return frame;
    }
    // Unlike the queued messages, this one is not removed, so it fills each read until the time is
    // up and holds back the answer meanwhile.
    if (!m_repeated.empty() && std::chrono::steady_clock::now() < m_repeatUntil)
        return messageFrame(m_repeated);
    return {};
}

void DdcChip::printBeforeNextReply(std::vector<uint8_t> message)
{
    m_beforeNextReply.push_back(std::move(message));
}

std::vector<std::vector<uint8_t>> DdcChip::takePrintsBeforeReply()
{
    std::vector<std::vector<uint8_t>> prints(m_beforeNextReply.begin(), m_beforeNextReply.end());
    m_beforeNextReply.clear();
    return prints;
}

void DdcChip::sendUnasked(std::vector<uint8_t> message)
{
    m_unasked.push_back(std::move(message));
}

void DdcChip::printFor(std::vector<uint8_t> message, std::chrono::milliseconds duration)
{
    m_repeated = std::move(message);
    m_repeatFor = duration;
    m_repeatArmed = true;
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
    // The end of a read needs no work; the flag keeps it from handling the last written frame
    // again.
    if (m_writing) {
        m_writing = false;
        takeFrame();
    }
}

void DdcChip::takeFrame()
{
    const std::vector<uint8_t>& frame = m_written;
    // The length byte counts the payload without the source, itself and the checksum, hence the 3.
    // At address 0x37 the message 30 arrives as 51 85 C2 00 00 03 30 4B: five payload bytes, eight
    // in all.
    if (frame.size() < 3 || frame[0] != kHostSource || (frame[1] & kLengthFlag) == 0 ||
        frame.size() != static_cast<size_t>(frame[1] & 0x7F) + 3) {
        ++m_rejected;
        return;
    }
    // The checksum also covers the address byte, which the bus consumes and which is not in the
    // frame, so the sum starts from it.
    uint8_t checksum = m_address8;
    for (size_t i = 0; i + 1 < frame.size(); ++i)
        checksum ^= frame[i];
    const std::vector<uint8_t> payload(frame.begin() + 2, frame.end() - 1);
    if (checksum != frame.back() || payload.size() < 4 || payload[0] != kDdc2BiMark || payload[1] != 0 ||
        payload[2] != 0 || payload[3] != payload.size() - 2) {
        ++m_rejected;
        return;
    }
    const std::vector<uint8_t> response = m_firmware->answer(std::vector<uint8_t>(payload.begin() + 4, payload.end()));
    if (response.empty()) {
        ++m_rejected;
        return;
    }
    ++m_answered;
    m_pending = messageFrame(response);
    // The prints join the unasked queue, so reads deliver them before the answer even if it is
    // ready.
    for (std::vector<uint8_t>& print : takePrintsBeforeReply())
        m_unasked.push_back(std::move(print));
    if (m_repeatArmed) {
        m_repeatArmed = false;
        m_repeatUntil = std::chrono::steady_clock::now() + m_repeatFor;
    }
    m_readyAt = std::chrono::steady_clock::now() + m_busy;
    m_silent = false;

    const Fault fault = m_faultCount > 0 ? m_fault : Fault::none;
    // Counted down after the early returns above, so rejected frames do not use up a fault.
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
        // Raises the stated length by 3, for example 0x85 to 0x88, and leaves the bytes and
        // checksum alone.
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

std::vector<uint8_t> DdcChip::messageFrame(const std::vector<uint8_t>& message) const
{
    // The inner length counts two bytes more than the message, matching the check in takeFrame.
    std::vector<uint8_t> wrapped{kDdc2BiMark, 0, 0, static_cast<uint8_t>(message.size() + 2)};
    wrapped.insert(wrapped.end(), message.begin(), message.end());
    return replyFrame(wrapped);
}

std::vector<uint8_t> DdcChip::replyFrame(const std::vector<uint8_t>& payload) const
{
    std::vector<uint8_t> reply{m_address8, static_cast<uint8_t>(kLengthFlag | (payload.size() & 0x7F))};
    reply.insert(reply.end(), payload.begin(), payload.end());
    // Replies start the sum from 0x50, the host's virtual address, instead of the chip's own; the
    // chip's address is in the frame as its first byte.
    uint8_t checksum = kHostVirtual;
    for (uint8_t value : reply)
        checksum ^= value;
    reply.push_back(checksum);
    return reply;
}

void DdcChip::injectFault(Fault fault, unsigned count, std::chrono::milliseconds delay)
{
    m_fault = fault;
    m_faultCount = count;
    m_faultDelay = delay;
}

} // namespace boardsim
