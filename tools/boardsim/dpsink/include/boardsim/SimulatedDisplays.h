// What a graphics-vendor stand-in hosts in its process: the simulated board, the display
// outputs of a simulated graphics card and the DisplayPort sink through which the board
// answers on every DisplayPort output. Each vendor library maps the outputs onto its own
// records; all AUX traffic ends in the one sink.
//
// Control commands, besides the board's (ids are decimal):
//   display add <id> dp|edp|hdmi [name]   an output with a monitor (name without spaces)
//   display remove <id>                   display detach|attach <id>  (mapped to the desktop)
//   aux set <address> <byte>...           aux get <address> <count>   (DPCD, hexadecimal)
//   aux defer <n>   aux timeout <n>   aux refuse <n>   (the next n requests)
//   aux vanish-after <n>   aux plug on|off   aux log (and clear)
//   aux mailbox <address> <ms>|never [<byte>...]   aux mailbox off   (DpcdMailbox: the reply
//                                         header's byte, then the payload)
//   aux flash-...                         the flash mailbox's words (AuxFlashCommands.h)
// At start and after "reset" there is one output: 0, DisplayPort, attached, "SIMBOARD".
#pragma once

#include "boardsim/Board.h"
#include "boardsim/ControlInterpreter.h"
#include "boardsim/DisplayPortSink.h"

#include <string>
#include <vector>

namespace boardsim {

enum class Connector { DisplayPort, EmbeddedDisplayPort, Hdmi };

struct DisplayOutput {
    unsigned id = 0;
    Connector connector = Connector::DisplayPort;
    bool attached = true;
    std::string monitor;

    bool displayPort() const { return connector != Connector::Hdmi; }
};

class SimulatedDisplays {
public:
    SimulatedDisplays();

    std::mutex& lock() { return m_board.lock(); }

    // Under lock(): the outputs in the order they were added, and the sink.
    const std::vector<DisplayOutput>& outputs() const { return m_outputs; }
    const DisplayOutput* output(unsigned id) const;
    DisplayOutput* output(unsigned id);
    DisplayPortSink& sink() { return m_sink; }
    // An AUX request on an output: a DisplayPort output that exists reaches the sink; any
    // other times out.
    AuxResult transact(unsigned id, const AuxRequest& request);

    std::string control(const std::string& line);
    // A vendor library's own commands; the handler runs under lock().
    void addCommand(const std::string& command, ControlInterpreter::Handler handler);

    // The one instance of the stand-in's process.
    static SimulatedDisplays& instance();

private:
    void defaultOutputs();
    std::string displayCommand(const ControlInterpreter::Words& words);
    std::string auxCommand(const ControlInterpreter::Words& words);
    void mailboxCommand(const ControlInterpreter::Words& words);
    DisplayOutput& existing(const std::string& word);

    Board m_board;
    ControlInterpreter m_control;
    DisplayPortSink m_sink;
    std::vector<DisplayOutput> m_outputs;
};

// The control entry's reply rule: the line copied with its terminator and its length, or -1
// when the buffer cannot hold it.
int copyControlReply(const std::string& reply, char* buffer, int capacity);

} // namespace boardsim
