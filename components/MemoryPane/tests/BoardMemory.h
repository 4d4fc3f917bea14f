// Chip memory through the core: CKavrel.exe (out of process) with a chip component whose
// "MemoryAccessor" reaches the test's own boardsim.exe over serial-one on "TcpIn", its RAM
// commands as the accessor's reads and writes.
#pragma once

#include "CKavrel7Pointers.h"
#include "boardsim/BoardSimProcess.h"
#include "boardsim/ServerChip.h"
#include "cmn/testing/TempFolder.h"

#include <memory>
#include <string>

namespace memorytest {

class BoardMemory {
public:
    // The accessor serves [0, endMemory).
    explicit BoardMemory(const wchar_t* endMemory = L"0x100000");
    ~BoardMemory();

    // The board's control channel: "ram-set 37 1000 01 02", "ram-get 37 1000 2" -> "ok 01 02".
    std::string board(const std::string& command) { return m_board->query(command); }
    IKV_MemoryAccessorPtr accessor() const { return m_accessor; }

private:
    cmn::testing::TempFolder m_appData;
    std::unique_ptr<boardsim::BoardSimProcess> m_board;
    serverchip::ServerChip m_chip;
    IKV_MemoryAccessorPtr m_accessor;
};

} // namespace memorytest
