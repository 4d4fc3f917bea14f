// boardsim.exe's loop: the board's byte pipe on one loopback port (one host connection at a
// time; a new one replaces the old) and its control channel on another (any number of test
// clients, one command per line).
#pragma once

#include "boardsim/Board.h"
#include "boardsim/ControlInterpreter.h"
#include "boardsim/Net.h"

#include <list>
#include <vector>

namespace boardsim {

class BoardServer {
public:
    BoardServer(uint16_t dataPort, uint16_t controlPort);

    uint16_t dataPort() const { return localPort(m_dataListener); }
    uint16_t controlPort() const { return localPort(m_controlListener); }

    // Serves until a control client sends "quit".
    void run();

private:
    struct ControlClient {
        Socket socket;
        LineBuffer input;
    };

    void acceptDataClient();
    void acceptControlClient();
    void readDataClient();
    bool serveControlClient(ControlClient& client);   // false when it has gone
    void flushPipe();
    void closeDataClient();
    timeval nextWait();

    Board m_board;
    ControlInterpreter m_control;
    Socket m_dataListener;
    Socket m_controlListener;
    Socket m_dataClient;
    std::vector<uint8_t> m_unsent;
    std::list<ControlClient> m_controlClients;
    bool m_quit = false;
};

} // namespace boardsim
