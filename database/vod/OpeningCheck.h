// The check of a mapped "databases.vod" before any reader follows its offsets.
//
// Bytes whose digest equals the one recorded beside the file ("<path>.checked") when they last
// passed find_damage are those bytes: they are sound without walking their tables again. Any
// other bytes get the full check, and record their digest when they pass it. A record that is
// missing, damaged or cannot be written only costs the full check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vod {

// Empty for a sound file, else what find_damage found. A caller that writes the record holds
// the lock under which the file is replaced.
std::string find_damage_at_opening(const std::string& path, const uint8_t* base, size_t size);

// "<path>.checked".
std::string check_record_path(const std::string& path);

} // namespace vod
