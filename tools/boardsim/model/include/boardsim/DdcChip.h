// A display controller's DDC/CI port on the I2C bus: it takes the host's frames (0x51, 0x80 |
// length, payload, checksum over the chip's 8-bit address and every byte), unwraps the DDC2Bi
// request inside (0xC2, 0, 0, length + 2, message) and hands the message to its firmware; the
// answer comes back in a reply frame behind the same 4-byte header. Until the answer is ready
// (the busy time), and once it has been read, reads get the null message. Messages the chip
// sends on its own (its prints) go out in reply frames of their own on the reads before that.
// The requests themselves are the firmware's (ChipFirmware), which other front ends may share.
// The chip may get an SMT side: its messages (those starting with 0xFE) then go to an SmtChip
// that forwards port 8's requests onto the bus behind the chip.
#pragma once

#include "boardsim/ChipFirmware.h"
#include "boardsim/I2cSlave.h"
#include "boardsim/SmtChip.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace boardsim {

class DdcChip : public I2cSlave {
public:
    // What happens to the answers of the next requests.
    enum class Fault { none, nullReply, badChecksum, badLength, late, noReply };

    explicit DdcChip(uint8_t address7, std::shared_ptr<ChipFirmware> firmware = nullptr);

    bool begin(bool read) override;
    bool write(uint8_t value) override;
    uint8_t read() override;
    void end() override;

    ChipFirmware& firmware() { return *m_firmware; }
    const std::shared_ptr<ChipFirmware>& sharedFirmware() const { return m_firmware; }
    void setBusy(std::chrono::milliseconds busy) { m_busy = busy; }
    // Gives the chip its SMT side over `behind` (kept if it has one); the side lives as long as
    // the chip.
    SmtChip& addSmtSide(I2cBus& behind);
    SmtChip* smtSide() const { return m_smt.get(); }
    // The next `count` requests get `fault`; a late answer is ready `delay` after the busy time.
    void injectFault(Fault fault, unsigned count, std::chrono::milliseconds delay = {});
    // The messages go out, in order, on the reads after the next request, ahead of its answer.
    void printBeforeNextReply(std::vector<uint8_t> message);
    // The prints due ahead of the next answer, for another front end carrying it; they are
    // then no longer due here.
    std::vector<std::vector<uint8_t>> takePrintsBeforeReply();
    // The message goes out on the next read, asked or not.
    void sendUnasked(std::vector<uint8_t> message);
    // From the next request on, every read gets the message, back to back, for `duration`.
    void printFor(std::vector<uint8_t> message, std::chrono::milliseconds duration);
    // Host frames refused (bad checksum, length, source or DDC2Bi header) and requests answered.
    unsigned rejected() const { return m_rejected; }
    unsigned answered() const { return m_answered; }

private:
    void takeFrame();
    std::vector<uint8_t> replyFrame(const std::vector<uint8_t>& payload) const;
    // The message behind the DDC2Bi header, in a reply frame.
    std::vector<uint8_t> messageFrame(const std::vector<uint8_t>& message) const;
    // The next frame the chip sends on its own; empty when none.
    std::vector<uint8_t> takeUnasked();

    uint8_t m_address8;
    std::shared_ptr<ChipFirmware> m_firmware;
    std::chrono::milliseconds m_busy{0};
    std::shared_ptr<SmtChip> m_smt;

    std::vector<uint8_t> m_written;
    bool m_writing = false;
    std::vector<uint8_t> m_pending;  // the reply frame waiting for its time
    std::chrono::steady_clock::time_point m_readyAt;
    bool m_silent = false;  // the pending answer never comes: reads are not acknowledged
    std::vector<uint8_t> m_current;
    size_t m_position = 0;

    std::deque<std::vector<uint8_t>> m_beforeNextReply;
    std::deque<std::vector<uint8_t>> m_unasked;
    std::vector<uint8_t> m_repeated;
    std::chrono::milliseconds m_repeatFor{0};
    bool m_repeatArmed = false;
    std::chrono::steady_clock::time_point m_repeatUntil;

    Fault m_fault = Fault::none;
    unsigned m_faultCount = 0;
    std::chrono::milliseconds m_faultDelay{0};
    unsigned m_rejected = 0;
    unsigned m_answered = 0;
};

} // namespace boardsim
