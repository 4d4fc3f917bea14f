/*
 * Keeps a shared object alive by pairing each inc_ref with one dec_ref. Construction and copying
 * add a reference, destruction and reset drop one, and moves hand the existing one over without
 * touching the count. Dereferencing a null pointer throws memory_exception.
 */
#pragma once

#include <type_traits>
#include <utility>

#include "ztk/exception.h"
#include "ztk/ref_obj.h"

namespace ztk {

// Owning pointer to a ref_obj: holding a non-null pointer always means holding one reference.
template <class T>
class auto_ptr {
public:
    auto_ptr() noexcept = default;
    // Adds a reference of its own; one the caller already holds stays the caller's to drop.
    auto_ptr(T* object) : m_object(object) { acquire(); }
    auto_ptr(const auto_ptr& other) : m_object(other.m_object) { acquire(); }
    auto_ptr(auto_ptr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}

    // Takes part only where U* converts to T*, such as derived to base. It reads through get()
    // because auto_ptr<U> is another class with its own private members.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    auto_ptr(const auto_ptr<U>& other) : m_object(other.get())
    {
        acquire();
    }

    ~auto_ptr() { release(); }

    auto_ptr& operator=(const auto_ptr& other)
    {
        reset(other.m_object);
        return *this;
    }

    auto_ptr& operator=(auto_ptr&& other) noexcept
    {
        // Without this test, a self-move would release the object and leave the pointer null.
        if (this != &other) {
            release();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    auto_ptr& operator=(T* object)
    {
        reset(object);
        return *this;
    }

    // Takes the new reference before dropping the old one, so self-assignment is harmless.
    void reset(T* object = nullptr)
    {
        if (object)
            object->inc_ref();
        // The member changes before dec_ref, so a destructor started by that call already finds
        // the new pointer here.
        T* old = std::exchange(m_object, object);
        if (old)
            old->dec_ref();
    }

    T* operator->() const
    {
        if (!m_object)
            throw memory_exception(memory_exception::null_pointer, "auto_ptr::operator->");
        return m_object;
    }

    T& operator*() const
    {
        if (!m_object)
            throw memory_exception(memory_exception::null_pointer, "auto_ptr::operator*");
        return *m_object;
    }

    // The result is borrowed: it is valid only while some reference is still held.
    T* get() const noexcept { return m_object; }
    bool empty() const noexcept { return m_object == nullptr; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    friend bool operator==(const auto_ptr& a, const auto_ptr& b) noexcept { return a.m_object == b.m_object; }
    friend bool operator==(const auto_ptr& a, const T* b) noexcept { return a.m_object == b; }
    friend bool operator<(const auto_ptr& a, const auto_ptr& b) noexcept { return a.m_object < b.m_object; }

private:
    void acquire()
    {
        if (m_object)
            m_object->inc_ref();
    }

    void release()
    {
        // Cleared first for the same reason as in reset.
        if (T* old = std::exchange(m_object, nullptr))
            old->dec_ref();
    }

    T* m_object = nullptr;
};

} // namespace ztk
