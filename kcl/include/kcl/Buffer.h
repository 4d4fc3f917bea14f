// A malloc-backed byte block of exactly its size. Not locked: its owner serialises access.
#pragma once

namespace kcl {

class buffer {
public:
    buffer() = default;
    explicit buffer(unsigned long size);
    buffer(unsigned long size, unsigned char fill);
    buffer(unsigned long size, const unsigned char* source);
    buffer(const buffer& other);
    buffer& operator=(const buffer& other);
    virtual ~buffer();

    buffer& operator+=(const buffer& other);
    void append(const unsigned char* bytes, unsigned long length);
    // A position at or beyond the end appends.
    void insert(unsigned long position, const unsigned char* bytes, unsigned long length);
    void resize(unsigned long newSize, unsigned char fill);
    // New bytes are not initialised.
    void setSize(unsigned long newSize);
    void clear();
    // Overwrites inside the buffer, which does not grow; throws std::out_of_range otherwise.
    void write(unsigned long offset, const unsigned char* bytes, unsigned long length);

    bool operator==(const buffer& other) const;
    bool operator!=(const buffer& other) const { return !(*this == other); }

    unsigned long size() const { return m_size; }
    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }

private:
    // Throws std::bad_alloc and leaves the buffer as it was when the block cannot grow.
    void reallocate(unsigned long newSize);

    unsigned long m_size = 0;
    unsigned char* m_data = nullptr;
};

} // namespace kcl
