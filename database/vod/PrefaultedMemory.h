// The model arena's blocks, each large one faulted in on a thread of its own as soon as it is
// handed out: the loader's thread fills a block from its start while the rest of its pages are
// made present beside it, instead of taking the first touch of every page itself.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <thread>
#include <vector>

namespace vod {

class PrefaultedMemory : public std::pmr::memory_resource {
public:
    PrefaultedMemory() = default;
    ~PrefaultedMemory() override;
    PrefaultedMemory(const PrefaultedMemory&) = delete;
    PrefaultedMemory& operator=(const PrefaultedMemory&) = delete;

private:
    struct Block {
        void* memory;
        std::vector<std::thread> faulting;  // none for a small block
    };
    static void joinFaulting(Block& block);

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* memory, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::vector<Block> m_blocks;
};

} // namespace vod
