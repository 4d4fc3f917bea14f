// Parallel ports wired to the simulated board: at each port's base the data, status and
// control registers, with the default cable on SDA and SCL (data bit 7 set pulls SDA low,
// control bit 3 clear pulls SCL low, status bits 7 and 3 read them back).
#pragma once

#include "boardsim/Board.h"
#include "boardsim/ControlInterpreter.h"

#include <map>

class SimulatedPorts {
public:
    SimulatedPorts();

    uint8_t read(unsigned long address);
    void write(unsigned long address, uint8_t value);
    std::string control(const std::string& line) { return m_control.execute(line); }

    static SimulatedPorts& instance();

private:
    struct Port {
        uint8_t data = 0x00;
        uint8_t control = 0x08;   // both lines released
    };

    // The port and register offset an address falls on, or null.
    Port* portAt(unsigned long address, unsigned* offset);
    // The master's drive on the bus: every wired port's lines, wired-AND.
    void driveBus();
    std::string portCommand(const boardsim::ControlInterpreter::Words& words);
    void runSetupFromEnvironment();

    boardsim::Board m_board;
    boardsim::ControlInterpreter m_control;
    std::map<uint16_t, Port> m_ports;
};
