// A port's receive buffer: the reader thread appends at the write index, reads take from the
// read index. Storage and indices change only under the buffer's lock; the reader fills the free
// space it made room for outside the lock, since reads never touch that space and only the
// reader moves the storage.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace CKavrel {

class ReceiveBuffer {
public:
    static constexpr size_t initialCapacity = 100000;

    ReceiveBuffer() : m_storage(initialCapacity, 0) {}

    // Zeroes the storage and empties the buffer (before a reader starts).
    void clear();

    // The reader's side: room for n bytes after the write index, moving the unread bytes to the
    // start or growing the storage to exactly (unread + n) when they would not fit; returns where
    // to put them. Then `advance` by what was put there, at most the n made room for; more
    // throws std::runtime_error "read buffer overflow".
    unsigned char* makeRoom(size_t n);
    void advance(size_t count);

    size_t unread() const;
    // Copies out exactly n unread bytes if there are that many.
    bool take(unsigned char* destination, size_t n);

    size_t capacity() const;

private:
    mutable std::mutex m_lock;
    std::vector<unsigned char> m_storage;
    size_t m_read = 0;
    size_t m_write = 0;
    size_t m_room = 0;    // what the last makeRoom made room for
};

} // namespace CKavrel
