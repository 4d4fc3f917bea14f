// The DDC/CI chip: host frames checked, DDC2Bi unwrapped, the firmware's answers in reply
// frames, null messages while busy, and the injected faults.
#include "boardsim/ControlInterpreter.h"
#include "boardsim/DdcChip.h"

#include <gtest/gtest.h>

#include <thread>

using namespace boardsim;

namespace {

// The host frame of a DDC2Bi message, as a plug-in writes it to the chip at 0x37 (0x6E).
std::vector<uint8_t> hostFrame(const std::vector<uint8_t>& message)
{
    // For the message 30 00 this gives 51 86 C2 00 00 04 30 00 and the checksum 4F. The outer
    // length counts the four wrapper bytes and the message (4 + 2 = 6, with the top bit set); the
    // inner one is the message size plus 2.
    std::vector<uint8_t> frame{0x51, static_cast<uint8_t>(0x80 | (message.size() + 4)), 0xC2, 0, 0,
                               static_cast<uint8_t>(message.size() + 2)};
    frame.insert(frame.end(), message.begin(), message.end());
    // The checksum starts from the chip's write address, which goes over the wire ahead of the
    // frame and is not in the vector.
    uint8_t checksum = 0x6E;
    for (uint8_t value : frame)
        checksum ^= value;
    frame.push_back(checksum);
    return frame;
}

// Sends the bytes as one write transaction, without looking at acknowledgements; the tests judge
// the outcome by the next read or the counters.
void writeTo(DdcChip& chip, const std::vector<uint8_t>& bytes)
{
    chip.begin(false);
    for (uint8_t value : bytes)
        chip.write(value);
    chip.end();
}

// One read transaction: the source byte, the length byte, that many bytes and the checksum.
std::vector<uint8_t> readFrom(DdcChip& chip)
{
    // An unacknowledged read gives an empty vector, which differs from a null message: that one is
    // a real three-byte frame.
    if (!chip.begin(true))
        return {};
    // Braces evaluate their items left to right, so the source byte is read before the length
    // byte.
    std::vector<uint8_t> reply{chip.read(), chip.read()};
    // The low seven bits are the payload length and the extra turn fetches the checksum: 0x88
    // means nine more bytes.
    for (int i = 0; i < (reply[1] & 0x7F) + 1; ++i)
        reply.push_back(chip.read());
    chip.end();
    return reply;
}

// Builds the frame readFrom should return for a payload, with the length and checksum worked out
// here and not taken from the chip.
std::vector<uint8_t> replyFrame(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> reply{0x6E, static_cast<uint8_t>(0x80 | payload.size())};
    reply.insert(reply.end(), payload.begin(), payload.end());
    // Replies are summed from 0x50 instead of the host frame's 0x6E. An empty payload gives 0x50 ^
    // 0x6E ^ 0x80 = 0xBE.
    uint8_t checksum = 0x50;
    for (uint8_t value : reply)
        checksum ^= value;
    reply.push_back(checksum);
    return reply;
}

// The null message is 6E 80 BE, a valid frame without payload.
const std::vector<uint8_t> kNull = replyFrame({});

} // namespace

TEST(DdcChip, AnswersDeviceIdAndRegisterRequests)
{
    DdcChip chip(0x37);
    chip.firmware().setId("ABC");
    EXPECT_EQ(readFrom(chip), kNull) << "nothing asked yet";
    writeTo(chip, hostFrame({0x30, 0x00}));
    EXPECT_EQ(readFrom(chip), replyFrame({0xC2, 0, 0, 6, 0x30, 'A', 'B', 'C'}));
    EXPECT_EQ(readFrom(chip), kNull) << "an answer is read once";

    // Write two registers (one byte at 0x10, two at 0x1234), read them back.
    writeTo(chip, hostFrame({0x47, 2, 0x00, 0x10, 1, 0x5A, 0x12, 0x34, 2, 0xBE, 0xEF}));
    EXPECT_EQ(readFrom(chip), replyFrame({0xC2, 0, 0, 3, 0x0C}));
    EXPECT_EQ(chip.firmware().registers(0x1234, 2), (std::vector<uint8_t>{0xBE, 0xEF}));
    chip.firmware().setRegisters(0x20, {0x01, 0x02, 0x03, 0x04});
    // 0x46 is followed by the address width in bytes, then address and count pairs. The values
    // come back joined after one 0x46. Register 10, written above through a two-byte address, is
    // read here through a one-byte one.
    writeTo(chip, hostFrame({0x46, 1, 0x10, 1, 0x20, 4}));
    EXPECT_EQ(readFrom(chip), replyFrame({0xC2, 0, 0, 8, 0x46, 0x5A, 0x01, 0x02, 0x03, 0x04}));
    // The id, the write and the read; null messages are not counted.
    EXPECT_EQ(chip.answered(), 3u);
    EXPECT_EQ(chip.rejected(), 0u);
}

TEST(DdcChip, SharedFirmwareServesAddedRequests)
{
    auto firmware = std::make_shared<ChipFirmware>();
    DdcChip first(0x37, firmware);
    DdcChip second(0x38, firmware);
    firmware->setHandler(0x07, [](const ChipFirmware::Bytes&) { return ChipFirmware::Bytes{0x0C}; });
    writeTo(first, hostFrame({0x07, 0x01}));
    EXPECT_EQ(readFrom(first), replyFrame({0xC2, 0, 0, 3, 0x0C}));
    first.firmware().setRegisters(0x10, {0x77});
    EXPECT_EQ(second.firmware().registers(0x10, 1), std::vector<uint8_t>{0x77}) << "one register file";
    EXPECT_TRUE(firmware->answer({0x99}).empty()) << "an unknown request gets no answer";
    EXPECT_TRUE(firmware->answer({}).empty());
}

TEST(DdcChip, RefusesBadHostFrames)
{
    DdcChip chip(0x37);
    std::vector<uint8_t> badChecksum = hostFrame({0x30, 0});
    badChecksum.back() ^= 1;
    std::vector<uint8_t> badLength = hostFrame({0x30, 0});
    // The frame's true length byte is 0x86, so this claims one byte more than there is.
    badLength[1] = 0x87;
    std::vector<uint8_t> badSource = hostFrame({0x30, 0});
    badSource[0] = 0x52;
    // 51 80 BF has a right checksum (0x6E ^ 0x51 ^ 0x80 = 0xBF) and is refused for its empty body.
    const std::vector<uint8_t> refused[] = {
        badChecksum, badLength, badSource, {}, {0x51}, {0x51, 0x80, 0xBF},   // nothing DDC2Bi inside
        hostFrame({0x99}),                                                  // unknown request
        hostFrame({0x46, 1, 0x10}),                                         // entry cut short
        hostFrame({0x47, 1, 0x10, 2, 0xAA}),                                // value cut short
    };
    for (const auto& frame : refused) {
        writeTo(chip, frame);
        EXPECT_EQ(readFrom(chip), kNull);
    }
    EXPECT_EQ(chip.rejected(), std::size(refused));
    EXPECT_EQ(chip.firmware().registers(0x10, 1), std::vector<uint8_t>{0}) << "a refused write changes nothing";
}

TEST(DdcChip, NullMessagesWhileBusyAndTheInjectedFaults)
{
    DdcChip chip(0x37);
    chip.setBusy(std::chrono::milliseconds(40));
    writeTo(chip, hostFrame({0x30, 0}));
    EXPECT_EQ(readFrom(chip), kNull);
    // The answer stays pending through the busy time: once the 40 ms are over, the next read gets
    // it without a new request.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::vector<uint8_t> answer = readFrom(chip);
    EXPECT_EQ(answer.at(6), 0x30);
    chip.setBusy({});

    // Two null replies, then the answers come again.
    chip.injectFault(DdcChip::Fault::nullReply, 2);
    for (int i = 0; i < 2; ++i) {
        writeTo(chip, hostFrame({0x30, 0}));
        EXPECT_EQ(readFrom(chip), kNull);
    }
    writeTo(chip, hostFrame({0x30, 0}));
    EXPECT_EQ(readFrom(chip), answer);

    chip.injectFault(DdcChip::Fault::badChecksum, 1);
    writeTo(chip, hostFrame({0x30, 0}));
    std::vector<uint8_t> broken = readFrom(chip);
    EXPECT_NE(broken.back(), answer.back());
    // Putting the right checksum back shows that the rest of the frame was untouched.
    broken.back() = answer.back();
    EXPECT_EQ(broken, answer);

    chip.injectFault(DdcChip::Fault::badLength, 1);
    writeTo(chip, hostFrame({0x30, 0}));
    // Read by hand, since readFrom would follow the wrong length and read that many bytes.
    chip.begin(true);
    chip.read();
    EXPECT_NE(chip.read(), answer[1]);
    chip.end();

    chip.injectFault(DdcChip::Fault::late, 1, std::chrono::milliseconds(40));
    writeTo(chip, hostFrame({0x30, 0}));
    EXPECT_EQ(readFrom(chip), kNull);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(readFrom(chip), answer);

    chip.injectFault(DdcChip::Fault::noReply, 1);
    writeTo(chip, hostFrame({0x30, 0}));
    EXPECT_FALSE(chip.begin(true)) << "no answer: the read is not acknowledged";
    writeTo(chip, hostFrame({0x30, 0}));
    EXPECT_EQ(readFrom(chip), answer) << "the next request is answered";
}

TEST(DdcChip, PrintsGoOutAheadOfTheAnswerOrUnasked)
{
    DdcChip chip(0x37);
    const std::vector<uint8_t> print{0x0D, 'h', 'i', 0};
    chip.printBeforeNextReply(print);
    // Queued prints keep their order and take one read each, so the answer comes with the third
    // read.
    chip.printBeforeNextReply({0x0D, 0});
    EXPECT_EQ(readFrom(chip), kNull) << "prints wait for the next request";
    writeTo(chip, hostFrame({0x30, 0x00}));
    EXPECT_EQ(readFrom(chip), replyFrame({0xC2, 0, 0, 6, 0x0D, 'h', 'i', 0}));
    EXPECT_EQ(readFrom(chip), replyFrame({0xC2, 0, 0, 4, 0x0D, 0}));
    EXPECT_EQ(readFrom(chip)[6], 0x30);

    chip.sendUnasked({0x0D, 'u', 0});
    EXPECT_EQ(readFrom(chip), replyFrame({0xC2, 0, 0, 5, 0x0D, 'u', 0}));
    EXPECT_EQ(readFrom(chip), kNull);

    // Back to back for a time from the next request on, then the answer.
    chip.printFor(print, std::chrono::milliseconds(150));
    writeTo(chip, hostFrame({0x30, 0x00}));
    const auto start = std::chrono::steady_clock::now();
    int prints = 0;
    std::vector<uint8_t> frame;
    // The first frame that is not this print ends the loop and stays in frame for the check below.
    while ((frame = readFrom(chip)) == replyFrame({0xC2, 0, 0, 6, 0x0D, 'h', 'i', 0}))
        ++prints;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_GT(prints, 1);
    EXPECT_EQ(frame[6], 0x30);
}

TEST(ChipFirmware, AcknowledgesControlRequestsKeepsWhatItGotAndMisanswersOnRequest)
{
    ChipFirmware firmware;
    using Bytes = ChipFirmware::Bytes;
    for (uint8_t control : {0x07, 0x09, 0x0A, 0x11, 0x12, 0x1D, 0x20, 0x54})
        EXPECT_EQ(firmware.answer({control, 1}), Bytes{0x0C}) << int(control);
    EXPECT_EQ(firmware.answer({0x99}), Bytes{});
    firmware.injectFault(ChipFirmware::Fault::nak, 1);
    EXPECT_EQ(firmware.answer({0x47, 1, 0x10, 1, 0xAA}), Bytes{0x0B});
    EXPECT_EQ(firmware.registers(0x10, 1), Bytes{0xAA}) << "the request itself was served";
    // This fault appends a zero byte to the answer: 46 AA becomes 46 AA 00.
    firmware.injectFault(ChipFirmware::Fault::wrongLength, 2);
    EXPECT_EQ(firmware.answer({0x46, 1, 0x10, 1}), (Bytes{0x46, 0xAA, 0x00}));
    EXPECT_EQ(firmware.answer({0x07}), (Bytes{0x0C, 0x00}));
    // The first byte is inverted: 0x46 ^ 0xFF = 0xB9.
    firmware.injectFault(ChipFirmware::Fault::wrongFirst, 1);
    EXPECT_EQ(firmware.answer({0x46, 1, 0x10, 1}), (Bytes{0xB9, 0xAA}));
    EXPECT_EQ(firmware.answer({0x46, 1, 0x10, 1}), (Bytes{0x46, 0xAA})) << "the faults are used up";
    // The last argument lets that many answers through first. The empty answer to 0x99 does not
    // use up the fault, so it strikes the request after.
    firmware.injectFault(ChipFirmware::Fault::nak, 1, 1);
    EXPECT_EQ(firmware.answer({0x46, 1, 0x10, 1}), (Bytes{0x46, 0xAA})) << "the first answer passes";
    EXPECT_EQ(firmware.answer({0x99}), Bytes{}) << "no answer, nothing to spoil";
    EXPECT_EQ(firmware.answer({0x46, 1, 0x10, 1}), Bytes{0x0B});
    EXPECT_EQ(firmware.answer({0x46, 1, 0x10, 1}), (Bytes{0x46, 0xAA}));
    // Eight control requests, one unknown, then nine more; unanswered ones are recorded too, which
    // puts the 0x47 write at index 9.
    ASSERT_EQ(firmware.received().size(), 18u);
    EXPECT_EQ(firmware.received()[9], (Bytes{0x47, 1, 0x10, 1, 0xAA}));
    firmware.clearReceived();
    EXPECT_TRUE(firmware.received().empty());
}

TEST(DdcChip, ControlCommands)
{
    Board board;
    ControlInterpreter control(board);
    EXPECT_EQ("ok", control.execute("chip add 37"));
    EXPECT_EQ("ok", control.execute("chip id 37 XYZ"));
    auto* chip = dynamic_cast<DdcChip*>(board.i2c().slave(0x37));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->firmware().id(), "XYZ");
    EXPECT_EQ("ok", control.execute("chip id 37 Road   chip"));
    EXPECT_EQ(chip->firmware().id(), "Road chip") << "an id of several words, joined by single spaces";
    EXPECT_EQ("ok", control.execute("chip set 37 0x1234 be ef"));
    // Register 1236 was not set and reads 00.
    EXPECT_EQ("ok be ef 00", control.execute("chip get 37 1234 3"));
    EXPECT_EQ("ok", control.execute("chip busy 37 5"));
    EXPECT_EQ("ok", control.execute("chip fault 37 late 2 100"));
    EXPECT_EQ("ok", control.execute("chip fault 37 checksum 1"));
    EXPECT_EQ("ok", control.execute("chip fault 37 off"));
    EXPECT_EQ("ok", control.execute("chip print 37 0d 41 00"));
    EXPECT_EQ("ok", control.execute("chip unasked 37 0d 42 00"));
    EXPECT_EQ("ok", control.execute("chip printfor 37 100 0d 43 00"));
    EXPECT_EQ("ok", control.execute("chip fault 37 nak 1"));
    EXPECT_EQ("ok", control.execute("chip fault 37 wronglength 1"));
    EXPECT_EQ("ok", control.execute("chip fault 37 wrongfirst 1"));
    EXPECT_EQ("ok", control.execute("chip fault 37 nak 1 after 2"));
    EXPECT_EQ("ok", control.execute("chip fault 37 off"));
    // The commands reach the chip object directly, so no host frame has been counted.
    EXPECT_EQ("ok answered=0 rejected=0", control.execute("chip stats 37"));
    EXPECT_EQ("ok", control.execute("chip log 37"));
    EXPECT_EQ("ok", control.execute("chip log 37 clear"));
    // Among these, late lacks the delay after its count, and 1ff does not fit a byte.
    for (const char* refused : {"chip get 38 0 1", "chip fault 37 sometimes 1", "chip fault 37 late 1",
                                "chip add 80", "chip set 37 10 1ff", "chip frobnicate 37", "chip print 37",
                                "chip printfor 37 10"})
        EXPECT_EQ("error", control.execute(refused).substr(0, 5)) << refused;
}
