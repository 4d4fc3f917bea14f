// For tests: a Wine COM port joined to the board simulator's byte pipe. A pseudo-terminal made
// by socat (tools/boardsim/serial/com-bridge.sh) becomes the prefix's dosdevices/comN, so the
// plug-in's real Win32 comm code runs against the board. Under Wine only.
#pragma once

#include "boardsim/BoardSimProcess.h"

#include <string>

namespace serial_test {

class ComBridge {
public:
    // Throws std::runtime_error with the reason when the port cannot be made (socat missing,
    // not under Wine); never waits longer than a few seconds.
    ComBridge(const std::wstring& portName, boardsim::BoardSimProcess& board);
    // Closes the simulator's pipe, which ends the bridge, and waits for the port to go.
    ~ComBridge();

    // After the simulator closed the pipe: whether the port went within a few seconds.
    bool waitUntilGone() const;
    ComBridge(const ComBridge&) = delete;
    ComBridge& operator=(const ComBridge&) = delete;

private:
    boardsim::BoardSimProcess& m_board;
    std::string m_link;      // Unix paths
    std::string m_status;
};

// The Windows name of a Unix path (Wine maps the root to Z:).
std::wstring windowsPath(const std::string& unixPath);

} // namespace serial_test
