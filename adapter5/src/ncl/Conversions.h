// Strict conversions of texts: integers, booleans and value names.
#pragma once

#include <cstdint>
#include <string>

namespace ncl {

// One integer with optional white space around it; anything else throws ECast.
std::int32_t toInteger(const std::string& text);
// "yes" "1" "true" "on" / "no" "0" "false" "off", exactly; else ESettings "Invalid parameter.".
bool parseBoolean(const std::string& text);
// 1 to 128 letters, digits, blanks or underscores; else ESettings "Invalid parameter.".
void validateValueName(const std::string& name);

} // namespace ncl
