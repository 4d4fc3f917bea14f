// A 64-bit digest of a whole mapped file, at the speed of reading it: it tells the bytes that
// passed the full check from any others, and guards against damage, not against tampering.
//
// The file is cut into blocks of fixed size, hashed side by side on up to four threads, and the
// blocks' digests are combined in order, so the result does not depend on the thread count.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vod {

uint64_t content_digest(const uint8_t* bytes, size_t size);

} // namespace vod
