/*
 * Stores and reloads the block digests of a compiled file, together with the identity of the file
 * they belong to. `wordsOf` flattens a record into one run of words, which `write_check_record`
 * writes in a single call. `read_check_record` takes it back in two steps: the fixed words first,
 * and the blocks only once the fixed words have proved sound, because their count sizes the second
 * read. A failure in either direction ends in having no record, not in an exception from this
 * code.
 */
#include "vod/CheckRecord.h"

#include "vod/ContentDigest.h"

#include <windows.h>

namespace vod {

namespace {

// "KVCHECK2" as a little-endian word.
constexpr uint64_t kMagic = 0x324B434548435648ull;
// Magic, size, creation, last write, state, damage offset, block count; then their digest.
constexpr size_t kFixedWords = 7;
// Larger than any record of a file under 4 GiB.
constexpr uint64_t kMostBlocks = (1ull << 32) / kDigestBlock + 1;

// Owns one file handle and closes it on every way out. Copies are barred because two owners would
// close the same handle. CreateFileA reports failure as INVALID_HANDLE_VALUE, not null, so that is
// what `valid` tests.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t joined(DWORD high, DWORD low)
{
    return (static_cast<uint64_t>(high) << 32) | low;
}

// Covers words 0 to 6, 56 bytes; the word after them holds the result and so cannot be part of it.
uint64_t headerDigest(const uint64_t* words)
{
    return block_digest(reinterpret_cast<const uint8_t*>(words), kFixedWords * 8);
}

uint64_t blocksDigest(const uint64_t* blocks, size_t count)
{
    return block_digest(reinterpret_cast<const uint8_t*>(blocks), count * 8);
}

// The order here must match the indices used in `read_check_record`. A record of 2 blocks takes 7
// + 1 + 2 + 1 = 11 words, or 88 bytes; one without blocks takes 9 words.
std::vector<uint64_t> wordsOf(const CheckRecord& record)
{
    std::vector<uint64_t> words{kMagic,
                                record.file.size,
                                record.file.created,
                                record.file.lastWrite,
                                record.damaged ? 1u : 0u,
                                record.damageOffset,
                                record.blocks.size()};
    words.push_back(headerDigest(words.data()));
    words.insert(words.end(), record.blocks.begin(), record.blocks.end());
    words.push_back(blocksDigest(record.blocks.data(), record.blocks.size()));
    return words;
}

} // namespace

// Asks for attributes only and shares everything, so that a file which others are reading, writing
// or deleting can still be identified.
std::optional<FileIdentity> identity_of(const std::string& path)
{
    const Handle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // Not GetFileInformationByHandle: its volume query costs milliseconds under Wine.
    LARGE_INTEGER size;
    FILETIME created, accessed, written;
    if (!file.valid() || !GetFileSizeEx(file.get(), &size) || !GetFileTime(file.get(), &created, &accessed, &written))
        return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(size.QuadPart), joined(created.dwHighDateTime, created.dwLowDateTime),
                        joined(written.dwHighDateTime, written.dwLowDateTime)};
}

std::string check_record_path(const std::string& path)
{
    return path + ".checked";
}

std::optional<CheckRecord> read_check_record(const std::string& recordPath)
{
    const Handle file(CreateFileA(recordPath.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    uint64_t words[kFixedWords + 1];
    LARGE_INTEGER size;
    DWORD read = 0;
    if (!file.valid() || !GetFileSizeEx(file.get(), &size) ||
        !ReadFile(file.get(), words, sizeof words, &read, nullptr) || read != sizeof words)
        return std::nullopt;
    const uint64_t count = words[6];
    // The count is bounded before it is used in the size: an arbitrary 64-bit count could make `8
    // * (count + 1)` wrap round to a plausible value. For 2 blocks the file must have 64 + 8 * 3 =
    // 88 bytes.
    if (words[0] != kMagic || words[4] > 1 || count > kMostBlocks || words[kFixedWords] != headerDigest(words) ||
        static_cast<uint64_t>(size.QuadPart) != sizeof words + 8 * (count + 1))
        return std::nullopt;
    CheckRecord record{{words[1], words[2], words[3]}, words[4] == 1, words[5], {}};
    // One element more than the blocks, so that a single read also brings in the closing digest,
    // which is compared and then popped.
    record.blocks.resize(static_cast<size_t>(count + 1));
    // Fits a DWORD because of the bound above: at most 1048577 blocks, so 8 * 1048578 = 8388624
    // bytes.
    const DWORD bytes = static_cast<DWORD>(8 * (count + 1));
    if (!ReadFile(file.get(), record.blocks.data(), bytes, &read, nullptr) || read != bytes ||
        record.blocks.back() != blocksDigest(record.blocks.data(), static_cast<size_t>(count)))
        return std::nullopt;
    record.blocks.pop_back();
    return record;
}

void write_check_record(const std::string& recordPath, const CheckRecord& record)
{
    const std::vector<uint64_t> words = wordsOf(record);
    bool complete = false;
    {
        // Readers that open it meanwhile see a cut record, which only costs them the full check.
        const Handle file(CreateFileA(recordPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            // A folder we may not write: every opening checks the whole file.
            remove_check_record(recordPath);
            return;
        }
        const DWORD bytes = static_cast<DWORD>(words.size() * 8);
        DWORD written = 0;
        complete = WriteFile(file.get(), words.data(), bytes, &written, nullptr) && written == bytes;
    }
    // The inner scope has closed the handle by now, so this process no longer holds the file it
    // deletes.
    if (!complete)
        remove_check_record(recordPath);
}

// The result is ignored, as a record that is already missing is the wanted state.
void remove_check_record(const std::string& recordPath)
{
    DeleteFileA(recordPath.c_str());
}

} // namespace vod
