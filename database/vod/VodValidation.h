// The full check of a compiled file before any reader follows its offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vod {

// Walks every table of the file once: the header's offsets and counts, the bounds of every
// table, string record and object record, every text reference (it must be the text of a string
// record, which is terminated inside the file), every string record's object (a record of that
// uid) and the order of the group lists that the binary search relies on. Returns an empty text
// for a sound file, else what is wrong, with its offset.
std::string find_damage(const uint8_t* base, size_t size);

} // namespace vod
