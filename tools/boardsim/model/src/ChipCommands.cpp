#include "boardsim/ChipCommands.h"

#include "boardsim/ControlInterpreter.h"
#include "boardsim/DdcChip.h"

#include <memory>

namespace boardsim {

namespace {

using Words = ControlInterpreter::Words;

void requireWords(const Words& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

uint8_t addressAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    return static_cast<uint8_t>(parseHex(words[index], 0x7F));
}

DdcChip& chipAt(Board& board, const Words& words)
{
    auto* found = dynamic_cast<DdcChip*>(board.i2c().slave(addressAt(words, 1)));
    if (found == nullptr)
        throw CommandError("no such chip: " + words[1]);
    return *found;
}

std::string setFault(DdcChip& chip, const Words& words)
{
    requireWords(words, 3);
    const std::string& kind = words[2];
    if (kind == "off") {
        chip.injectFault(DdcChip::Fault::none, 0);
        chip.firmware().injectFault(ChipFirmware::Fault::none, 0);
        return {};
    }
    requireWords(words, 4);
    const unsigned count = static_cast<unsigned>(parseDecimal(words[3]));
    if (kind == "late") {
        requireWords(words, 5);
        chip.injectFault(DdcChip::Fault::late, count, std::chrono::milliseconds(parseDecimal(words[4])));
        return {};
    }
    const std::pair<const char*, DdcChip::Fault> kinds[] = {
        {"null", DdcChip::Fault::nullReply},
        {"checksum", DdcChip::Fault::badChecksum},
        {"length", DdcChip::Fault::badLength},
        {"none", DdcChip::Fault::noReply},
    };
    for (const auto& [name, fault] : kinds) {
        if (kind == name) {
            chip.injectFault(fault, count);
            return {};
        }
    }
    const std::pair<const char*, ChipFirmware::Fault> answers[] = {
        {"nak", ChipFirmware::Fault::nak},
        {"wronglength", ChipFirmware::Fault::wrongLength},
        {"wrongfirst", ChipFirmware::Fault::wrongFirst},
    };
    for (const auto& [name, fault] : answers) {
        if (kind == name) {
            chip.firmware().injectFault(fault, count);
            return {};
        }
    }
    throw CommandError("unknown chip fault: " + kind);
}

std::string chipCommand(Board& board, const Words& words)
{
    requireWords(words, 2);
    const std::string& verb = words[0];
    if (verb == "add") {
        const uint8_t address = addressAt(words, 1);
        board.i2c().attach(address, std::make_shared<DdcChip>(address));
        return {};
    }
    DdcChip& chip = chipAt(board, words);
    if (verb == "id") {
        requireWords(words, 3);
        chip.firmware().setId(words[2]);
    } else if (verb == "busy") {
        requireWords(words, 3);
        chip.setBusy(std::chrono::milliseconds(parseDecimal(words[2])));
    } else if (verb == "set") {
        requireWords(words, 4);
        chip.firmware().setRegisters(static_cast<uint32_t>(parseHex(words[2], 0xFFFFFFFF)), parseBytes(words, 3));
    } else if (verb == "get") {
        requireWords(words, 4);
        return formatBytes(chip.firmware().registers(static_cast<uint32_t>(parseHex(words[2], 0xFFFFFFFF)), parseDecimal(words[3])));
    } else if (verb == "fault") {
        return setFault(chip, words);
    } else if (verb == "log") {
        // The messages received, each as hex bytes, separated by "; "; "log <chip> clear" forgets them.
        if (words.size() > 2 && words[2] == "clear") {
            chip.firmware().clearReceived();
            return {};
        }
        std::string text;
        for (const auto& message : chip.firmware().received())
            text += (text.empty() ? "" : "; ") + formatBytes(message);
        return text;
    } else if (verb == "stats") {
        return "answered=" + std::to_string(chip.answered()) + " rejected=" + std::to_string(chip.rejected());
    } else {
        throw CommandError("unknown chip command: " + verb);
    }
    return {};
}

} // namespace

void addChipCommands(ControlInterpreter& interpreter, Board& board)
{
    interpreter.add("chip", [&board](const Words& words) { return chipCommand(board, words); });
}

} // namespace boardsim
