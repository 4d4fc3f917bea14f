// The support library's base classes: non-copyable, abstract and reference-counted objects.
#pragma once

#include <cstdint>

namespace ncl {

class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

class AbstractBaseClass : public NonCopyable {
public:
    virtual ~AbstractBaseClass() = default;
};

// A plain (not atomic) count: every holder lives in one apartment. The object deletes itself
// when the last counted reference lets it go.
class RefCounted : public AbstractBaseClass {
public:
    void addRef() noexcept { ++m_count; }
    void release() noexcept
    {
        if (--m_count == 0)
            delete this;
    }
    std::int32_t refCount() const noexcept { return m_count; }

private:
    std::int32_t m_count = 0;
};

// A counted reference to a RefCounted object.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(T* object) noexcept : m_object(object) { take(); }
    Ref(const Ref& other) noexcept : m_object(other.m_object) { take(); }
    Ref(Ref&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    template <class U>
    Ref(const Ref<U>& other) noexcept : m_object(other.get())
    {
        take();
    }
    ~Ref() { drop(); }
    Ref& operator=(Ref other) noexcept
    {
        T* previous = m_object;
        m_object = other.m_object;
        other.m_object = previous;
        return *this;
    }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

private:
    void take() noexcept
    {
        if (m_object)
            m_object->addRef();
    }
    void drop() noexcept
    {
        if (m_object)
            m_object->release();
    }

    T* m_object = nullptr;
};

template <class T, class... Args>
Ref<T> makeRef(Args&&... args)
{
    return Ref<T>(new T(static_cast<Args&&>(args)...));
}

} // namespace ncl
