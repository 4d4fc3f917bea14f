// The record beside a compiled file ("<path>.checked") of the bytes that last passed the full
// check: which file they were (size, creation and last write), and the digest of each of their
// blocks, so that a later opening can check each block where it is first read instead of the
// whole file at once. A record marked damaged names a file whose bytes were found unlike the
// checked ones; it is regenerated at the next opening.
//
// Layout (64-bit little-endian words): "KVCHECK2", size, creation, last write, state (0 checked,
// 1 damaged), damage offset, block count, the digest of the seven words before it, the block
// digests, the digest of the block digests. A record of the wrong size or whose words do not
// match their digests is no record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vod {

// A compile writes a new file (created and written now) and any other write changes the last
// write; a file given back its times and size by hand is told apart by its blocks' digests.
struct FileIdentity {
    uint64_t size = 0;
    uint64_t created = 0;
    uint64_t lastWrite = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Empty when the file cannot be opened.
std::optional<FileIdentity> identity_of(const std::string& path);

struct CheckRecord {
    FileIdentity file;
    bool damaged = false;
    uint64_t damageOffset = 0;      // of the block found unlike the checked one
    std::vector<uint64_t> blocks;   // block_digests of the checked bytes
};

// "<path>.checked" for the compiled file at `path`.
std::string check_record_path(const std::string& path);

// Empty for a missing, cut or damaged record. The digests are read straight into the record:
// under Wine a page of fresh memory costs tens of microseconds on first touch.
std::optional<CheckRecord> read_check_record(const std::string& recordPath);
// A record that cannot be written is removed: it only costs the next opening the full check.
void write_check_record(const std::string& recordPath, const CheckRecord& record);
void remove_check_record(const std::string& recordPath);

} // namespace vod
