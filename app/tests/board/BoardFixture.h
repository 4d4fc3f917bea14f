// The GUI tests' board: a boardsim.exe of the test's own with one chip behind its TCP port, the
// fixture chip database that describes that chip, and connection settings files that name it.
// CKavrel.exe serves the projects out of process; start it only after writeChipDatabase, so that
// it finds the database (see waitForServerToLeave).
#pragma once

#include <cstdint>
#include <string>

#include "FixtureRegisters.h"
#include "boardsim/BoardSimProcess.h"

namespace appkavreltest {

// The chip's name in the database, also the device id the simulated chip answers.
inline constexpr const char* kChipName = "KV-SIM7";
inline constexpr const wchar_t* kChipUid = L"kvsim-chip";

// boardsim.exe with chip 0x37 on its byte pipe speaking serial-one, its device id kChipName.
class SimulatedBoard {
public:
    SimulatedBoard();

    uint16_t dataPort() const { return board.dataPort(); }
    uint16_t controlPort() const { return board.controlPort(); }
    // One control command; the reply's data. Throws std::runtime_error on an error reply.
    std::string query(const std::string& command) { return board.query(command); }
    // The device id the chip answers from now on.
    void setChipId(const std::string& id);

private:
    boardsim::BoardSimProcess board;
};

// The end of the chip's "MemoryAccessor" range [0, kMemoryEnd) over the simulated chip's RAM.
inline constexpr const char* kMemoryEnd = "0x10000";

// Writes "<appDataFolder>\Repository\kvsim.xml": the chip kChipUid named kChipName with a TCP
// connector on bus "bus-tcp", a TcpIn to 127.0.0.1:dataPort, serial-one, the device id and the
// chip verification; the register commands by database object (16-bit requests) and the
// "RegisterAccessor" kRegisterAccessorUid over them, with the registers of FixtureRegisters.h;
// the RAM commands and a "MemoryAccessor" over them, and a second "MemoryAccessor" named
// "Unconnected" over commands the chip lacks, which never connects; the console's part: the
// print filter "Prints" over serial-one (not the user messenger) and "RamRead" marked
// "ConsoleCommand", so that the console lists itself for the connected chip.
void writeChipDatabase(const std::string& appDataFolder, uint16_t dataPort);

// Adds register access by name to the chip of the database writeChipDatabase wrote: the register
// cache of the chip's registers and "RegisterReadByStr" and "RegisterWriteByStr" named
// "RegisterRead" and "RegisterWrite", as the console's register lines want them (the
// component's methods of those names in a script). Throws std::runtime_error
// when the database is not the fixture's.
void addRegistersByName(const std::string& appDataFolder);

// Waits until no CKavrel.exe runs, so that the next activation starts one with this process's
// environment (its application data folder).
void waitForServerToLeave();
// True once no CKavrel.exe runs, false when one still runs after the seconds.
bool serverLeft(int seconds);
// Ends the running CKavrel.exe as a crash or the harness after a hang would: its clients'
// proxies and the packets they keep of them go stale. False when none ran or it did not end.
bool killServer();

// A project of the fixture chip, its connector and the PC's TCP connector on "bus-tcp", made in
// CKavrel.exe and saved by the helper library as the connection settings file `path`.
void writeSettingsFile(const std::string& path);

} // namespace appkavreltest
