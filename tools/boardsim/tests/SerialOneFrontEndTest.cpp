// The chip firmware behind the byte pipe in serial-one framing: frames split and joined as a
// stream brings them, broken frames dropped, the control command, and the road over loopback.
#include "boardsim/BoardSimProcess.h"
#include "boardsim/ControlInterpreter.h"
#include "boardsim/DdcChip.h"
#include "boardsim/SerialOneFrontEnd.h"

#include <gtest/gtest.h>

#include <random>

using namespace boardsim;
using Bytes = SerialOneFrontEnd::Bytes;

namespace {

// Checks the front end that turns a byte stream into firmware requests and frames the answers. It
// is driven directly through feed, through a Board's pipe with the control commands, and over a
// loopback socket to a running BoardSimProcess. The front end keeps unfinished bytes between
// calls, so a frame may arrive in pieces. The firmware object is shared with the test, which can
// thus preset registers and look at the recorded requests. join glues frames together to build
// streams and expected output.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Returns the framed answers to the requests that these bytes complete; empty while a frame is
// still unfinished.
Bytes feed(SerialOneFrontEnd& frontEnd, const Bytes& bytes)
{
    return frontEnd.received(bytes.data(), bytes.size());
}

} // namespace

TEST(SerialOneFrontEnd, FramesTheFirmwaresAnswers)
{
    auto firmware = std::make_shared<ChipFirmware>();
    firmware->setRegisters(0x12, {0xAB});
    firmware->setRegisters(0x1234, {0x01, 0x02});
    SerialOneFrontEnd frontEnd(firmware);

    // The length byte counts itself and the checksum: 4 + 2 = 6. The checksum brings the sum to
    // zero modulo 256: in hex, 06 + 46 + 01 + 12 + 01 = 60, and 60 + A0 = 100.
    EXPECT_EQ(SerialOneFrontEnd::frame({0x46, 0x01, 0x12, 0x01}), (Bytes{0x06, 0x46, 0x01, 0x12, 0x01, 0xA0}));
    // 0x46 and the register's byte, framed.
    EXPECT_EQ(feed(frontEnd, SerialOneFrontEnd::frame({0x46, 0x01, 0x12, 0x01})), SerialOneFrontEnd::frame({0x46, 0xAB}));

    // Two frames in one piece, then one split across three pieces.
    const Bytes read16 = SerialOneFrontEnd::frame({0x46, 0x02, 0x12, 0x34, 0x02});
    EXPECT_EQ(feed(frontEnd, join({read16, read16})),
              join({SerialOneFrontEnd::frame({0x46, 0x01, 0x02}), SerialOneFrontEnd::frame({0x46, 0x01, 0x02})}));
    EXPECT_TRUE(feed(frontEnd, Bytes(read16.begin(), read16.begin() + 1)).empty());
    EXPECT_TRUE(feed(frontEnd, Bytes(read16.begin() + 1, read16.end() - 1)).empty());
    EXPECT_EQ(feed(frontEnd, Bytes(read16.end() - 1, read16.end())), SerialOneFrontEnd::frame({0x46, 0x01, 0x02}));

    // A wrong checksum drops its frame, a length byte below 2 only itself; the firmware saw
    // exactly the valid payloads.
    Bytes broken = read16;
    broken.back() ^= 1;
    // After the broken frame the bytes 00 and 01 are skipped one at a time, so the write behind
    // them is still found in step.
    EXPECT_EQ(feed(frontEnd, join({broken, {0x00, 0x01}, SerialOneFrontEnd::frame({0x47, 0x01, 0x12, 0x01, 0x55})})),
              SerialOneFrontEnd::frame({0x0C}));
    EXPECT_EQ(firmware->registers(0x12, 1), Bytes{0x55});
    // One single read, two joined, one split and the write.
    ASSERT_EQ(firmware->received().size(), 5u);
    EXPECT_EQ(firmware->received().back(), (Bytes{0x47, 0x01, 0x12, 0x01, 0x55}));
    // With length byte and checksum, 254 bytes would make 256, one more than the length byte can
    // hold.
    EXPECT_THROW(SerialOneFrontEnd::frame(Bytes(254, 0)), std::length_error);
}

TEST(SerialOneFrontEnd, MutatedStreamsAnswerOrAreDropped)
{
    auto firmware = std::make_shared<ChipFirmware>();
    SerialOneFrontEnd frontEnd(firmware);
    const Bytes request = join({SerialOneFrontEnd::frame({0x46, 0x01, 0x40, 0x01}),
                                SerialOneFrontEnd::frame({0x47, 0x02, 0x12, 0x34, 0x02, 0xAA, 0xBB}),
                                SerialOneFrontEnd::frame({0x30, 0x00})});
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 random(23);
    for (int round = 0; round < 2000; ++round) {
        Bytes mutated = request;
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
        if (random() % 3 == 0)
            mutated.resize(random() % mutated.size());
        // The front end is kept across rounds, so the remains of a cut stream run into the next
        // one.
        const Bytes answers = feed(frontEnd, mutated);
        // Whatever comes back is whole frames.
        for (size_t at = 0; at < answers.size(); at += answers[at]) {
            // Length byte, at least one payload byte and checksum. The check also keeps the walk
            // from standing still on a zero length.
            ASSERT_GE(answers[at], 3) << "round " << round;
            ASSERT_LE(at + answers[at], answers.size()) << "round " << round;
        }
    }
    // Garbage left pending ends once enough bytes pass; a fresh front end answers at once.
    SerialOneFrontEnd fresh(firmware);
    EXPECT_FALSE(feed(fresh, request).empty());
}

TEST(SerialOneFrontEnd, ControlCommandPutsTheChipBehindThePipe)
{
    Board board;
    ControlInterpreter control(board);
    EXPECT_EQ(control.execute("chip add 37"), "ok");
    EXPECT_EQ(control.execute("chip set 37 40 5a"), "ok");
    EXPECT_EQ(control.execute("chip serial-one 37 on"), "ok");
    const Bytes request = SerialOneFrontEnd::frame({0x46, 0x01, 0x40, 0x01});
    board.pipe().received(request.data(), request.size());
    // Asking for what is due a second from now takes the answer without waiting for it.
    EXPECT_EQ(board.pipe().takeDue(Clock::now() + std::chrono::seconds(1)), SerialOneFrontEnd::frame({0x46, 0x5A}));
    EXPECT_EQ(control.execute("chip log 37"), "ok 46 01 40 01");
    EXPECT_EQ(control.execute("chip serial-one 37 off"), "ok");
    board.pipe().received(request.data(), request.size());
    // With the front end off, the pipe takes the same bytes and nothing answers.
    EXPECT_TRUE(board.pipe().takeDue(Clock::now() + std::chrono::seconds(1)).empty());
    EXPECT_EQ(control.execute("chip serial-one 38 on").rfind("error", 0), 0u);
    EXPECT_EQ(control.execute("chip serial-one 37 maybe").rfind("error", 0), 0u);
}

TEST(SerialOneFrontEnd, CarriesTheChipsPrintsAndItsSmtSide)
{
    Board board;
    ControlInterpreter control(board);
    for (const char* command : {"chip add 37", "chip set 37 40 5a", "chip smt 37", "display add registers 50",
                                "chip serial-one 37 on", "chip print 37 0d 6f 6b 00", "chip print 37 0d 21 00"})
        ASSERT_EQ(control.execute(command), "ok") << command;
    auto exchange = [&](const Bytes& payload) {
        const Bytes request = SerialOneFrontEnd::frame(payload);
        board.pipe().received(request.data(), request.size());
        return board.pipe().takeDue(Clock::now() + std::chrono::seconds(1));
    };
    // The prints go out ahead of the answer, once.
    EXPECT_EQ(exchange({0x46, 0x01, 0x40, 0x01}),
              join({SerialOneFrontEnd::frame({0x0D, 0x6F, 0x6B, 0x00}), SerialOneFrontEnd::frame({0x0D, 0x21, 0x00}),
                    SerialOneFrontEnd::frame({0x46, 0x5A})}));
    EXPECT_EQ(exchange({0x46, 0x01, 0x40, 0x01}), SerialOneFrontEnd::frame({0x46, 0x5A}));
    // SMT messages reach the chip's SMT side as over DDC: its answer comes back framed.
    I2cBus otherBus;
    // A separate chip gives the expected answer, so the test does not spell out the SMT reply.
    SmtChip reference(otherBus);
    const Bytes smtMessage{0xFE, 0x00};
    const Bytes smtAnswer = reference.message(smtMessage);
    ASSERT_FALSE(smtAnswer.empty());
    EXPECT_EQ(exchange(smtMessage), SerialOneFrontEnd::frame(smtAnswer));
    // A chip removed from the bus leaves the front end without prints, not dangling.
    EXPECT_EQ(control.execute("chip print 37 0d 21 00"), "ok");
    EXPECT_EQ(control.execute("i2c remove 37"), "ok");
    // The front end still has the firmware and its registers; the print queued just before the
    // removal is gone with the chip.
    EXPECT_EQ(exchange({0x46, 0x01, 0x40, 0x01}), SerialOneFrontEnd::frame({0x46, 0x5A}));
}

TEST(SerialOneFrontEnd, AnswersOverLoopback)
{
    BoardSimProcess board;
    board.query("chip add 37");
    board.query("chip set 37 40 01 02");
    board.query("chip serial-one 37 on");
    Socket host = connectToLoopback(board.dataPort());
    const Bytes request = SerialOneFrontEnd::frame({0x46, 0x01, 0x40, 0x02});
    send(host.get(), reinterpret_cast<const char*>(request.data()), static_cast<int>(request.size()), 0);
    const Bytes expected = SerialOneFrontEnd::frame({0x46, 0x01, 0x02});
    Bytes answer;
    // TCP may deliver the answer in pieces, so collect until the expected length is there.
    while (answer.size() < expected.size()) {
        char buffer[64];
        const int count = recv(host.get(), buffer, sizeof buffer, 0);
        // Zero means the connection was closed and a negative count an error; the loop could not
        // finish after either.
        ASSERT_GT(count, 0);
        answer.insert(answer.end(), buffer, buffer + count);
    }
    EXPECT_EQ(answer, expected);
}
