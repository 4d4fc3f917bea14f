/*
 * Turns the words of a control line into operations on the simulated board. Each handler gets the
 * words after the command name, reads them through small parsing helpers, acts on the I2C bus or
 * the byte pipe, and returns the text for the reply, with an empty string meaning plain success.
 * Bad input is thrown as CommandError, which ControlInterpreter::execute turns into an error line.
 * That function also holds the board's lock around each handler, so the handlers take no lock
 * themselves. The registered lambdas keep a reference to the board, which must therefore outlive
 * the interpreter.
 */
#include "boardsim/BoardCommands.h"

#include "boardsim/ChipCommands.h"
#include "boardsim/ControlInterpreter.h"
#include "boardsim/DdcResponder.h"
#include "boardsim/FlashCommands.h"
#include "boardsim/I2cRegisterCommands.h"
#include "boardsim/LedBlSlave.h"
#include "boardsim/RamCommands.h"
#include "boardsim/PollResponder.h"
#include "boardsim/RegisterFile.h"

#include <cstdio>

namespace boardsim {

namespace {

using Words = ControlInterpreter::Words;

// The helpers below call this before they index into the words, so a short command ends in an
// error reply instead of a read past the end of the vector.
void requireWords(const Words& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

uint8_t addressAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    // 0x7F is the highest 7-bit I2C address. Commands name slaves by this form, not by the shifted
    // byte that goes over the wire.
    return static_cast<uint8_t>(parseHex(words[index], 0x7F));
}

bool switchAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    return parseSwitch(words[index]);
}

// Finds the slave at the address given in words[index] and checks that it is of the wanted type.
// The dynamic_cast gives null for a slave of another kind just as for a null pointer, so both
// cases end in the same "no such slave" error.
template <class Slave>
Slave& slaveAt(Board& board, const Words& words, size_t index)
{
    auto* found = dynamic_cast<Slave*>(board.i2c().slave(addressAt(words, index)));
    if (found == nullptr)
        throw CommandError("no such slave: " + words[index]);
    return *found;
}

// "<poll> <answer> <unanswered polls>|never".
PollResponder pollResponderAt(const Words& words, size_t index)
{
    requireWords(words, index + 3);
    const uint8_t poll = static_cast<uint8_t>(parseHex(words[index], 0xFF));
    const uint8_t answer = static_cast<uint8_t>(parseHex(words[index + 1], 0xFF));
    // Left empty for "never", which differs from "0": that word gives an optional that is set and
    // holds zero.
    std::optional<unsigned> unanswered;
    if (words[index + 2] != "never")
        unanswered = static_cast<unsigned>(parseDecimal(words[index + 2]));
    return PollResponder(poll, answer, unanswered);
}

// Handles "add <kind> <address> [...]", so words[0] is still the verb. The optional fourth word
// depends on the kind: a decimal size for "registers" (256 if absent), a hex index for "ledbl"
// (0x10 if absent), or the first of the three poll words. The arguments are parsed before attach
// is called, so a command that fails on one leaves the bus as it was.
std::string addSlave(Board& board, const Words& words)
{
    requireWords(words, 3);
    const uint8_t address = addressAt(words, 2);
    const std::string& kind = words[1];
    if (kind == "registers") {
        const size_t size = words.size() > 3 ? parseDecimal(words[3]) : 256;
        if (size == 0)
            throw CommandError("empty register file");
        board.i2c().attach(address, std::make_shared<RegisterFile>(size));
    } else if (kind == "edid") {
        // 128 bytes is the size of one EDID block. The contents are filled in before the slave is
        // attached, so the bus does not see a blank block.
        auto block = std::make_shared<RegisterFile>(128, false);
        block->set(0, RegisterFile::identificationBlock());
        board.i2c().attach(address, block);
    } else if (kind == "ddc") {
        board.i2c().attach(address, std::make_shared<DdcResponder>(address));
    } else if (kind == "poll") {
        board.i2c().attach(address, std::make_shared<PollSlave>(pollResponderAt(words, 3)));
    } else if (kind == "ledbl") {
        const auto index = static_cast<uint8_t>(words.size() > 3 ? parseHex(words[3], 0xFC) : 0x10);
        board.i2c().attach(address, std::make_shared<LedBlSlave>(index));
    } else {
        throw CommandError("unknown slave kind: " + kind);
    }
    return {};
}

// The address fault and the byte fault are separate settings: "address" followed by "byte 3"
// leaves both in force. Just "off" clears them, and it clears the two together.
std::string setNack(Board& board, const Words& words)
{
    requireWords(words, 3);
    SlaveFaults& faults = board.i2c().faults(addressAt(words, 1));
    if (words[2] == "address") {
        faults.nackAddress = true;
    } else if (words[2] == "byte") {
        requireWords(words, 4);
        faults.nackWrittenByte = static_cast<int>(parseDecimal(words[3]));
    } else if (words[2] == "off") {
        faults.nackAddress = false;
        // -1 stands for no byte at all, since 0 is a number that "byte 0" can set.
        faults.nackWrittenByte = -1;
    } else {
        throw CommandError("expected address, byte or off");
    }
    return {};
}

// Parses both words completely before touching the bus, so a misspelt level does not disturb a
// line that is already held.
std::string setStuck(Board& board, const Words& words)
{
    requireWords(words, 3);
    if (words[1] != "sda" && words[1] != "scl")
        throw CommandError("expected sda or scl");
    const Line line = words[1] == "sda" ? Line::Sda : Line::Scl;
    // Three outcomes share this optional: false holds the line low, true holds it high, and the
    // empty value passed for "off" ends the override.
    std::optional<bool> level;
    if (words[2] == "low")
        level = false;
    else if (words[2] == "high")
        level = true;
    else if (words[2] != "off")
        throw CommandError("expected low, high or off");
    board.i2c().setStuck(line, level);
    return {};
}

// Dispatches on the first word. Offsets and data are hex while lengths and times are decimal: "get
// 50 10 16" reads 16 bytes from offset 0x10 of the register file at address 0x50.
std::string i2cCommand(Board& board, const Words& words)
{
    requireWords(words, 1);
    const std::string& verb = words[0];
    I2cBus& bus = board.i2c();
    if (verb == "add")
        return addSlave(board, words);
    if (verb == "remove") {
        bus.detach(addressAt(words, 1));
        return {};
    }
    if (verb == "set") {
        requireWords(words, 4);
        slaveAt<RegisterFile>(board, words, 1).set(parseHex(words[2], 0xFFFF), parseBytes(words, 3));
        return {};
    }
    if (verb == "get") {
        requireWords(words, 4);
        return formatBytes(slaveAt<RegisterFile>(board, words, 1).get(parseHex(words[2], 0xFFFF), parseDecimal(words[3])));
    }
    if (verb == "nack")
        return setNack(board, words);
    if (verb == "stretch") {
        requireWords(words, 3);
        bus.faults(addressAt(words, 1)).stretch = std::chrono::microseconds(parseDecimal(words[2]));
        // Storing zero changes just the setting for this address, so the bus is also told to let
        // go of a stretch.
        if (bus.faults(addressAt(words, 1)).stretch.count() == 0)
            bus.releaseStretch();
        return {};
    }
    if (verb == "stuck")
        return setStuck(board, words);
    if (verb == "log")
        return I2cBus::describe(bus.takeLog());
    if (verb == "master") {
        return std::string("sda=") + (bus.masterSdaReleased() ? "released" : "low") +
               " scl=" + (bus.masterSclReleased() ? "released" : "low");
    }
    throw CommandError("unknown i2c command: " + verb);
}

// The slave is looked up before the verb is checked, so a wrong address is reported even when the
// verb is unknown too. The bytes to queue start at the third word.
std::string ddcCommand(Board& board, const Words& words)
{
    requireWords(words, 2);
    DdcResponder& responder = slaveAt<DdcResponder>(board, words, 1);
    if (words[0] == "reply")
        responder.queueRaw(parseBytes(words, 2));
    else if (words[0] == "message")
        responder.queueMessage(parseBytes(words, 2));
    else
        throw CommandError("unknown ddc command: " + words[0]);
    return {};
}

// As with the ddc command, the slave is resolved first and the verb second. "set" and "get" take
// the same two hex words after the address; then "set" takes data bytes and "get" a decimal count.
std::string ledBlCommand(Board& board, const Words& words)
{
    requireWords(words, 2);
    const std::string& verb = words[0];
    LedBlSlave& slave = slaveAt<LedBlSlave>(board, words, 1);
    if (verb == "set") {
        requireWords(words, 5);
        slave.setSpace(parseHex(words[2], 0xFFFFFFFF), parseHex(words[3], 0xFFFF), parseBytes(words, 4));
        return {};
    }
    if (verb == "get") {
        requireWords(words, 5);
        return formatBytes(slave.space(parseHex(words[2], 0xFFFFFFFF), parseHex(words[3], 0xFFFF), parseDecimal(words[4])));
    }
    if (verb == "direct") {
        requireWords(words, 4);
        slave.setDirect(static_cast<uint8_t>(parseHex(words[2], 0xFF)), parseBytes(words, 3));
        return {};
    }
    if (verb == "direct-get") {
        requireWords(words, 4);
        return formatBytes(slave.direct(static_cast<uint8_t>(parseHex(words[2], 0xFF)), parseDecimal(words[3])));
    }
    if (verb == "index") {
        char text[12];
        // A 32-bit value prints as exactly eight digits, which with the terminator takes 9 of the
        // 12 bytes.
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(slave.index()));
        return text;
    }
    if (verb == "log")
        return slave.takeLog();
    throw CommandError("unknown ledbl command: " + verb);
}

// Branches that report something return directly; the others fall through to the empty reply at
// the end. Several verbs only arm a change for later traffic, so they must come before the "send"
// they are meant to shape: "ahead AA" and then "send 01" queues AA 01 as one chunk.
std::string pipeCommand(Board& board, const Words& words)
{
    requireWords(words, 1);
    const std::string& verb = words[0];
    BytePipe& pipe = board.pipe();
    if (verb == "send") {
        pipe.send(parseBytes(words, 1));
    } else if (verb == "received") {
        return formatBytes(pipe.takeReceived());
    } else if (verb == "delay") {
        requireWords(words, 2);
        pipe.setDelay(std::chrono::milliseconds(parseDecimal(words[1])));
    } else if (verb == "late") {
        requireWords(words, 2);
        // Without a third word just one send is delayed.
        pipe.lateNext(std::chrono::milliseconds(parseDecimal(words[1])), words.size() > 2 ? parseDecimal(words[2]) : 1);
    } else if (verb == "ahead") {
        requireWords(words, 2);
        pipe.aheadOfNext(parseBytes(words, 1));
    } else if (verb == "behind") {
        requireWords(words, 2);
        pipe.behindNext(parseBytes(words, 1));
    } else if (verb == "drop") {
        requireWords(words, 2);
        pipe.dropNext(parseDecimal(words[1]));
    } else if (verb == "corrupt") {
        requireWords(words, 2);
        pipe.corruptNext(parseDecimal(words[1]));
    } else if (verb == "close") {
        pipe.closeNow();
    } else if (verb == "close-after") {
        requireWords(words, 2);
        pipe.closeAfter(parseDecimal(words[1]));
    } else if (verb == "echo") {
        pipe.setEcho(switchAt(words, 1));
    } else if (verb == "hold") {
        pipe.setHold(switchAt(words, 1));
    } else if (verb == "connected") {
        return pipe.connected() ? "1" : "0";
    } else if (verb == "rate") {
        requireWords(words, 2);
        // The current time goes along because the pace counts its byte budget from that moment. A
        // rate of 0 lifts the limit.
        pipe.pace().setRate(parseDecimal(words[1]), Clock::now());
    } else if (verb == "total") {
        return std::to_string(pipe.receivedTotal());
    } else if (verb == "poll") {
        if (words.size() == 2 && words[1] == "off") {
            // An empty function makes BytePipe::received skip the front end.
            pipe.setFrontEnd({});
        } else {
            // The callback owns the responder through a shared pointer, so the responder lives as
            // long as the callback, and copies of the callback share one state.
            auto responder = std::make_shared<PollResponder>(pollResponderAt(words, 1));
            pipe.setFrontEnd([responder](const uint8_t* data, size_t count) { return responder->received(data, count); });
        }
    } else {
        throw CommandError("unknown pipe command: " + verb);
    }
    return {};
}

} // namespace

// Called from the constructor of ControlInterpreter. Registering a name twice replaces the earlier
// handler, so the names used by the add functions at the end must differ from those above them.
void addBoardCommands(ControlInterpreter& interpreter, Board& board)
{
    interpreter.add("reset", [&board](const Words&) {
        // Whether a peer is connected is a fact about the outside world and not simulated state,
        // so it is saved before the pipe is reset and put back afterwards. Putting it back also
        // restarts the received total if connected, or clears queued output if not.
        const bool connected = board.pipe().connected();
        board.i2c().reset();
        board.displayBus().reset();
        board.pipe().reset();
        board.pipe().setConnected(connected);
        return std::string();
    });
    interpreter.add("i2c", [&board](const Words& words) { return i2cCommand(board, words); });
    interpreter.add("ddc", [&board](const Words& words) { return ddcCommand(board, words); });
    interpreter.add("ledbl", [&board](const Words& words) { return ledBlCommand(board, words); });
    interpreter.add("pipe", [&board](const Words& words) { return pipeCommand(board, words); });
    addChipCommands(interpreter, board);
    addFlashCommands(interpreter, board);
    addRamCommands(interpreter, board);
    addI2cRegisterCommands(interpreter, board);
}

} // namespace boardsim
