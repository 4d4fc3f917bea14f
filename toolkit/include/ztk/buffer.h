#pragma once

#include "ztk/ref_obj.h"
#include "ztk/ztk_export.h"

namespace ztk {

// Reference-counted byte buffer on the C heap; the block is always exactly size() bytes.
class ZTK_API buffer : public ref_obj {
public:
    // No position, or as a count: everything up to the end.
    static const unsigned long c_npos;

    buffer() = default;
    buffer(const unsigned char* data, unsigned long size);
    buffer(unsigned long size, unsigned char fill);
    buffer(const buffer& other);
    buffer& operator=(const buffer& other);
    ~buffer() override;

    unsigned long size() const { return m_size; }
    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    // No range test: index must be below size().
    unsigned char& operator[](unsigned long index) { return m_data[index]; }
    const unsigned char& operator[](unsigned long index) const { return m_data[index]; }
    bool empty() const { return m_size == 0; }

    void clear();
    void append(const unsigned char* data, unsigned long size);
    buffer& operator+=(const buffer& other);
    void insert(unsigned long pos, const unsigned char* data, unsigned long size);
    void write(unsigned long pos, const unsigned char* data, unsigned long size);
    void resize(unsigned long size, unsigned char fill);
    void resize(unsigned long size);
    void remove(unsigned long pos, unsigned long count);
    unsigned long find(const unsigned char* pattern, unsigned long pattern_size, unsigned long from) const;
    // A new, uncounted buffer: the caller wraps it in an auto_ptr.
    buffer* submem(unsigned long pos, unsigned long size) const;

    bool operator==(const buffer& other) const;
    bool operator!=(const buffer& other) const { return !(*this == other); }
    // Shorter buffers order first; equal sizes compare bytes as unsigned.
    bool operator<(const buffer& other) const;
    bool operator<=(const buffer& other) const { return *this < other || *this == other; }
    bool operator>(const buffer& other) const { return !(*this <= other); }
    bool operator>=(const buffer& other) const { return !(*this < other); }

private:
    void allocate(unsigned long size);
    void reallocate(unsigned long size);
    void check_range(unsigned long pos, unsigned long size, const char* caller) const;

    unsigned long m_size = 0;
    unsigned char* m_data = nullptr;
};

} // namespace ztk
