/*
 * Owns a heap array that is freed together with the object; the element count is stored for
 * callers, and indexing does not check it.
 */
#pragma once

#include <cstddef>

#include "ztk/ref_obj.h"

namespace ztk {

// Reference-counted scratch array of count elements.
template <class T>
class auto_buffer : public ref_obj {
public:
    // Elements of plain types such as unsigned char start uninitialised: write them before
    // reading.
    explicit auto_buffer(std::size_t count) : m_data(new T[count]), m_count(count) {}
    ~auto_buffer() override { delete[] m_data; }

    T* get() { return m_data; }
    const T* get() const { return m_data; }
    std::size_t count() const { return m_count; }
    T& operator[](std::size_t index) { return m_data[index]; }
    const T& operator[](std::size_t index) const { return m_data[index]; }

private:
    T* m_data;
    std::size_t m_count;
};

} // namespace ztk
