// The number texts of script arguments: decimal, "0x" hexadecimal, and unsigned reals. Blanks,
// CR and LF before the number are skipped; a letter or '_' right behind it makes the text no
// number, any other character ends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CKavrel {

// The value of a decimal or hexadecimal text (tried in this order), not cut to 32 bits: a
// caller can tell a value that does not fit.
std::optional<std::uint64_t> integerOfText(const std::string& text);

// Digits and dots; the digits after the first dot are the fraction (further dots are skipped).
std::optional<double> realOfText(const std::string& text);

} // namespace CKavrel
