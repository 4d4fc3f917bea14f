/*
 * Puts a header in front of each block, so that Free, Realloc and GetSize learn its size and
 * origin from the pointer alone. A small request is rounded up to a multiple of 16 bytes and
 * served from that size's free list, or carved from the current chunk when the list is empty. A
 * freed small block returns to its list; the chunks go back to the C runtime only in the
 * destructor. Larger requests use malloc and free one by one.
 */
#include "vod/XmlReaderMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vod {

// Before every block, keeping the block aligned to 16 bytes.
struct XmlReaderMemory::Header {
    size_t size;       // as asked for
    size_t sizeClass;  // kClasses for a block of its own
};
static_assert(sizeof(void*) <= 16 && 2 * sizeof(size_t) == 16);

XmlReaderMemory::~XmlReaderMemory()
{
    for (void* chunk : m_chunks)
        std::free(chunk);
}

HRESULT STDMETHODCALLTYPE XmlReaderMemory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMalloc) {
        *object = static_cast<IMalloc*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE XmlReaderMemory::AddRef()
{
    return ++m_references;
}

ULONG STDMETHODCALLTYPE XmlReaderMemory::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

void* XmlReaderMemory::carve(size_t sizeClass)
{
    const size_t bytes = sizeof(Header) + (sizeClass + 1) * kGrain;
    // Both pointers start null, so the first call also gets a chunk here. What is left of the
    // previous chunk stays unused until the destructor.
    if (static_cast<size_t>(m_chunkEnd - m_chunkNext) < bytes) {
        void* chunk = std::malloc(kChunk);
        if (!chunk)
            return nullptr;
        m_chunks.push_back(chunk);
        m_chunkNext = static_cast<char*>(chunk);
        m_chunkEnd = m_chunkNext + kChunk;
    }
    void* block = m_chunkNext;
    m_chunkNext += bytes;
    return block;
}

void* STDMETHODCALLTYPE XmlReaderMemory::Alloc(SIZE_T size)
{
    // Class n serves sizes up to (n + 1) * 16: 40 bytes give class 2 with room for 48, 1024 give
    // 63, the last pooled class, and 1025 give 64, which goes to malloc. A size of 0 still gets a
    // real block.
    const size_t sizeClass = size == 0 ? 0 : (size - 1) / kGrain;
    void* raw;
    if (sizeClass < kClasses) {
        if ((raw = m_free[sizeClass]) != nullptr)
            std::memcpy(&m_free[sizeClass], raw, sizeof(void*));
        else if (!(raw = carve(sizeClass)))
            return nullptr;
    } else if (size > SIZE_MAX - sizeof(Header) || !(raw = std::malloc(sizeof(Header) + size))) {
        return nullptr;
    }
    auto* header = static_cast<Header*>(raw);
    header->size = size;
    header->sizeClass = std::min(sizeClass, kClasses);
    return header + 1;
}

void STDMETHODCALLTYPE XmlReaderMemory::Free(void* block)
{
    if (!block)
        return;
    auto* header = static_cast<Header*>(block) - 1;
    if (header->sizeClass == kClasses) {
        std::free(header);
        return;
    }
    // The link to the next free block overwrites only the header's first field, the size, so
    // sizeClass can still be read on the next line.
    std::memcpy(header, &m_free[header->sizeClass], sizeof(void*));
    m_free[header->sizeClass] = header;
}

void* STDMETHODCALLTYPE XmlReaderMemory::Realloc(void* block, SIZE_T size)
{
    if (!block)
        return Alloc(size);
    if (size == 0) {
        Free(block);
        return nullptr;
    }
    auto* header = static_cast<Header*>(block) - 1;
    // A pooled block stays in place while the new size fits its class: one allocated with 40 bytes
    // can grow to 48.
    if (header->sizeClass < kClasses && size <= (header->sizeClass + 1) * kGrain) {
        header->size = size;
        return block;
    }
    void* moved = Alloc(size);
    if (!moved)
        return nullptr;  // the old block stays as it was
    std::memcpy(moved, block, std::min<size_t>(header->size, size));
    Free(block);
    return moved;
}

SIZE_T STDMETHODCALLTYPE XmlReaderMemory::GetSize(void* block)
{
    return block ? (static_cast<Header*>(block) - 1)->size : static_cast<SIZE_T>(-1);
}

int STDMETHODCALLTYPE XmlReaderMemory::DidAlloc(void*)
{
    return -1;  // not known
}

} // namespace vod
