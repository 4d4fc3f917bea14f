/*
 * Converts between the words of a control command and numbers, switches or bytes. The number
 * parsers share parseDigits, which accepts a word only if all of it is digits of the base, and
 * failures are reported as CommandError with the word as typed.
 */
#include "boardsim/HexText.h"

#include <cstdio>
#include <sstream>

namespace boardsim {

namespace {

unsigned long parseDigits(const std::string& digits, int base, const std::string& word)
{
    if (digits.empty())
        throw CommandError("not a number: " + word);
    size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(digits, &used, base);
    } catch (const std::exception&) {
        throw CommandError("not a number: " + word);
    }
    // stoul stops quietly at the first foreign character, so "12g" uses 2 of 3, and it accepts
    // signs, turning "-1" into a huge value. Both are rejected here.
    if (used != digits.size() || digits[0] == '-' || digits[0] == '+')
        throw CommandError("not a number: " + word);
    return value;
}

} // namespace

std::vector<std::string> splitWords(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

unsigned long parseHex(const std::string& word, unsigned long maximum)
{
    // A bare "0x" keeps its prefix and fails later, since only its 0 counts as a digit.
    const bool prefixed = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const unsigned long value = parseDigits(prefixed ? word.substr(2) : word, 16, word);
    if (value > maximum)
        throw CommandError("out of range: " + word);
    return value;
}

unsigned long parseDecimal(const std::string& word)
{
    return parseDigits(word, 10, word);
}

bool parseSwitch(const std::string& word)
{
    if (word == "on")
        return true;
    if (word == "off")
        return false;
    throw CommandError("expected on or off: " + word);
}

std::vector<uint8_t> parseBytes(const std::vector<std::string>& words, size_t first)
{
    std::vector<uint8_t> bytes;
    // If first lies beyond the last word, the result is empty, not an error.
    for (size_t i = first; i < words.size(); ++i)
        bytes.push_back(static_cast<uint8_t>(parseHex(words[i], 0xFF)));
    return bytes;
}

std::string formatBytes(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (uint8_t value : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, text.empty() ? "%02x" : " %02x", value);
        text += hex;
    }
    return text;
}

} // namespace boardsim
