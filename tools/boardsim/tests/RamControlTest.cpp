// The control words of the chips' memories and of the I2C memory windows.
#include "boardsim/ControlInterpreter.h"

#include <gtest/gtest.h>

using namespace boardsim;

// Plays a table of command lines through one ControlInterpreter and compares the replies in full.
// The rows run in order on one board, so a get relies on the sets above it. Unset memory reads 00:
// five bytes from 12345677 are 00 01 02 03 00. In the nvram row, 11 goes to ffff and 22 to 0000.
TEST(RamControl, ChipMemoriesAndWindowsArePresetAndReadBack)
{
    Board board;
    ControlInterpreter control(board);
    const std::pair<const char*, const char*> steps[] = {
        {"chip add 37", "ok"},
        {"ram-set 37 12345678 01 02 03", "ok"},
        {"ram-get 37 12345677 5", "ok 00 01 02 03 00"},
        {"ram-space-set 37 3 100 aa bb", "ok"},
        {"ram-space-get 37 3 100 2", "ok aa bb"},
        {"ram-space-get 37 4 100 2", "ok 00 00"},
        {"ram-nvram-set 37 ffff 11 22", "ok"}, // 16-bit addresses wrap
        {"ram-nvram-get 37 0 1", "ok 22"},
        {"ram-window add 50", "ok"},
        {"ram-window set 50 1fff 5a", "ok"},
        {"ram-window get 50 1fff 1", "ok 5a"},
        {"ram-get 38 0 1", "error no such chip: 38"},
        {"ram-window get 37 0 1", "error no such window: 37"},
        {"ram-window frob 50 0 1", "error unknown ram-window command: frob"},
    };
    for (const auto& [line, reply] : steps)
        EXPECT_EQ(reply, control.execute(line)) << line;
}
