/*
 * Provides the "flash" control command, which gives simulated chips a flash and then inspects or
 * disturbs it. The word after the verb names the chip by its I2C address, and that address is also
 * the key of a map shared by all calls of the command. A flash must be added before the other
 * verbs can find it; serial-one then connects the same flash and the chip's firmware to the
 * board's byte pipe. Bad input ends in a CommandError.
 */
#include "boardsim/FlashCommands.h"

#include "boardsim/ControlInterpreter.h"
#include "boardsim/DdcChip.h"
#include "boardsim/FlashFirmware.h"
#include "boardsim/FlashPipeFrontEnd.h"

#include <cstdio>
#include <map>
#include <memory>

namespace boardsim {

namespace {

using Words = ControlInterpreter::Words;
using Flashes = std::map<uint8_t, std::shared_ptr<FlashFirmware>>;

void requireWords(const Words& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

// Addresses and ids are hex while counts are decimal, so "get 37 100 16" reads 16 bytes from
// 0x100.
uint32_t hexAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    return static_cast<uint32_t>(parseHex(words[index], 0xFFFFFFFF));
}

size_t countAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    return parseDecimal(words[index]);
}

FlashFirmware& flashAt(const Flashes& flashes, const Words& words)
{
    const auto found = flashes.find(static_cast<uint8_t>(hexAt(words, 1)));
    if (found == flashes.end())
        throw CommandError("no flash on chip: " + words[1]);
    return *found->second;
}

std::string addFlash(Board& board, Flashes& flashes, const Words& words)
{
    const auto address = static_cast<uint8_t>(hexAt(words, 1));
    // The cast also gives null when a slave of another kind sits at the address, so both cases end
    // in the same error.
    auto* chip = dynamic_cast<DdcChip*>(board.i2c().slave(address));
    if (chip == nullptr)
        throw CommandError("no such chip: " + words[1]);
    const uint32_t size = words.size() > 2 ? hexAt(words, 2) : 0x100000;
    const uint32_t sector = words.size() > 3 ? hexAt(words, 3) : 0x1000;
    auto flash = std::make_shared<FlashFirmware>(size, sector);
    // The installed handlers and the map share ownership of the flash, so it lives as long as
    // either refers to it.
    FlashFirmware::install(flash, chip->firmware());
    // Adding again at the same address replaces the earlier flash in the map, and with it the
    // contents and pending faults that later commands see.
    flashes[address] = flash;
    return {};
}

std::string setFault(FlashFirmware& flash, const Words& words)
{
    // "off" needs no count. The other kinds read one from words[3], where 0 also clears the fault,
    // because injectFault turns a zero count into none.
    requireWords(words, 3);
    if (words[2] == "off") {
        flash.injectFault(FlashFirmware::Fault::none, 0);
        return {};
    }
    const std::pair<const char*, FlashFirmware::Fault> kinds[] = {
        {"corrupt", FlashFirmware::Fault::corrupt},
        {"refuse", FlashFirmware::Fault::refuse},
        {"withhold", FlashFirmware::Fault::withhold},
    };
    for (const auto& [name, fault] : kinds) {
        if (words[2] == name) {
            flash.injectFault(fault, static_cast<unsigned>(countAt(words, 3)));
            return {};
        }
    }
    throw CommandError("unknown flash fault: " + words[2]);
}

// The chip's firmware and flash behind the byte pipe, in serial-one framing with fast blocks.
std::string serialOne(Board& board, const Flashes& flashes, const Words& words)
{
    const auto address = static_cast<uint8_t>(hexAt(words, 1));
    auto* chip = dynamic_cast<DdcChip*>(board.i2c().slave(address));
    const auto found = flashes.find(address);
    if (chip == nullptr || found == flashes.end())
        throw CommandError("no flash on chip: " + words[1]);
    // The callback owns the front end, which keeps half-received frames and blocks from one pipe
    // call to the next. It uses the flash found now; a flash added later at this address does not
    // reach it.
    auto frontEnd = std::make_shared<FlashPipeFrontEnd>(chip->sharedFirmware(), found->second);
    board.pipe().setFrontEnd([frontEnd](const uint8_t* data, size_t count) { return frontEnd->received(data, count); });
    return {};
}

std::string flashCommand(Board& board, Flashes& flashes, const Words& words)
{
    requireWords(words, 2);
    const std::string& verb = words[0];
    if (verb == "add")
        return addFlash(board, flashes, words);
    if (verb == "serial-one")
        return serialOne(board, flashes, words);
    // "add" has to be handled before this lookup, since its chip has no flash in the map yet.
    FlashFirmware& flash = flashAt(flashes, words);
    if (verb == "get")
        return formatBytes(flash.flash(hexAt(words, 2), countAt(words, 3)));
    if (verb == "set") {
        flash.setFlash(hexAt(words, 2), parseBytes(words, 3));
        return {};
    }
    if (verb == "crc") {
        const auto bytes = flash.flash(hexAt(words, 2), countAt(words, 3));
        // A 16-bit value fills exactly four digits, so five bytes with the terminator are enough.
        char text[8];
        std::snprintf(text, sizeof text, "%04x", FlashFirmware::crc16(bytes.data(), bytes.size()));
        return text;
    }
    if (verb == "buffer")
        return formatBytes(flash.chipBuffer(hexAt(words, 2), countAt(words, 3)));
    if (verb == "id") {
        flash.setId(static_cast<uint8_t>(hexAt(words, 2)), static_cast<uint8_t>(hexAt(words, 3)));
        return {};
    }
    if (verb == "fault")
        return setFault(flash, words);
    if (verb == "loaded")
        return std::to_string(flash.bytesLoaded());
    throw CommandError("unknown flash command: " + verb);
}

} // namespace

void addFlashCommands(ControlInterpreter& interpreter, Board& board)
{
    // The map lives in the registered callback, whereas the board is held by reference and must
    // outlive the interpreter's use of the command.
    auto flashes = std::make_shared<Flashes>();
    interpreter.add("flash", [&board, flashes](const Words& words) { return flashCommand(board, *flashes, words); });
}

} // namespace boardsim
