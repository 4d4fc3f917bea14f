/*
 * Decides whether a mapped database may be read, and by which check. A record that matches the
 * file's identity leads either to a damage report or to a guard that compares blocks as reads
 * reach them. Every other non-null mapping takes the full pass of find_damage, and on success its
 * fresh digests go into a guard whose blocks already count as compared. mapping_digest later gets
 * its answer from the installed guard.
 */
#include "vod/OpeningCheck.h"

#include "vod/ContentDigest.h"
#include "vod/MappingGuard.h"
#include "vod/VodValidation.h"

#include <memory>
#include <optional>

namespace vod {

namespace {

// The record of this very file, or none.
std::optional<CheckRecord> recordOf(const std::string& recordPath, const std::optional<FileIdentity>& file,
                                    size_t size)
{
    if (!file || file->size != size)
        return std::nullopt;
    std::optional<CheckRecord> record = read_check_record(recordPath);
    // A record marked damaged is accepted whatever its number of digests. Any other needs size /
    // kDigestBlock + 1 of them, so a file of exactly two blocks needs three.
    if (!record || record->file != *file || (!record->damaged && record->blocks.size() != size / kDigestBlock + 1))
        return std::nullopt;
    return record;
}

bool guard(const std::string& path, const uint8_t* base, size_t size, CheckRecord record, bool checked)
{
    return MappingGuard::install(std::make_unique<MappingGuard>(base, size, path, std::move(record), checked));
}

} // namespace

std::string find_damage_at_opening(const std::string& path, const uint8_t* base, size_t size)
{
    if (!base)
        return find_damage(base, size);
    const std::string recordPath = check_record_path(path);
    const std::optional<FileIdentity> file = identity_of(path);
    if (std::optional<CheckRecord> record = recordOf(recordPath, file, size)) {
        if (record->damaged)
            return "bytes unlike those that were checked at offset " + std::to_string(record->damageOffset);
        // When no more guards can be held, nothing would compare the blocks later, so control
        // falls through to the full check.
        if (guard(path, base, size, std::move(*record), false))
            return {};
    }
    std::string damage = find_damage(base, size);
    if (!damage.empty())
        return damage;
    CheckRecord record;
    record.blocks = block_digests(base, size);
    // Written only when the identity fits the mapped size, and before the record is moved into the
    // guard.
    if (file && file->size == size) {
        record.file = *file;
        write_check_record(recordPath, record);
    }
    // Checked in full just now; the guard still keeps reads inside the mapping.
    guard(path, base, size, std::move(record), true);
    return {};
}

bool has_check_record(const std::string& path)
{
    const std::optional<FileIdentity> file = identity_of(path);
    return file && recordOf(check_record_path(path), file, file->size).has_value();
}

uint64_t mapping_digest(const uint8_t* base, size_t size)
{
    if (const MappingGuard* guard = MappingGuard::of(base))
        return guard->digest();
    return content_digest(base, size);
}

} // namespace vod
