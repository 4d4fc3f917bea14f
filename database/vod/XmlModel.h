// The in-memory model that the XML loader builds and the compiler writes.
//
// Every text is one shared xmlStringData: the loader interns each distinct non-empty text once
// over all files, so the compiled file can store it once and compare texts by offset.
//
// The whole model is allocated from its loader's arena and lives exactly as long as the loader:
// a large database has millions of model objects, and they all die together.
#pragma once

#include "vod/PrefaultedMemory.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vod {

class StringGroup;
class xmlObject;

// Allocates model objects from one growing buffer that is released as a whole.
class ModelArena {
public:
    ModelArena() = default;
    ModelArena(const ModelArena&) = delete;
    ModelArena& operator=(const ModelArena&) = delete;

    std::pmr::memory_resource* memory() { return &m_memory; }

    // A shared object whose containers, when it has any, also allocate from the arena.
    template <typename T, typename... Args>
    std::shared_ptr<T> make(Args&&... args)
    {
        const std::pmr::polymorphic_allocator<T> allocator(&m_memory);
        if constexpr (std::is_constructible_v<T, Args..., std::pmr::memory_resource*>)
            return std::allocate_shared<T>(allocator, std::forward<Args>(args)..., &m_memory);
        else
            return std::allocate_shared<T>(allocator, std::forward<Args>(args)...);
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
    // The object whose uid this text is; it does not keep the object alive.
    std::weak_ptr<xmlObject> owner;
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

class xmlObjectBase {
public:
    virtual ~xmlObjectBase() = default;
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

class xmlProperty : public xmlObjectBase {
public:
    SharedString fullName;  // as written, with its bracketed flags
    SharedString name;      // without the flags
    SharedString value;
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
