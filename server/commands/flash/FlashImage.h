// A flash image as clients hand it over: a one-dimensional array of VARIANTs whose lower bound
// is the address of its first element, one byte per element, VT_EMPTY for a hole (an address
// the image has no data for). The writes cut it into blocks that start and end with a byte.
#pragma once

#include <oaidl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace CKavrel {

using FlashBytes = std::vector<uint8_t>;

class FlashImage {
public:
    // Locks the caller's array while the image is read; E_INVALIDARG for a null array or one
    // that is not of VARIANTs.
    explicit FlashImage(SAFEARRAY* array);
    ~FlashImage();
    FlashImage(const FlashImage&) = delete;
    FlashImage& operator=(const FlashImage&) = delete;

    long lowerBound() const { return m_lowerBound; }
    long count() const { return m_count; }
    // Positions count from 0 at the first element.
    bool isHole(long position) const;
    // The element as an unsigned byte; a failed conversion raises its HRESULT.
    uint8_t byteAt(long position) const;

private:
    SAFEARRAY* m_array;
    const VARIANT* m_elements = nullptr;
    long m_lowerBound = 0;
    long m_count = 0;
};

struct ImageBlock {
    long first = 0; // position of its first byte
    long count = 0;
};

// The next block from `position` on: leading holes skipped, at most `limit` elements, trailing
// holes dropped; none when only holes are left. `limit` must be at least 1.
std::optional<ImageBlock> nextBlock(const FlashImage& image, long position, unsigned long limit);

// Hands each block of at most `limit` bytes to `transfer` with its flash address (`start` is the
// first element's) and its bytes (`holeByte` for a hole inside it), and the share done after
// each to `progress`.
void forEachBlock(const FlashImage& image, uint32_t start, unsigned long limit, uint8_t holeByte,
                  const std::function<void(uint32_t address, const FlashBytes& data)>& transfer,
                  const std::function<void(double)>& progress);

// The block's bytes, `holeByte` for a hole inside it.
FlashBytes blockBytes(const FlashImage& image, const ImageBlock& block, uint8_t holeByte);

// What the fast writes push for a block of data at `address`: the address and the length (4
// bytes each, most significant first), the data, 0x00 0x00 and the data's flash CRC-16.
FlashBytes blockImage(uint32_t address, const FlashBytes& data);

// The image argument of a flash write: a VT_ARRAY | VT_VARIANT value, else ECommand "The
// parameter's variant type is incorrect".
SAFEARRAY* imageArgument(const VARIANT& argument);

// Refuses a setting that leaves a block no room for data ("Invalid parameter value: ...").
[[noreturn]] void refuseBlockSetting(const wchar_t* name, unsigned long value);

} // namespace CKavrel
