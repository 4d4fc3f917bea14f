/*
 * Registers the text commands that let a test look into and change the simulated memory of a chip,
 * or of a separate memory window, on the board's I2C bus. Each command checks its word count,
 * finds the target by slave address, parses the remaining words and calls the target's set or get
 * method. Setters reply with an empty string and getters with formatted bytes. Addresses and
 * offsets are parsed as hexadecimal, counts as decimal. Bad input is reported by throwing
 * CommandError.
 */
#include "boardsim/RamCommands.h"

#include "boardsim/ControlInterpreter.h"
#include "boardsim/DdcChip.h"
#include "boardsim/I2cMemoryWindow.h"
#include "boardsim/RamFirmware.h"

#include <memory>

namespace boardsim {

namespace {

using Words = ControlInterpreter::Words;

void requireWords(const Words& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

// Checks the word count itself, so callers may pass any index. I2C slave addresses here have 7
// bits, hence the 0x7F.
uint8_t slaveAddressAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    return static_cast<uint8_t>(parseHex(words[index], 0x7F));
}

RamFirmware& memoryOf(Board& board, const Words& words)
{
    // The cast also gives null for a slave of another type, so that case ends in the same error.
    auto* chip = dynamic_cast<DdcChip*>(board.i2c().slave(slaveAddressAt(words, 0)));
    if (chip == nullptr)
        throw CommandError("no such chip: " + words[0]);
    return chip->firmware().memory();
}

I2cMemoryWindow& windowAt(Board& board, const Words& words)
{
    auto* window = dynamic_cast<I2cMemoryWindow*>(board.i2c().slave(slaveAddressAt(words, 1)));
    if (window == nullptr)
        throw CommandError("no such window: " + words[1]);
    return *window;
}

// Here words[0] is the verb and the slave address follows in words[1], whereas the other commands
// start with the address.
std::string windowCommand(Board& board, const Words& words)
{
    requireWords(words, 2);
    const std::string& verb = words[0];
    if (verb == "add") {
        board.i2c().attach(slaveAddressAt(words, 1), std::make_shared<I2cMemoryWindow>());
        return {};
    }
    // Both remaining verbs need an offset and at least one more word. This check runs before the
    // verb is known, so an unknown verb with too few words is reported as missing arguments.
    requireWords(words, 4);
    const size_t offset = parseHex(words[2], I2cMemoryWindow::kSize - 1);
    if (verb == "set") {
        windowAt(board, words).set(offset, parseBytes(words, 3));
        return {};
    }
    if (verb == "get")
        return formatBytes(windowAt(board, words).get(offset, parseDecimal(words[3])));
    throw CommandError("unknown ram-window command: " + verb);
}

} // namespace

// The handlers hold the board by reference, so it must outlive every use of these commands.
void addRamCommands(ControlInterpreter& interpreter, Board& board)
{
    interpreter.add("ram-set", [&board](const Words& words) {
        requireWords(words, 3);
        memoryOf(board, words).setRam(parseHex(words[1], 0xFFFFFFFF), parseBytes(words, 2));
        return std::string();
    });
    interpreter.add("ram-get", [&board](const Words& words) {
        requireWords(words, 3);
        return formatBytes(memoryOf(board, words).ram(parseHex(words[1], 0xFFFFFFFF), parseDecimal(words[2])));
    });
    interpreter.add("ram-space-set", [&board](const Words& words) {
        requireWords(words, 4);
        memoryOf(board, words).setSpace(static_cast<uint8_t>(parseHex(words[1], 0xFF)), parseHex(words[2], 0xFFFFFFFF),
                                        parseBytes(words, 3));
        return std::string();
    });
    interpreter.add("ram-space-get", [&board](const Words& words) {
        requireWords(words, 4);
        return formatBytes(memoryOf(board, words).space(static_cast<uint8_t>(parseHex(words[1], 0xFF)),
                                                        parseHex(words[2], 0xFFFFFFFF), parseDecimal(words[3])));
    });
    interpreter.add("ram-nvram-set", [&board](const Words& words) {
        requireWords(words, 3);
        memoryOf(board, words).setNvram(static_cast<uint16_t>(parseHex(words[1], 0xFFFF)), parseBytes(words, 2));
        return std::string();
    });
    interpreter.add("ram-nvram-get", [&board](const Words& words) {
        requireWords(words, 3);
        return formatBytes(
            memoryOf(board, words).nvram(static_cast<uint16_t>(parseHex(words[1], 0xFFFF)), parseDecimal(words[2])));
    });
    interpreter.add("ram-window", [&board](const Words& words) { return windowCommand(board, words); });
}

} // namespace boardsim
