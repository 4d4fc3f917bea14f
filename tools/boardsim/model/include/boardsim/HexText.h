// The control channel's number and byte texts: hexadecimal bytes and addresses ("6e" or
// "0x6e"), decimal counts, switches ("on" or "off").
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace boardsim {

// A control command that cannot be carried out; its text is the reply's reason.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::string> splitWords(const std::string& line);
unsigned long parseHex(const std::string& word, unsigned long maximum);
unsigned long parseDecimal(const std::string& word);
bool parseSwitch(const std::string& word);
std::vector<uint8_t> parseBytes(const std::vector<std::string>& words, size_t first);
std::string formatBytes(const std::vector<uint8_t>& bytes);

} // namespace boardsim
