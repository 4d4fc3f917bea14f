// The firmware of a USB-to-I2C bridge wired to the board's bus: it takes the host's command
// buffers (I2C token sequences, speed query and selection, DDC read), carries them out on the
// bus and queues the reply packets (at most 64 bytes each) for the host's in pipe. Not
// thread-safe: the Board's lock guards it.
#pragma once

#include "boardsim/Board.h"

#include <deque>
#include <optional>
#include <vector>

namespace boardsim {

class SimulatedBridge {
public:
    using Bytes = std::vector<uint8_t>;

    explicit SimulatedBridge(Board& board) : m_board(board) {}

    // One command buffer from the out pipe; a malformed one is answered with a failure packet.
    void receive(const uint8_t* data, size_t size);
    // The next reply packet for the in pipe, or nullopt when none waits.
    std::optional<Bytes> nextPacket();

    // The speeds (kHz) the bridge reports; 100 and 400 at the start.
    void setSpeeds(std::vector<unsigned> kHz) { m_speeds = std::move(kHz); }
    int selectedSpeed() const { return m_selected; }
    // A silent bridge takes commands and never answers.
    void setSilent(bool silent) { m_silent = silent; }
    // Replies not yet read are lost, as when the bridge is unplugged.
    void dropReplies() { m_packets.clear(); }
    // Every command buffer received, in order.
    std::vector<Bytes> takeCommands();

private:
    void runSequence(const uint8_t* tokens, size_t count);
    void runDdcRead(uint8_t address);
    void queueReply(const Bytes& payload);
    void queueFailure();

    Board& m_board;
    std::vector<unsigned> m_speeds{100, 400};
    int m_selected = -1;
    bool m_silent = false;
    std::deque<Bytes> m_packets;
    std::vector<Bytes> m_commands;
};

} // namespace boardsim
