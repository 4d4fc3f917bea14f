/*
 * Queues surplus bytes: keep appends them, take copies from m_first onwards and advances it, and
 * the storage is cleared once m_first reaches the end.
 */
#include "ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace CKavrel {

int ReadAhead::take(uint8_t* data, int length)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A negative length counts as 0. With 5 kept, 2 already taken and 10 wanted, 3 are copied.
    const size_t count = std::min(m_bytes.size() - m_first, static_cast<size_t>(std::max(length, 0)));
    if (count > 0)
        std::memcpy(data, m_bytes.data() + m_first, count);
    m_first += count;
    if (m_first == m_bytes.size()) {
        m_bytes.clear();
        m_first = 0;
    }
    return static_cast<int>(count);
}

void ReadAhead::keep(const uint8_t* data, int length)
{
    if (length <= 0)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_bytes.insert(m_bytes.end(), data, data + length);
}

bool ReadAhead::empty()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_first == m_bytes.size();
}

} // namespace CKavrel
