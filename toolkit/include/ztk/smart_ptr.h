#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "ztk/exception.h"

namespace ztk {

// Shared holder of an object that is no ref_obj itself: one counted container keeps the plain
// pointer, and the object goes (through its virtual destructor) with the last holder. Holders
// may be copied across threads; one holder is not for concurrent use.
template <class T>
class smart_ptr {
public:
    smart_ptr() noexcept = default;

    // Takes ownership of object (may be null). When the container cannot be made, the object is
    // deleted and memory_exception(allocation_failed) is thrown.
    explicit smart_ptr(T* object) : m_holder(make_holder(object)) {}

    smart_ptr(const smart_ptr& other) noexcept : m_holder(other.m_holder) { acquire(); }
    smart_ptr(smart_ptr&& other) noexcept : m_holder(std::exchange(other.m_holder, nullptr)) {}
    ~smart_ptr() { release(m_holder); }

    smart_ptr& operator=(const smart_ptr& other) noexcept
    {
        holder* old = std::exchange(m_holder, other.m_holder);
        acquire();
        release(old);
        return *this;
    }

    smart_ptr& operator=(smart_ptr&& other) noexcept
    {
        if (this != &other)
            release(std::exchange(m_holder, std::exchange(other.m_holder, nullptr)));
        return *this;
    }

    // Holds object instead (may be null); the previous object goes when this was its last holder.
    void reset(T* object = nullptr) { release(std::exchange(m_holder, make_holder(object))); }

    T* operator->() const
    {
        if (!get())
            throw memory_exception(memory_exception::null_pointer, "smart_ptr::operator->");
        return get();
    }

    T& operator*() const
    {
        if (!get())
            throw memory_exception(memory_exception::null_pointer, "smart_ptr::operator*");
        return *get();
    }

    T* get() const noexcept { return m_holder ? m_holder->object : nullptr; }
    bool empty() const noexcept { return get() == nullptr; }
    explicit operator bool() const noexcept { return get() != nullptr; }
    // The number of holders sharing the object; 0 when empty.
    long use_count() const noexcept { return m_holder ? m_holder->count.load() : 0; }

    friend bool operator==(const smart_ptr& a, const smart_ptr& b) noexcept { return a.get() == b.get(); }

private:
    struct holder {
        T* object;
        std::atomic<long> count;
    };

    static holder* make_holder(T* object)
    {
        if (!object)
            return nullptr;
        holder* made = new (std::nothrow) holder{object, 1};
        if (!made) {
            delete object;
            throw memory_exception(memory_exception::allocation_failed, "smart_ptr");
        }
        return made;
    }

    void acquire() noexcept
    {
        if (m_holder)
            m_holder->count.fetch_add(1, std::memory_order_relaxed);
    }

    static void release(holder* old) noexcept
    {
        if (old && old->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete old->object;
            delete old;
        }
    }

    holder* m_holder = nullptr;
};

} // namespace ztk
