// The firmware's answer to the default reset's restart request and the control words of a
// chip's SMT serial side (its 0x36 and 0x37 through SMT run in server/commands/tests).
#include "boardsim/ChipFirmware.h"
#include "boardsim/ControlInterpreter.h"

#include <gtest/gtest.h>

using namespace boardsim;

TEST(ControlRequests, TheRestartRequestGetsNoAnswer)
{
    ChipFirmware firmware;
    EXPECT_EQ(firmware.answer({0x07, 0x00, 0x05, 0x00, 0x59}), ChipFirmware::Bytes{0x0C});
    EXPECT_TRUE(firmware.answer({0x07, 0x22, 0x03}).empty());
    EXPECT_EQ(firmware.answer({0x07, 0x22, 0x04}), ChipFirmware::Bytes{0x0C});
    EXPECT_EQ(firmware.received().size(), 3u) << "recorded all the same";
}

TEST(ControlRequests, SmtSerialSideControlWords)
{
    Board board;
    ControlInterpreter control(board);
    EXPECT_EQ("ok", control.execute("chip add 37"));
    EXPECT_EQ("error chip has no SMT side: 37", control.execute("chip smt-serial-side 37"));
    EXPECT_EQ("ok", control.execute("chip smt 37"));
    EXPECT_EQ("error chip has no SMT serial side", control.execute("chip smt-serial-written 37"));
    EXPECT_EQ("ok", control.execute("chip smt-serial-side 37"));
    EXPECT_EQ("ok", control.execute("chip smt-serial-incoming 37 01 02"));
    EXPECT_EQ("ok", control.execute("chip smt-serial-written 37"));
    EXPECT_EQ("error unknown chip command: smt-serial-frob", control.execute("chip smt-serial-frob 37"));
}
