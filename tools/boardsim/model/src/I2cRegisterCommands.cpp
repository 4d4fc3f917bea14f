/*
 * Provides the "i2creg" control command, which attaches register chips to the board's I2C bus and
 * then sets, reads or logs their registers. The two add verbs create chips of different classes,
 * and the other verbs reach either through the common I2cRegisterSpace interface. The bus holds
 * the chips, so nothing is kept here between commands.
 */
#include "boardsim/I2cRegisterCommands.h"

#include "boardsim/ControlInterpreter.h"
#include "boardsim/I2cRegisterSlaves.h"

#include <cstdio>
#include <memory>

namespace boardsim {

namespace {

using Words = ControlInterpreter::Words;

void requireWords(const Words& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

// Reads the word without checking that it exists, so the caller must have called requireWords()
// for this index.
bool littleEndianAt(const Words& words, size_t index)
{
    if (words[index] != "le" && words[index] != "be")
        throw CommandError("expected le or be");
    return words[index] == "le";
}

I2cRegisterSpace& chipAt(Board& board, const Words& words)
{
    requireWords(words, 2);
    // An address with no slave and one with another kind of slave both give null here, and so the
    // same error.
    auto* found = dynamic_cast<I2cRegisterSpace*>(board.i2c().slave(static_cast<uint8_t>(parseHex(words[1], 0x7F))));
    if (found == nullptr)
        throw CommandError("no such register chip: " + words[1]);
    return *found;
}

std::string i2cRegisterCommand(Board& board, const Words& words)
{
    requireWords(words, 2);
    const std::string& verb = words[0];
    // Both add verbs come before chipAt(), which would fail on an address that is still free.
    if (verb == "add") {
        board.i2c().attach(static_cast<uint8_t>(parseHex(words[1], 0x7F)), std::make_shared<I2cRegisterSlave>());
        return {};
    }
    if (verb == "add-wide") {
        requireWords(words, 6);
        const auto addressBytes = static_cast<unsigned>(parseDecimal(words[2]));
        const auto dataBytes = static_cast<unsigned>(parseDecimal(words[3]));
        // Each register needs at least one address byte and one data byte. The full form is
        // "add-wide 50 2 4 be le": chip address in hex, sizes in decimal, then two byte orders.
        if (addressBytes == 0 || dataBytes == 0)
            throw CommandError("empty address or data");
        board.i2c().attach(static_cast<uint8_t>(parseHex(words[1], 0x7F)),
                           std::make_shared<I2cWideRegisterSlave>(addressBytes, dataBytes, littleEndianAt(words, 4),
                                                                  littleEndianAt(words, 5)));
        return {};
    }
    I2cRegisterSpace& chip = chipAt(board, words);
    if (verb == "set") {
        requireWords(words, 4);
        chip.setRegister(parseHex(words[2], 0xFFFFFFFF), parseHex(words[3], 0xFFFFFFFF));
        return {};
    }
    if (verb == "get") {
        requireWords(words, 3);
        // A 32-bit value takes at most 8 hex digits and a terminator. It is printed without prefix
        // or leading zeros, so 0x1F gives "1f".
        char text[12];
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(chip.registerValue(parseHex(words[2], 0xFFFFFFFF))));
        return text;
    }
    if (verb == "log")
        return chip.takeLog();
    throw CommandError("unknown i2creg command: " + verb);
}

} // namespace

void addI2cRegisterCommands(ControlInterpreter& interpreter, Board& board)
{
    // The board is captured by reference and must outlive the interpreter's use of this command.
    interpreter.add("i2creg", [&board](const Words& words) { return i2cRegisterCommand(board, words); });
}

} // namespace boardsim
