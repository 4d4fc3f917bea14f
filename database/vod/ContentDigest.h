// A 64-bit digest of a whole mapped file, at the speed of reading it: it tells the bytes that
// passed the full check from any others, and guards against damage, not against tampering.
//
// The file is cut into blocks of kDigestBlock bytes, each with a digest of its own (hashed side by
// side on up to four threads), and the blocks' digests are combined in order, so the result does
// not depend on the thread count and one block can be checked again on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vod {

inline constexpr size_t kDigestBlock = 4096;

// The digest of one block (the last one of a file may be shorter).
uint64_t block_digest(const uint8_t* bytes, size_t size);
// The digests of every block of the file, in order: size / kDigestBlock + 1 of them.
std::vector<uint64_t> block_digests(const uint8_t* bytes, size_t size);
// The digest of a file of `size` bytes from its block digests.
uint64_t combine_digests(size_t size, const std::vector<uint64_t>& blocks);

uint64_t content_digest(const uint8_t* bytes, size_t size);

} // namespace vod
