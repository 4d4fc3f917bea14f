// The control channel's commands and its refusals.
#include "boardsim/ControlInterpreter.h"

#include <gtest/gtest.h>

using namespace boardsim;

// Feeds command lines to a ControlInterpreter bound to a fresh Board and compares the reply text,
// with no process or socket in between. Replies start with ok, followed by the data if there is
// some, or with error and a reason. Later lines in a test rely on the slaves and values the
// earlier ones set up, so their order matters.
TEST(Control, RegistersAndIdentificationBlock)
{
    Board board;
    ControlInterpreter control(board);
    EXPECT_EQ("ok", control.execute("i2c add registers 0x40 16"));
    EXPECT_EQ("ok", control.execute("i2c set 40 0e 01 02 03"));
    EXPECT_EQ("ok 03 00 00", control.execute("i2c get 40 00 3"));   // 16 registers wrap
    EXPECT_EQ("ok", control.execute("i2c add edid 50"));
    EXPECT_EQ("ok 00 ff ff ff ff ff ff 00", control.execute("i2c get 50 0 8"));
    EXPECT_EQ("ok sda=released scl=released", control.execute("i2c master"));
    // Reset takes the slaves off the bus, so address 40 is unknown afterwards.
    EXPECT_EQ("ok", control.execute("reset"));
    EXPECT_EQ("error no such slave: 40", control.execute("i2c get 40 0 1"));
}

TEST(Control, LedBlSlaveSpaceDirectRegistersAndLog)
{
    Board board;
    ControlInterpreter control(board);
    EXPECT_EQ("ok", control.execute("i2c add ledbl 40 20"));
    // Pages hold 128 bytes: 01 lands at 7e, 02 at 7f, and 03 runs over to page 5, offset 0.
    EXPECT_EQ("ok", control.execute("ledbl set 40 4 7e 01 02 03"));
    EXPECT_EQ("ok 01 02 03", control.execute("ledbl get 40 4 7e 3"));
    EXPECT_EQ("ok 03", control.execute("ledbl get 40 5 0 1"));   // the next page
    EXPECT_EQ("ok", control.execute("ledbl direct 40 2a 5a"));
    EXPECT_EQ("ok 5a 00", control.execute("ledbl direct-get 40 2a 2"));
    EXPECT_EQ("ok 00000000", control.execute("ledbl index 40"));
    // The sets and gets above leave no entries, so the log is still empty.
    EXPECT_EQ("ok", control.execute("ledbl log 40"));
    EXPECT_EQ("error no such slave: 41", control.execute("ledbl log 41"));
    EXPECT_EQ("error unknown ledbl command: frob", control.execute("ledbl frob 40"));
}

TEST(Control, RefusesWhatItCannotDo)
{
    Board board;
    ControlInterpreter control(board);
    // A handler gets the words after the command name, here just hello, and its return value
    // follows the ok.
    control.add("echo", [](const ControlInterpreter::Words& words) { return words.at(0); });
    EXPECT_EQ("ok hello", control.execute("echo hello"));
    const char* refused[] = {
        "",                          // empty
        "frobnicate",                // unknown command
        "i2c add registers 80",      // beyond 7 bits
        "i2c add gadget 40",
        "i2c add registers 40 0",
        "i2c nack 40 sometimes",
        "i2c stuck sda sideways",
        "pipe send 1ff",
        "pipe send zz",
        "pipe delay -5",
        "pipe late",
        "pipe late 10 x",
        "pipe ahead zz",
        "pipe behind",
        "pipe echo maybe",
        "ddc reply 37 6e",           // no DDC responder there
        "i2c set 40",
    };
    for (const char* line : refused)
        EXPECT_EQ(0u, control.execute(line).rfind("error ", 0)) << line;
}
