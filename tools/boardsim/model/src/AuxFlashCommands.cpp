/*
 * Carries out one flash control command on an AuxFlashMailbox and the flash behind it, and returns
 * the reply text. The first word picks the branch and the words after it are parsed where they are
 * used. Queries answer with text, while the setters fall through to an empty reply. Missing words
 * and unknown verbs or fault kinds end in a CommandError.
 */
#include "boardsim/AuxFlashCommands.h"

#include "boardsim/HexText.h"

#include <cstdio>

namespace boardsim {

namespace {

using Words = std::vector<std::string>;

void requireWords(const Words& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

uint32_t hexAt(const Words& words, size_t index)
{
    // Index 2 needs three words, so a short command throws here instead of reading past the end.
    requireWords(words, index + 1);
    return static_cast<uint32_t>(parseHex(words[index], 0xFFFFFFFF));
}

unsigned long decimalAt(const Words& words, size_t index)
{
    requireWords(words, index + 1);
    return parseDecimal(words[index]);
}

std::string setFault(AuxFlashMailbox& mailbox, const Words& words)
{
    requireWords(words, 2);
    const std::string& kind = words[1];
    // Takes no count and clears all three kinds of fault, which otherwise stay armed side by side.
    if (kind == "off") {
        mailbox.flash().injectFault(FlashFirmware::Fault::none, 0);
        mailbox.refuseNext(0);
        mailbox.withholdNext(0);
        return {};
    }
    // Parsed before the kind is compared, so an unknown kind without a count is reported as
    // missing arguments.
    const auto count = static_cast<unsigned>(decimalAt(words, 2));
    if (kind == "corrupt")
        mailbox.flash().injectFault(FlashFirmware::Fault::corrupt, count);
    else if (kind == "refuse")
        mailbox.refuseNext(count);
    else if (kind == "withhold")
        mailbox.withholdNext(count);
    else
        throw CommandError("unknown flash fault: " + kind);
    return {};
}

} // namespace

std::string auxFlashCommand(AuxFlashMailbox& mailbox, const Words& words)
{
    // The caller must pass at least the verb; only the later words are checked.
    const std::string& verb = words[0];
    FlashFirmware& flash = mailbox.flash();
    if (verb == "flash-get")
        return formatBytes(flash.flash(hexAt(words, 1), decimalAt(words, 2)));
    if (verb == "flash-set") {
        flash.setFlash(hexAt(words, 1), parseBytes(words, 2));
    } else if (verb == "flash-crc") {
        const auto bytes = flash.flash(hexAt(words, 1), decimalAt(words, 2));
        char text[8];
        // Padded to four digits, so 0x1d reads "001d".
        std::snprintf(text, sizeof text, "%04x", FlashFirmware::crc16(bytes.data(), bytes.size()));
        return text;
    } else if (verb == "flash-id") {
        flash.setId(static_cast<uint8_t>(hexAt(words, 1)), static_cast<uint8_t>(hexAt(words, 2)));
    } else if (verb == "flash-delay") {
        mailbox.setReplyDelay(std::chrono::milliseconds(decimalAt(words, 1)));
    } else if (verb == "flash-split") {
        mailbox.setSplitSize(static_cast<uint32_t>(decimalAt(words, 1)));
    } else if (verb == "flash-version") {
        mailbox.setVersion(static_cast<uint8_t>(hexAt(words, 1)), static_cast<uint8_t>(hexAt(words, 2)),
                           std::chrono::milliseconds(decimalAt(words, 3)));
    } else if (verb == "flash-fault") {
        return setFault(mailbox, words);
    } else if (verb == "flash-messages") {
        std::string text;
        for (const auto& message : mailbox.messages())
            text += (text.empty() ? "" : "; ") + formatBytes(message);
        // Cleared once the text is built, so a message is listed by one call only.
        mailbox.clearMessages();
        return text;
    } else {
        throw CommandError("unknown aux command: " + verb);
    }
    return {};
}

} // namespace boardsim
