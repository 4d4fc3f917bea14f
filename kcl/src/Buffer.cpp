/*
 * Owns a resizable block of bytes on the C heap. Constructors, assignment and every change of
 * length go through reallocate, which alone grows or shrinks the block and sets the size with it.
 * Appending is an insert at the end. An empty buffer holds a null pointer, so the copying code
 * tests for a zero size first.
 */
#include "kcl/Buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kcl {

buffer::buffer(unsigned long size) : buffer(size, static_cast<unsigned char>(0)) {}

buffer::buffer(unsigned long size, unsigned char fill)
{
    reallocate(size);
    if (m_size)
        std::memset(m_data, fill, m_size);
}

buffer::buffer(unsigned long size, const unsigned char* source)
{
    reallocate(size);
    if (m_size)
        std::memcpy(m_data, source, m_size);
}

buffer::buffer(const buffer& other) : buffer(other.m_size, other.m_data) {}

buffer& buffer::operator=(const buffer& other)
{
    if (this == &other)
        return *this;
    reallocate(other.m_size);
    if (m_size)
        std::memcpy(m_data, other.m_data, m_size);
    return *this;
}

buffer::~buffer()
{
    std::free(m_data);
}

buffer& buffer::operator+=(const buffer& other)
{
    if (this == &other) {
        const buffer copy(other);
        append(copy.m_data, copy.m_size);
    } else {
        append(other.m_data, other.m_size);
    }
    return *this;
}

void buffer::append(const unsigned char* bytes, unsigned long length)
{
    insert(m_size, bytes, length);
}

void buffer::insert(unsigned long position, const unsigned char* bytes, unsigned long length)
{
    if (length == 0)
        return;
    // Subtracting instead of adding keeps the test itself from wrapping past 32 bits.
    if (length > 0xFFFFFFFFul - m_size)
        throw std::length_error("kcl::buffer::insert");
    if (m_data && bytes >= m_data && bytes < m_data + m_size) {
        // The source lies inside this block, which growing may move.
        const buffer source(length, bytes);
        insert(position, source.m_data, length);
        return;
    }
    // A position past the end appends. With 5 bytes, position 2 and length 3, the block grows to
    // 8, bytes 2-4 move to 5-7 and the new ones fill 2-4.
    const unsigned long at = position < m_size ? position : m_size;
    const unsigned long oldSize = m_size;
    reallocate(oldSize + length);
    std::memmove(m_data + at + length, m_data + at, oldSize - at);
    std::memcpy(m_data + at, bytes, length);
}

void buffer::resize(unsigned long newSize, unsigned char fill)
{
    const unsigned long oldSize = m_size;
    reallocate(newSize);
    if (newSize > oldSize)
        std::memset(m_data + oldSize, fill, newSize - oldSize);
}

void buffer::setSize(unsigned long newSize)
{
    // Bytes gained by growing are left uninitialised, unlike in resize.
    reallocate(newSize);
}

void buffer::clear()
{
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void buffer::write(unsigned long offset, const unsigned char* bytes, unsigned long length)
{
    // Testing the offset first keeps the subtraction from wrapping: in 10 bytes, offset 8 with
    // length 3 throws, since only 2 remain.
    if (offset > m_size || length > m_size - offset)
        throw std::out_of_range("kcl::buffer::write");
    if (length)
        std::memcpy(m_data + offset, bytes, length);
}

bool buffer::operator==(const buffer& other) const
{
    return m_size == other.m_size && (m_size == 0 || std::memcmp(m_data, other.m_data, m_size) == 0);
}

void buffer::reallocate(unsigned long newSize)
{
    if (newSize == 0) {
        clear();
        return;
    }
    // On failure realloc leaves the old block valid, so pointer and size stay unchanged when this
    // throws.
    void* block = std::realloc(m_data, newSize);
    if (!block)
        throw std::bad_alloc();
    m_data = static_cast<unsigned char*>(block);
    m_size = newSize;
}

} // namespace kcl
