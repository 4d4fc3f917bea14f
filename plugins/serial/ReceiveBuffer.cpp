/*
 * Holds the unread bytes between m_read and m_write, with m_read <= m_write <= the storage size.
 * Taking bytes only moves m_read; the space in front of it is won back when makeRoom finds too
 * little left at the end.
 */
#include "ReceiveBuffer.h"

#include <algorithm>
#include <stdexcept>

namespace CKavrel {

void ReceiveBuffer::clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::fill(m_storage.begin(), m_storage.end(), 0);
    m_read = m_write = m_room = 0;
}

unsigned char* ReceiveBuffer::makeRoom(size_t n)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const size_t unreadCount = m_write - m_read;
    // With 100000 bytes of storage, m_read 99000 and m_write 100000, room for 1 byte moves the
    // 1000 unread bytes to the front. With all 100000 unread, the storage grows to 100001.
    if (m_storage.size() - m_write < n) {
        if (m_storage.size() - unreadCount >= n) {
            std::copy(m_storage.begin() + m_read, m_storage.begin() + m_write, m_storage.begin());
        } else {
            std::vector<unsigned char> grown(unreadCount + n, 0);
            std::copy(m_storage.begin() + m_read, m_storage.begin() + m_write, grown.begin());
            m_storage.swap(grown);
        }
        m_read = 0;
        m_write = unreadCount;
    }
    m_room = n;
    return m_storage.data() + m_write;
}

void ReceiveBuffer::advance(size_t count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (count > m_room)
        throw std::runtime_error("read buffer overflow");
    m_write += count;
    // Each makeRoom covers one advance: a second one with a count above zero throws.
    m_room = 0;
}

size_t ReceiveBuffer::unread() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_write - m_read;
}

bool ReceiveBuffer::take(unsigned char* destination, size_t n)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_write - m_read < n)
        return false;
    std::copy_n(m_storage.begin() + m_read, n, destination);
    m_read += n;
    return true;
}

size_t ReceiveBuffer::capacity() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_storage.size();
}

} // namespace CKavrel
