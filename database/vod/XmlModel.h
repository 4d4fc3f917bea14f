// The in-memory model that the XML loader builds and the compiler writes.
//
// Every text is one shared xmlStringData: the loader interns each distinct non-empty text once
// over all files, so the compiled file can store it once and compare texts by offset.
//
// The whole model is allocated from its loader's arena and lives exactly as long as the loader:
// a large database has millions of model objects, and they all die together. Every model object
// holds only memory of the arena, so none is ever destroyed: its pointers count no references,
// and releasing the arena's blocks ends the model.
#pragma once

#include "vod/PrefaultedMemory.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vod {

class StringGroup;
class xmlObject;
class xmlObjectBase;
struct xmlStringData;

// Allocates model objects from one growing buffer that is released as a whole.
class ModelArena {
public:
    ModelArena() = default;
    ModelArena(const ModelArena&) = delete;
    ModelArena& operator=(const ModelArena&) = delete;

    std::pmr::memory_resource* memory() { return &m_memory; }

    // An object whose containers, when it has any, also allocate from the arena. The pointer
    // owns nothing: copying it costs no reference count, and the object lives until the arena's
    // end without its destructor ever running.
    template <typename T, typename... Args>
    std::shared_ptr<T> make(Args&&... args)
    {
        static_assert(std::is_base_of_v<xmlObjectBase, T> || std::is_same_v<T, xmlStringData>,
                      "only model objects, which hold nothing but arena memory");
        void* memory = m_memory.allocate(sizeof(T), alignof(T));
        T* object;
        if constexpr (std::is_constructible_v<T, Args..., std::pmr::memory_resource*>)
            object = new (memory) T(std::forward<Args>(args)..., &m_memory);
        else
            object = new (memory) T(std::forward<Args>(args)...);
        return std::shared_ptr<T>(std::shared_ptr<T>(), object);
    }

private:
    // First, so that it outlives the buffer that takes its blocks.
    PrefaultedMemory m_blocks;
    std::pmr::monotonic_buffer_resource m_memory{1 << 20, &m_blocks};
};

template <typename T>
using ModelList = std::pmr::vector<std::shared_ptr<T>>;

struct xmlStringData {
    xmlStringData(std::wstring_view text, std::pmr::string ansi, StringGroup* group,
                  std::pmr::memory_resource* memory)
        : text(text, memory), ansi(std::move(ansi), memory), group(group)
    {
    }

    std::pmr::wstring text;
    // The object whose uid this text is, or null.
    xmlObject* owner = nullptr;
    // The text as the file stores it (ANSI code page).
    std::pmr::string ansi;
    // The group that holds the text; the loader may move it to another.
    StringGroup* group;
    // Filled by the compiler: the text reference and the record's padding.
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t padding = 0;
};

using SharedString = std::shared_ptr<xmlStringData>;

// The base of the model's nodes; never destroyed, so nothing virtual (no table pointer in
// millions of nodes).
class xmlObjectBase {
protected:
    ~xmlObjectBase() = default;
};

class xmlReference : public xmlObjectBase {
public:
    SharedString uid;
};

class xmlNamedReference : public xmlObjectBase {
public:
    SharedString uid;
    SharedString name;
};

// The most numerous node: its texts by plain pointer, which their strings in the arena outlive.
class xmlProperty : public xmlObjectBase {
public:
    xmlStringData* fullName = nullptr;  // as written, with its bracketed flags
    xmlStringData* name = nullptr;      // without the flags
    xmlStringData* value = nullptr;
    bool caseInsensitive = false;
};

class xmlCollection : public xmlObjectBase {
public:
    explicit xmlCollection(std::pmr::memory_resource* memory) : members(memory) {}

    SharedString name;
    ModelList<xmlReference> members;
};

class xmlObject : public xmlObjectBase {
public:
    explicit xmlObject(std::pmr::memory_resource* memory)
        : properties(memory), references(memory), collections(memory)
    {
    }

    SharedString uid;
    ModelList<xmlProperty> properties;
    ModelList<xmlNamedReference> references;
    ModelList<xmlCollection> collections;
    // Where the compiler wrote the object's record; none until then.
    uint32_t recordOffset = 0xFFFFFFFF;
};

class xmlDatabase : public xmlObjectBase {
public:
    explicit xmlDatabase(std::pmr::memory_resource* memory) : references(memory) {}

    SharedString fileVersion;
    SharedString version;
    SharedString uid;
    SharedString productVersion;  // the "ckavrel_version" attribute
    SharedString noRegisters;
    ModelList<xmlReference> references;
};

} // namespace vod
