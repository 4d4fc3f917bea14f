// What the register benchmarks share: a chip database of registers in an application data
// folder of their own (the client's database and, started after it, the server's), and
// serial-one requests on a plain socket to the simulator's byte pipe, the floor of a read.
#pragma once

#include "SerialOneFrame.h"

#include "boardsim/Net.h"
#include "cmn/testing/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace registerbench {

struct Registers {
    const char* chipUid;
    int count;
    unsigned firstAddress;
    int bits;
};

// "REG_00", "REG_01" ...; the registers' uids are "r0", "r1" ...
std::string registerName(int index);

// A folder whose "Repository" holds the chip and its registers, set as this process's
// application data folder once no CKavrel.exe runs, so that the next one inherits it too.
class ChipDatabaseFolder {
public:
    explicit ChipDatabaseFolder(const Registers& registers);
    // The folder goes once the server that maps its database has left.
    ~ChipDatabaseFolder();
    ChipDatabaseFolder(const ChipDatabaseFolder&) = delete;
    ChipDatabaseFolder& operator=(const ChipDatabaseFolder&) = delete;

private:
    cmn::testing::TempFolder m_folder;
};

// A plain socket to the simulator's byte pipe (no delay) carrying serial-one frames.
class SerialOneSocket {
public:
    explicit SerialOneSocket(uint16_t port);
    // Sends the payload framed and returns the reply's payload; ends the program when the
    // link fails.
    std::vector<unsigned char> exchange(const std::vector<unsigned char>& payload) const;

private:
    boardsim::Socket m_socket;
};

} // namespace registerbench
