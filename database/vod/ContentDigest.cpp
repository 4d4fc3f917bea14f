/*
 * Hashes a file held in memory, block by block. `block_digests` hands out block numbers through an
 * atomic counter to the calling thread and its helpers, each of which runs `block_digest` on its
 * blocks; `combine_digests` then folds the results in index order, whichever thread finished
 * first. No state outlives a call.
 */
#include "vod/ContentDigest.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace vod {

namespace {

constexpr unsigned kMaxThreads = 4;

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

// `bits` must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
uint64_t rotateLeft(uint64_t value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

// Copies instead of casting the pointer, because `at` need not be aligned for a 64-bit read.
uint64_t load64(const uint8_t* at)
{
    uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint64_t round(uint64_t lane, uint64_t input)
{
    return rotateLeft(lane + input * kPrime2, 31) * kPrime1;
}

uint64_t avalanche(uint64_t value)
{
    value ^= value >> 33;
    value *= kPrime2;
    value ^= value >> 29;
    value *= kPrime3;
    return value ^ (value >> 32);
}

} // namespace

// Four independent lanes over 32-byte stripes, so that the multiplications overlap.
uint64_t block_digest(const uint8_t* bytes, size_t size)
{
    // The sums and the subtraction wrap modulo 2^64, which unsigned arithmetic defines.
    uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        lanes[0] = round(lanes[0], load64(bytes + at));
        lanes[1] = round(lanes[1], load64(bytes + at + 8));
        lanes[2] = round(lanes[2], load64(bytes + at + 16));
        lanes[3] = round(lanes[3], load64(bytes + at + 24));
    }
    uint64_t digest = rotateLeft(lanes[0], 1) + rotateLeft(lanes[1], 7) + rotateLeft(lanes[2], 12) +
                      rotateLeft(lanes[3], 18);
    // Takes the bytes after the last full stripe one at a time: of 70 bytes, two stripes cover 64
    // and this loop the other 6. An empty block skips both loops and still gets a digest.
    for (; at < size; ++at)
        digest = rotateLeft(digest ^ (bytes[at] * kPrime3), 11) * kPrime1;
    return avalanche(digest ^ size);
}

std::vector<uint64_t> block_digests(const uint8_t* bytes, size_t size)
{
    // A size that is an exact multiple ends in an empty block: 4096 bytes give 2 blocks, 10000
    // give 3 and 0 gives 1.
    const size_t blocks = size / kDigestBlock + 1;
    std::vector<uint64_t> digests(blocks);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // Each increment yields a different number, so no two threads write the same element and
        // the vector needs no lock.
        for (size_t block = next++; block < blocks; block = next++) {
            const size_t begin = block * kDigestBlock;
            digests[block] = block_digest(bytes + begin, std::min(kDigestBlock, size - begin));
        }
    };
    // `hardware_concurrency` may return 0 when the number is unknown; the clamp makes that 1.
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    // The calling thread does its share too, hence the minus one: 4 cores and 3 blocks start 2
    // helpers.
    const unsigned helpers = static_cast<unsigned>(std::min<size_t>(cores, blocks)) - 1;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads: the blocks left are taken by the others
        }
    }
    work();
    // The helpers use this function's locals by reference, so they must all end before it returns.
    for (std::thread& thread : threads)
        thread.join();
    return digests;
}

uint64_t combine_digests(size_t size, const std::vector<uint64_t>& blocks)
{
    uint64_t digest = avalanche(size * kPrime1);
    for (const uint64_t block : blocks)
        digest = avalanche(round(digest, block));
    return digest;
}

uint64_t content_digest(const uint8_t* bytes, size_t size)
{
    return combine_digests(size, block_digests(bytes, size));
}

} // namespace vod
