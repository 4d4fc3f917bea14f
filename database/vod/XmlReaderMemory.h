// The memory of one XmlLite reader: small blocks from free lists by size, large ones from the
// C runtime. XmlLite allocates and frees a few blocks for every node it reads; Wine's process
// heap takes a lock for each of them, which made it the larger part of a parse.
//
// Not thread-safe: a reader and its memory belong to one thread. Every block is released with
// the object, so it must outlive the reader, which holds a reference to it.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <vector>

namespace vod {

class XmlReaderMemory final : public IMalloc {
public:
    // Created with one reference, the caller's.
    static XmlReaderMemory* create() { return new XmlReaderMemory; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    void* STDMETHODCALLTYPE Alloc(SIZE_T size) override;
    void* STDMETHODCALLTYPE Realloc(void* block, SIZE_T size) override;
    void STDMETHODCALLTYPE Free(void* block) override;
    SIZE_T STDMETHODCALLTYPE GetSize(void* block) override;
    int STDMETHODCALLTYPE DidAlloc(void* block) override;
    void STDMETHODCALLTYPE HeapMinimize() override {}

private:
    XmlReaderMemory() = default;
    ~XmlReaderMemory();
    XmlReaderMemory(const XmlReaderMemory&) = delete;
    XmlReaderMemory& operator=(const XmlReaderMemory&) = delete;

    struct Header;
    void* carve(size_t sizeClass);

    static constexpr size_t kGrain = 16;
    static constexpr size_t kClasses = 64;  // pooled up to 1 KiB
    static constexpr size_t kChunk = 256 * 1024;

    ULONG m_references = 1;
    void* m_free[kClasses] = {};
    std::vector<void*> m_chunks;
    char* m_chunkNext = nullptr;
    char* m_chunkEnd = nullptr;
};

} // namespace vod
