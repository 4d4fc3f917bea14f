/*
 * Text commands for the simulated DDC chips on the I2C bus and for the separate display bus behind
 * them. The chip command finds the chip by its address and then acts on one of its layers: the
 * chip's own framing, the firmware that answers requests, or the optional SMT side, which has to
 * be added before its commands work. The same firmware object can also be put behind the byte pipe
 * or the SMT side's port, so register contents and received messages are shared between those
 * paths. Errors are thrown as CommandError.
 */
#include "boardsim/ChipCommands.h"

#include "boardsim/ControlInterpreter.h"
#include "boardsim/DdcChip.h"
#include "boardsim/DdcResponder.h"
#include "boardsim/RegisterFile.h"
#include "boardsim/RegisterFirmware.h"
#include "boardsim/SerialOneFrontEnd.h"
#include "boardsim/SmtSerialSide.h"

#include <memory>

namespace boardsim {

namespace {

using Words = ControlInterpreter::Words;

void requireWords(const Words& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

// The words from `first` on, joined by single spaces.
std::string wordsFrom(const Words& words, size_t first)
{
    std::string text;
    for (size_t i = first; i < words.size(); ++i)
        text += (i > first ? " " : "") + words[i];
    return text;
}

uint8_t addressAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    return static_cast<uint8_t>(parseHex(words[index], 0x7F));
}

// Expects the chip's address in words[1], as in the chip commands other than "add". A slave of
// another kind at that address counts as no chip.
DdcChip& chipAt(Board& board, const Words& words)
{
    auto* found = dynamic_cast<DdcChip*>(board.i2c().slave(addressAt(words, 1)));
    if (found == nullptr)
        throw CommandError("no such chip: " + words[1]);
    return *found;
}

// Faults live in two layers: DdcChip damages the framing or timing of a reply, ChipFirmware the
// answer inside it. Each layer has its own setting, so one fault of each kind can be armed at
// once, and "off" has to clear both.
std::string setFault(DdcChip& chip, const Words& words)
{
    requireWords(words, 3);
    const std::string& kind = words[2];
    if (kind == "off") {
        chip.injectFault(DdcChip::Fault::none, 0);
        chip.firmware().injectFault(ChipFirmware::Fault::none, 0);
        return {};
    }
    // Checked only now because "off" takes no count.
    requireWords(words, 4);
    const unsigned count = static_cast<unsigned>(parseDecimal(words[3]));
    if (kind == "late") {
        requireWords(words, 5);
        chip.injectFault(DdcChip::Fault::late, count, std::chrono::milliseconds(parseDecimal(words[4])));
        return {};
    }
    // Here "none" means that no reply is given; it arms a fault and does not clear one, which is
    // the job of "off".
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
        {"wrongecho", ChipFirmware::Fault::wrongEcho},
    };
    // "... <n> after <k>": the first k answers go out whole.
    unsigned passing = 0;
    // "fault 37 nak 2 after 1" lets one answer through whole and turns the two after it into NAKs.
    // Without the tail, passing stays 0 and the fault starts with the next answer.
    if (words.size() >= 6 && words[4] == "after")
        passing = static_cast<unsigned>(parseDecimal(words[5]));
    for (const auto& [name, fault] : answers) {
        if (kind == name) {
            chip.firmware().injectFault(fault, count, passing);
            return {};
        }
    }
    throw CommandError("unknown chip fault: " + kind);
}

// The side does not exist until the "smt" command has added it, so commands that need it go
// through this check instead of using a null pointer.
SmtChip& smtSideOf(DdcChip& chip, const Words& words)
{
    SmtChip* side = chip.smtSide();
    if (side == nullptr)
        throw CommandError("chip has no SMT side: " + words[1]);
    return *side;
}

// Each call adds one fault to the side's queue, so a sequence is built by repeating the command.
// "wrong" takes no number and is handled before the fourth word is required.
std::string setSmtFault(SmtChip& side, const Words& words)
{
    requireWords(words, 3);
    const std::string& kind = words[2];
    if (kind == "wrong") {
        side.queueFault({SmtChip::Fault::Kind::WrongKind, 0});
        return {};
    }
    const std::pair<const char*, SmtChip::Fault::Kind> kinds[] = {
        {"wait", SmtChip::Fault::Kind::Wait},
        {"restart", SmtChip::Fault::Kind::Restart},
        {"error", SmtChip::Fault::Kind::Error},
    };
    for (const auto& [name, fault] : kinds) {
        if (kind == name) {
            requireWords(words, 4);
            side.queueFault({fault, static_cast<uint16_t>(parseDecimal(words[3]))});
            return {};
        }
    }
    throw CommandError("unknown SMT fault: " + kind);
}

// Port 8's serial-one command (0x36, time-out, frame length, payload, checksum over all but the
// 0x36) answered by the chip's own firmware as the serial partner behind it; the reply is the
// answer's serial-one frame, empty for a malformed request.
SmtChip::ForwardHandler serialPartner(std::shared_ptr<ChipFirmware> firmware)
{
    return [firmware](const SmtChip::Bytes& request) {
        // The length byte counts itself, the payload and the checksum, so a one-byte payload has
        // length 3 in a request of 5 bytes. The size test comes first because request[2] may not
        // exist in a shorter one, and a length below 2 could not cover even itself and the
        // checksum.
        if (request.size() < 4 || request[2] < 2 || request.size() != static_cast<size_t>(request[2]) + 2 ||
            request.back() != SerialOneFrontEnd::checksum(request.begin() + 1, request.end() - 1))
            return SmtChip::Bytes{};
        const SmtChip::Bytes answer = firmware->answer(SmtChip::Bytes(request.begin() + 3, request.end() - 1));
        // 253 is the limit because the length byte counts two bytes more than the payload, and 253
        // + 2 = 255 is the most it can hold.
        return answer.empty() || answer.size() > 253 ? SmtChip::Bytes{} : SerialOneFrontEnd::frame(answer);
    };
}

// The bus behind the chips: "display add ddc|registers <addr>", "display message <addr> <bytes>",
// "display log".
std::string displayCommand(Board& board, const Words& words)
{
    requireWords(words, 1);
    I2cBus& bus = board.displayBus();
    const std::string& verb = words[0];
    if (verb == "log")
        return I2cBus::describe(bus.takeLog());
    if (verb == "add") {
        requireWords(words, 3);
        // This address belongs to the display bus, which is a different bus object from the one
        // holding the chips, so the same number may be in use on both.
        const uint8_t address = addressAt(words, 2);
        if (words[1] == "ddc")
            bus.attach(address, std::make_shared<DdcResponder>(address));
        else if (words[1] == "registers")
            bus.attach(address, std::make_shared<RegisterFile>(256));
        else
            throw CommandError("unknown display slave kind: " + words[1]);
        return {};
    }
    if (verb == "message") {
        auto* display = dynamic_cast<DdcResponder*>(bus.slave(addressAt(words, 1)));
        // Register slaves fail the cast as well, so messages can be queued just for displays added
        // as "ddc".
        if (display == nullptr)
            throw CommandError("no such display: " + words[1]);
        display->queueMessage(parseBytes(words, 2));
        return {};
    }
    throw CommandError("unknown display command: " + verb);
}

// "add" comes first because it is the one verb for which no chip exists yet; all others look the
// chip up before their verb is examined. registerChipCommand then gets the first chance at the
// words, so a verb it accepts never reaches the chain below.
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
    if (std::string reply; registerChipCommand(chip, words, reply))
        return reply;
    if (verb == "id") {
        requireWords(words, 3);
        chip.firmware().setId(wordsFrom(words, 2));
    } else if (verb == "busy") {
        requireWords(words, 3);
        // While this time runs after a request, a read gets an empty reply frame instead of the
        // answer.
        chip.setBusy(std::chrono::milliseconds(parseDecimal(words[2])));
    } else if (verb == "set") {
        requireWords(words, 4);
        chip.firmware().setRegisters(static_cast<uint32_t>(parseHex(words[2], 0xFFFFFFFF)), parseBytes(words, 3));
    } else if (verb == "get") {
        requireWords(words, 4);
        return formatBytes(chip.firmware().registers(static_cast<uint32_t>(parseHex(words[2], 0xFFFFFFFF)), parseDecimal(words[3])));
    } else if (verb == "fault") {
        return setFault(chip, words);
    } else if (verb == "print") {
        requireWords(words, 3);
        // The three print verbs differ in timing: "print" holds the message until the next
        // answered request, "unasked" offers it at the next read, and "printfor" repeats it on
        // each read for a time that starts with the next answer.
        chip.printBeforeNextReply(parseBytes(words, 2));
    } else if (verb == "unasked") {
        requireWords(words, 3);
        chip.sendUnasked(parseBytes(words, 2));
    } else if (verb == "printfor") {
        requireWords(words, 4);
        chip.printFor(parseBytes(words, 3), std::chrono::milliseconds(parseDecimal(words[2])));
    } else if (verb == "smt") {
        // Repeating the command keeps the existing side, with the state it has.
        chip.addSmtSide(board.displayBus());
    } else if (verb == "smt-fault") {
        return setSmtFault(smtSideOf(chip, words), words);
    } else if (verb == "smt-serial") {
        // The port is answered by the chip's own firmware object, so a register written over I2C
        // can be read back through the serial side.
        smtSideOf(chip, words).setForwardHandler(0x36, serialPartner(chip.sharedFirmware()));
    } else if (verb == "smt-route") {
        requireWords(words, 3);
        smtSideOf(chip, words).addRoute(static_cast<uint8_t>(parseDecimal(words[2])));
    } else if (std::string reply; verb.rfind("smt-serial-", 0) == 0 &&
                                  smtSerialSideCommand(smtSideOf(chip, words), words, reply)) {
        // The prefix is tested before smtSideOf is called, because that throws for a chip without
        // an SMT side and would break the unrelated verbs further down. A verb that
        // smtSerialSideCommand declines goes on to the remaining tests.
        return reply;
    } else if (verb == "smt-open") {
        return std::to_string(smtSideOf(chip, words).openTransactions());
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
    } else if (verb == "serial-one") {
        // The chip's firmware behind the byte pipe in serial-one framing ("off": nothing behind it),
        // its prints ahead of the answers there too.
        requireWords(words, 3);
        if (parseSwitch(words[2])) {
            // Held weakly so that the front end in the pipe does not keep a removed chip alive.
            // The firmware is shared, so answers go on after the chip is gone, but without its
            // prints.
            const std::weak_ptr<DdcChip> printing =
                std::dynamic_pointer_cast<DdcChip>(board.i2c().sharedSlave(addressAt(words, 1)));
            auto frontEnd = std::make_shared<SerialOneFrontEnd>(chip.sharedFirmware(), [printing] {
                const std::shared_ptr<DdcChip> chip = printing.lock();
                return chip ? chip->takePrintsBeforeReply() : std::vector<std::vector<uint8_t>>{};
            });
            board.pipe().setFrontEnd(
                [frontEnd](const uint8_t* data, size_t count) { return frontEnd->received(data, count); });
        } else {
            board.pipe().setFrontEnd(nullptr);
        }
    } else if (verb == "stats") {
        // The rejected count covers valid frames that the firmware left unanswered as well as
        // malformed ones.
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
    interpreter.add("display", [&board](const Words& words) { return displayCommand(board, words); });
}

} // namespace boardsim
