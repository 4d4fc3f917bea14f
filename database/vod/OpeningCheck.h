// The check of a mapped "databases.vod" before any reader follows its offsets.
//
// A file that is the one the check record beside it names ("<path>.checked": same size, creation
// and last write) gets a guard that compares each block with the record's digest of
// the checked bytes where a read first reaches it (vod::MappingGuard). Any other file gets the
// full check (find_damage), and a record of its digests when it passes. A record that is
// missing, damaged or cannot be written only costs the full check; a record marked damaged by
// a read that found other bytes makes the opening report the damage, so the file is regenerated.
#pragma once

#include "vod/CheckRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vod {

// Empty for a file that may be read, else what is wrong with it. A mapping that may be read
// has its guard; release_caches(base) forgets it. A caller that writes the record holds the
// lock under which the file is replaced.
std::string find_damage_at_opening(const std::string& path, const uint8_t* base, size_t size);

// True when the check record beside the file names this very file (checked or marked damaged):
// its bytes passed the full check once. A file without one, copied alone or whose record was
// lost, may hold damage that only its source shows.
bool has_check_record(const std::string& path);

// The digest of the checked bytes of a mapping that find_damage_at_opening passed, without
// reading them again; content_digest of a mapping with no guard.
uint64_t mapping_digest(const uint8_t* base, size_t size);

} // namespace vod
