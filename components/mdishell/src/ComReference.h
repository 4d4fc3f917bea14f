#pragma once

namespace Mdx {

// One counted reference to a COM object, released with the holder.
template <class T>
class ComReference {
public:
    ComReference() = default;
    explicit ComReference(T* object) { reset(object); }
    ComReference(const ComReference&) = delete;
    ComReference& operator=(const ComReference&) = delete;
    ~ComReference() { reset(nullptr); }

    // Holds object (null: none) instead of the one held.
    void reset(T* object)
    {
        if (object)
            object->AddRef();
        T* previous = held;
        held = object;
        if (previous)
            previous->Release();
    }
    T* get() const { return held; }
    T* operator->() const { return held; }
    explicit operator bool() const { return held != nullptr; }

private:
    T* held = nullptr;
};

} // namespace Mdx
