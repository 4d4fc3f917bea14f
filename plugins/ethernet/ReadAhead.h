// The bytes a receive brought beyond what its read asked for, handed to the next reads first:
// one receive takes a whole reply, where reading its length and then its rest would cost two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace CKavrel {

class ReadAhead {
public:
    // The most one receive asks for.
    static constexpr int kChunk = 4096;

    // Copies up to `length` kept bytes into `data`; the count copied.
    int take(uint8_t* data, int length);
    // Keeps the bytes for later reads, after those already kept.
    void keep(const uint8_t* data, int length);
    bool empty();

private:
    std::mutex m_lock;
    std::vector<uint8_t> m_bytes;
    size_t m_first = 0;
};

} // namespace CKavrel
