/*
 * Simulates ports of three registers each, through which a program drives the board's I2C bus bit
 * by bit. A write stores its byte and then driveBus works out both lines from all ports, while a
 * read of the status register samples the bus itself. Reads and writes hold the board's lock.
 * Ports exist only once a port command has added them, either through control or from the
 * environment when the object is constructed.
 */
#include "SimulatedPorts.h"

#include <windows.h>

#include <string>

namespace {

constexpr unsigned dataRegister = 0;
constexpr unsigned statusRegister = 1;
constexpr unsigned controlRegister = 2;
// The two outputs have opposite senses: a set SDA bit pulls its line low, while a set SCL bit lets
// its line go high.
constexpr uint8_t sdaDrive = 0x80;
constexpr uint8_t sclRelease = 0x08;
constexpr uint8_t sdaStatus = 0x80;
constexpr uint8_t sclStatus = 0x08;
// What a read gives where no port answers.
constexpr uint8_t floatingBus = 0xFF;

} // namespace

SimulatedPorts::SimulatedPorts() : m_control(m_board)
{
    m_control.add("port", [this](const boardsim::ControlInterpreter::Words& words) { return portCommand(words); });
    // Runs after the port command has been added, because the setup text may use it.
    runSetupFromEnvironment();
}

// A process that loads the plug-in on its own (the server) gets its board from the tests
// through KAVREL_DLPORTIO_SETUP: control commands separated by ";", run before the first port access.
void SimulatedPorts::runSetupFromEnvironment()
{
    char setup[4096] = {};
    const DWORD length = GetEnvironmentVariableA("KAVREL_DLPORTIO_SETUP", setup, sizeof setup);
    // The length is 0 for an unset variable, and for a text that does not fit it is the size
    // needed. A setup of 4096 characters or more is therefore ignored as a whole, not cut short.
    if (length == 0 || length >= sizeof setup)
        return;
    m_control.executeAll(std::string(setup, length));
}

SimulatedPorts& SimulatedPorts::instance()
{
    static SimulatedPorts ports;
    return ports;
}

SimulatedPorts::Port* SimulatedPorts::portAt(unsigned long address, unsigned* offset)
{
    for (auto& [base, port] : m_ports) {
        // A port covers its base and the next two addresses, so base 0x378 answers 0x378 to 0x37A.
        // Where ranges overlap, the lowest base wins, as the map is ordered.
        if (address >= base && address <= base + controlRegister) {
            *offset = static_cast<unsigned>(address - base);
            return &port;
        }
    }
    return nullptr;
}

uint8_t SimulatedPorts::read(unsigned long address)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    unsigned offset = 0;
    Port* port = portAt(address, &offset);
    if (port == nullptr)
        return floatingBus;
    switch (offset) {
    case dataRegister:
        return port->data;
    case statusRegister:
        // Taken from the live bus and not from a stored byte, so a line held low by a slave shows
        // up: both lines high read 0x88, and SDA low alone reads 0x08.
        return static_cast<uint8_t>((m_board.i2c().sda() ? sdaStatus : 0) | (m_board.i2c().scl() ? sclStatus : 0));
    default:
        return port->control;
    }
}

void SimulatedPorts::write(unsigned long address, uint8_t value)
{
    std::lock_guard<std::mutex> hold(m_board.lock());
    unsigned offset = 0;
    Port* port = portAt(address, &offset);
    if (port == nullptr)
        return;
    if (offset == dataRegister)
        port->data = value;
    else if (offset == controlRegister)
        port->control = value;
    // A write to the status register changes no stored byte, so the lines come out as before.
    driveBus();
}

void SimulatedPorts::driveBus()
{
    bool sdaReleased = true;
    bool sclReleased = true;
    for (const auto& entry : m_ports) {
        // Works like an open-drain bus: a line is released only if every port releases it, and one
        // port is enough to hold it low. Without ports both lines are released.
        sdaReleased = sdaReleased && (entry.second.data & sdaDrive) == 0;
        sclReleased = sclReleased && (entry.second.control & sclRelease) != 0;
    }
    m_board.i2c().setMasterLines(sdaReleased, sclReleased);
}

std::string SimulatedPorts::portCommand(const boardsim::ControlInterpreter::Words& words)
{
    if (words.size() != 2)
        throw boardsim::CommandError("expected: port <base> board|absent");
    const auto base = static_cast<uint16_t>(boardsim::parseHex(words[0], 0xFFFF));
    if (words[1] == "board")
        m_ports[base] = Port();
    else if (words[1] == "absent")
        m_ports.erase(base);
    else
        throw boardsim::CommandError("expected board or absent: " + words[1]);
    // Adding a port, which also resets an existing one, or removing it can change who holds a
    // line, so the bus is worked out again.
    driveBus();
    return {};
}
