/*
 * Turns a client's sparse VARIANT array into the byte blocks that a flash write sends. The
 * FlashImage constructor checks and locks the array; forEachBlock then alternates between
 * nextBlock, which finds the bounds of a block, and blockBytes, which converts its elements, until
 * only holes are left. blockImage frames such bytes for the raw channel. Bad input surfaces as a
 * thrown error, not as a return value.
 */
#include "FlashImage.h"

#include "CommandErrors.h"
#include "FlashCrc.h"
#include "FlashErrors.h"

#include <kcl/VariantArray.h>

#include <comdef.h>

namespace CKavrel {

FlashImage::FlashImage(SAFEARRAY* array) : m_array(array)
{
    VARTYPE type = VT_EMPTY;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT)
        _com_issue_error(E_INVALIDARG);
    long upper = 0;
    if (FAILED(SafeArrayGetLBound(array, 1, &m_lowerBound)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        _com_issue_error(E_INVALIDARG);
    // Both bounds are inclusive: 0x100 to 0x1FF gives 256 elements, and an empty array, whose
    // upper bound is one below the lower, gives 0.
    m_count = upper - m_lowerBound + 1;
    void* data = nullptr;
    // This lock comes last because the destructor, which undoes it, runs only for a fully
    // constructed object; a throw after it would leave the array locked.
    if (FAILED(SafeArrayAccessData(array, &data)))
        _com_issue_error(E_UNEXPECTED);
    m_elements = static_cast<const VARIANT*>(data);
}

FlashImage::~FlashImage()
{
    SafeArrayUnaccessData(m_array);
}

bool FlashImage::isHole(long position) const
{
    return V_VT(&m_elements[position]) == VT_EMPTY;
}

uint8_t FlashImage::byteAt(long position) const
{
    return kcl::detail::toByte(m_elements[position]);
}

std::optional<ImageBlock> nextBlock(const FlashImage& image, long position, unsigned long limit)
{
    while (position < image.count() && image.isHole(position))
        ++position;
    if (position >= image.count())
        return std::nullopt;
    const unsigned long left = static_cast<unsigned long>(image.count() - position);
    long count = static_cast<long>(left < limit ? left : limit);
    // Stops at `position` at the latest, since the first loop left it on a byte. With byte, byte,
    // hole, hole, byte and a limit of 4, the blocks are {0, 2} and {4, 1}.
    while (image.isHole(position + count - 1))
        --count;
    return ImageBlock{position, count};
}

void forEachBlock(const FlashImage& image, uint32_t start, unsigned long limit, uint8_t holeByte,
                  const std::function<void(uint32_t address, const FlashBytes& data)>& transfer,
                  const std::function<void(double)>& progress)
{
    if (limit == 0)
        refuseBlockSetting(L"block length", limit);
    long position = 0;
    while (const auto block = nextBlock(image, position, limit)) {
        transfer(start + static_cast<uint32_t>(block->first), blockBytes(image, *block, holeByte));
        position = block->first + block->count;
        if (progress)
            progress(static_cast<double>(position) / static_cast<double>(image.count()));
    }
}

FlashBytes blockBytes(const FlashImage& image, const ImageBlock& block, uint8_t holeByte)
{
    FlashBytes bytes;
    bytes.reserve(static_cast<size_t>(block.count));
    for (long i = block.first; i < block.first + block.count; ++i)
        bytes.push_back(image.isHole(i) ? holeByte : image.byteAt(i));
    return bytes;
}

FlashBytes blockImage(uint32_t address, const FlashBytes& data)
{
    const auto length = static_cast<uint32_t>(data.size());
    FlashBytes image;
    // The 12 extra bytes are address (4), length (4), two zeros and the CRC (2).
    image.reserve(data.size() + 12);
    for (const uint32_t field : {address, length})
        for (int shift = 24; shift >= 0; shift -= 8)
            image.push_back(static_cast<uint8_t>(field >> shift));
    image.insert(image.end(), data.begin(), data.end());
    const uint16_t crc = flashCrc16(data.data(), data.size());
    image.insert(image.end(), {0x00, 0x00, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
    return image;
}

SAFEARRAY* imageArgument(const VARIANT& argument)
{
    // The type must match exactly, so an array passed with VT_BYREF is refused too.
    if (V_VT(&argument) != (VT_ARRAY | VT_VARIANT))
        throw ECommand(errors::commandWrongVariantType);
    return V_ARRAY(&argument);
}

void refuseBlockSetting(const wchar_t* name, unsigned long value)
{
    throw ECommonCommandImp(errors::commandInvalidValue, L": %s %lu leaves no room for data", name, value);
}

} // namespace CKavrel
