// The serial-one side of a chip's SMT port 8: what the host writes with 0x36 (after the opcode,
// any bytes) goes out on the chip's serial line and is kept; 0x37 (wait in units of 10 ms)
// answers what the serial partner sent since the last read. Both answer status 0x00 first.
// Control commands (ChipCommands):
//   chip smt-serial-side <addr>              gives the chip's SMT side this serial side
//   chip smt-serial-incoming <addr> <byte>...   bytes the serial partner sends
//   chip smt-serial-written <addr>           the 0x36 writes and the 0x37 waits since the last ask
#pragma once

#include "boardsim/SmtChip.h"

#include <memory>
#include <string>
#include <vector>

namespace boardsim {

class SmtSerialSide {
public:
    using Bytes = std::vector<uint8_t>;

    // Serves 0x36 and 0x37 of the SMT side from now on.
    static std::shared_ptr<SmtSerialSide> installOn(SmtChip& smt);

    void queueIncoming(const Bytes& bytes) { m_incoming.insert(m_incoming.end(), bytes.begin(), bytes.end()); }
    // "write <bytes>" and "read <wait>" lines since the last call, separated by "; ".
    std::string takeLog();

private:
    Bytes write(const Bytes& request);
    Bytes read(const Bytes& request);

    Bytes m_incoming;
    std::vector<std::string> m_log;
};

using ControlWords = std::vector<std::string>;
// The "smt-serial-..." verbs of a chip's control command; false for another verb.
bool smtSerialSideCommand(SmtChip& smt, const ControlWords& words, std::string& reply);

} // namespace boardsim
