// The bytes of a document as 8-bit text in the ANSI code page.
#pragma once

#include <cstddef>
#include <string>

namespace ZXml {

// A byte-order mark or the declaration decides: UTF-16 (also without a mark, by the first
// character '<') and UTF-8 are converted, characters the code page lacks becoming '?' (never a look-alike);
// another declared encoding passes through. Without either, bytes that are valid UTF-8 are
// read as UTF-8 and any others pass through. The mark is removed. Text that is not valid in
// its declared Unicode encoding throws Exception.
std::string toAnsi(const char* bytes, std::size_t count);

// The name of the ANSI code page for the declaration of what the writer writes.
std::string ansiEncodingName();

// One character (a code point) in the ANSI code page.
std::string codePointToAnsi(unsigned long codePoint);

} // namespace ZXml
