/*
 * Keeps a block of bytes from malloc together with its 32-bit size, and copies, grows, cuts,
 * searches and compares it. After construction, size changes other than clear go through
 * reallocate, which throws with the old contents intact when it cannot grow. Growing methods
 * therefore ask for the new size before they move bytes, while remove moves first and shrinks
 * after. An empty buffer holds no block, hence the size checks around the memory calls.
 */
#include "ztk/buffer.h"

#include <cstdlib>
#include <cstring>

#include "ztk/exception.h"

namespace ztk {

const unsigned long buffer::c_npos = 0xFFFFFFFFul;

namespace {

// Sizes are 32-bit: a sum that wraps must count as out of range, not as a small value.
bool fits(unsigned long pos, unsigned long size, unsigned long limit)
{
    // Example: 0xFFFFFFF0 plus 0x20 is 0x100000010 here, where 32 bits would give 0x10.
    return static_cast<unsigned long long>(pos) + size <= limit;
}

[[noreturn]] void throw_boundary(const char* caller)
{
    throw memory_exception(memory_exception::invalid_array_boundary, caller);
}

} // namespace

buffer::buffer(const unsigned char* data, unsigned long size)
{
    allocate(size);
    if (size)
        std::memcpy(m_data, data, size);
}

buffer::buffer(unsigned long size, unsigned char fill)
{
    allocate(size);
    if (size)
        std::memset(m_data, fill, size);
}

buffer::buffer(const buffer& other) : ref_obj() , m_size(0), m_data(nullptr)
{
    allocate(other.m_size);
    if (m_size)
        std::memcpy(m_data, other.m_data, m_size);
}

buffer& buffer::operator=(const buffer& other)
{
    // Copying a block onto itself with memcpy is undefined, so self-assignment is skipped.
    if (this != &other) {
        reallocate(other.m_size);
        if (m_size)
            std::memcpy(m_data, other.m_data, m_size);
    }
    return *this;
}

buffer::~buffer()
{
    std::free(m_data);
}

// For constructors: it overwrites m_data without freeing an earlier block, and for size 0 it
// relies on the members being null and 0 already.
void buffer::allocate(unsigned long size)
{
    if (size == 0)
        return;
    m_data = static_cast<unsigned char*>(std::malloc(size));
    if (!m_data)
        throw memory_exception(memory_exception::allocation_failed, "buffer::allocate");
    m_size = size;
}

// The one place where the block changes size; on failure the buffer keeps its contents.
void buffer::reallocate(unsigned long size)
{
    if (size == 0) {
        // realloc(p, 0) may free and return null; releasing the block keeps the meaning clear.
        clear();
        return;
    }
    // The result goes to a local first: a failing realloc leaves the old block in place, and
    // m_data must still point to it.
    void* block = m_data ? std::realloc(m_data, size) : std::malloc(size);
    if (!block && size < m_size) {
        // A failed shrink leaves the old block valid; using its front keeps the caller's edit.
        m_size = size;
        return;
    }
    if (!block)
        throw memory_exception(memory_exception::allocation_failed, "buffer::reallocate=");
    m_data = static_cast<unsigned char*>(block);
    m_size = size;
}

void buffer::check_range(unsigned long pos, unsigned long size, const char* caller) const
{
    if (!fits(pos, size, m_size))
        throw_boundary(caller);
}

void buffer::clear()
{
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void buffer::append(const unsigned char* data, unsigned long size)
{
    insert(m_size, data, size);
}

buffer& buffer::operator+=(const buffer& other)
{
    // insert may move the block while its data argument still points to the old one, so a buffer
    // appended to itself is copied first.
    if (&other == this) {
        const buffer copy(other);
        append(copy.m_data, copy.m_size);
    } else {
        append(other.m_data, other.m_size);
    }
    return *this;
}

void buffer::insert(unsigned long pos, const unsigned char* data, unsigned long size)
{
    if (size == 0)
        return;
    if (!fits(m_size, size, c_npos))
        throw memory_exception(memory_exception::allocation_failed, "buffer::reallocate=");
    const unsigned long old_size = m_size;
    // A position past the end means append here, whereas write and remove throw.
    if (pos > old_size)
        pos = old_size;
    reallocate(old_size + size);
    // memmove because the ranges can overlap: inserting 2 bytes at 1 into 5 moves 4 bytes from 1
    // to 3.
    std::memmove(m_data + pos + size, m_data + pos, old_size - pos);
    std::memcpy(m_data + pos, data, size);
}

void buffer::write(unsigned long pos, const unsigned char* data, unsigned long size)
{
    check_range(pos, size, "buffer::write");
    if (size)
        std::memcpy(m_data + pos, data, size);
}

void buffer::resize(unsigned long size, unsigned char fill)
{
    const unsigned long old_size = m_size;
    reallocate(size);
    if (size > old_size)
        std::memset(m_data + old_size, fill, size - old_size);
}

// When the buffer grows, the added bytes are left uninitialised.
void buffer::resize(unsigned long size)
{
    reallocate(size);
}

void buffer::remove(unsigned long pos, unsigned long count)
{
    if (pos >= m_size)
        throw_boundary("buffer::remove");
    // Removing 3 bytes at 2 from 10 moves 5 bytes from 5 to 2 and leaves 7. A count of c_npos, or
    // one that reaches the end, cuts the buffer off at pos.
    if (count != c_npos && static_cast<unsigned long long>(pos) + count < m_size) {
        std::memmove(m_data + pos, m_data + pos + count, m_size - pos - count);
        reallocate(m_size - count);
    } else {
        reallocate(pos);
    }
}

// The result counts from the start of the buffer, not from the search start. An empty pattern is
// not found, and a search start at or past the end throws, which includes any search in an empty
// buffer.
unsigned long buffer::find(const unsigned char* pattern, unsigned long pattern_size, unsigned long from) const
{
    if (from >= m_size)
        throw_boundary("buffer::find");
    if (pattern_size == 0)
        return c_npos;
    for (unsigned long pos = from; fits(pos, pattern_size, m_size); ++pos) {
        if (std::memcmp(m_data + pos, pattern, pattern_size) == 0)
            return pos;
    }
    return c_npos;
}

// The copy is independent and on the heap; the caller takes it over.
buffer* buffer::submem(unsigned long pos, unsigned long size) const
{
    check_range(pos, size, "buffer::submem");
    return new buffer(m_data + pos, size);
}

bool buffer::operator==(const buffer& other) const
{
    return m_size == other.m_size && (m_size == 0 || std::memcmp(m_data, other.m_data, m_size) == 0);
}

// A shorter buffer sorts first whatever its bytes: the single byte FF comes before 00 00.
bool buffer::operator<(const buffer& other) const
{
    if (m_size != other.m_size)
        return m_size < other.m_size;
    // memcmp compares as unsigned char.
    return m_size != 0 && std::memcmp(m_data, other.m_data, m_size) < 0;
}

} // namespace ztk
