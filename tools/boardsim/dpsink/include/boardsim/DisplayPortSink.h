// A DisplayPort sink on the simulated board: its DPCD address space answered over the AUX
// channel, and I2C-over-AUX requests carried to the board's I2C bus, with the faults a test
// injects (deferred replies, time-outs, refusals, a sink that vanishes). Not thread-safe: the
// Board's lock guards it.
#pragma once

#include "boardsim/AuxFlashMailbox.h"
#include "boardsim/AuxI2cMaster.h"
#include "boardsim/DpcdMailbox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace boardsim {

class I2cBus;

enum class AuxCommand { NativeWrite, NativeRead, I2cWrite, I2cRead };

struct AuxRequest {
    AuxCommand command = AuxCommand::NativeRead;
    uint32_t address = 0;              // DPCD address, or the 7-bit I2C address
    bool middleOfTransaction = false;  // I2C only: the transaction goes on after this request
    std::vector<uint8_t> data;         // what a write sends
    size_t readCount = 0;              // what a read asks for
};

enum class AuxReply { Ack, Nack, Defer, I2cNack, I2cDefer, Timeout };

struct AuxResult {
    AuxReply reply = AuxReply::Timeout;
    std::vector<uint8_t> data;         // what a read returns
};

class DisplayPortSink {
public:
    // The DPCD spans 20 address bits; one request carries at most 16 bytes.
    static constexpr uint32_t dpcdSize = 0x100000;
    static constexpr size_t maximumPayload = 16;

    explicit DisplayPortSink(I2cBus& bus);

    AuxResult transact(const AuxRequest& request);

    void setDpcd(uint32_t address, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> dpcd(uint32_t address, size_t count) const;

    // Faults, each for the given number of coming requests.
    void deferNext(int count) { m_defers = count; }
    void timeOutNext(int count) { m_timeouts = count; }
    void refuseNext(int count) { m_refusals = count; }
    // The sink is unplugged (every request times out) after this many more requests.
    void vanishAfter(int count) { m_vanishAfter = count; }
    // The chip's side of a debug mailbox in the DPCD (DpcdMailbox).
    DpcdMailbox& mailbox() { return m_mailbox; }
    // The chip firmware's flash mailbox at 0x10000 and 0x20000 (AuxFlashMailbox).
    AuxFlashMailbox& flashMailbox() { return m_flashMailbox; }
    void setPlugged(bool plugged) { m_plugged = plugged; m_vanishAfter = -1; }
    bool plugged() const { return m_plugged; }

    // The requests as the sink saw them, oldest first: "nw 00200 3", "nr 00200 16",
    // "iw 37 2 mot", "ir 37 5", each followed by the reply ("ack", "defer", ...); ";"-separated.
    std::string takeLog();

    void reset();

private:
    AuxResult answer(const AuxRequest& request);
    AuxResult native(const AuxRequest& request);
    AuxResult i2c(const AuxRequest& request);
    void record(const AuxRequest& request, AuxReply reply);

    AuxI2cMaster m_master;
    std::vector<uint8_t> m_dpcd;
    DpcdMailbox m_mailbox;
    AuxFlashMailbox m_flashMailbox;
    int m_defers = 0;
    int m_timeouts = 0;
    int m_refusals = 0;
    int m_vanishAfter = -1;
    bool m_plugged = true;
    std::string m_log;
};

} // namespace boardsim
