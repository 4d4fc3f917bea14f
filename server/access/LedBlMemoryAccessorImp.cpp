/*
 * Presents paged registers as a flat byte range. An address splits into a page, selected through
 * the index register, and an offset into a window that shows that page; all transfers are 32-bit
 * words with the lowest byte at the lowest address. Read picks the wanted bytes out of whole
 * words, while Write merges partial words at both ends and writes full ones directly. Connect has
 * to prepare the window and LoadFromProperties the range limits before a transfer can succeed.
 */
#include "LedBlMemoryAccessorImp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "NumberText.h"
#include "RegisterObjects.h"

#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <vector>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_LedBlMemoryAccessor;

// A page holds 128 bytes: 0x1234 >> 7 gives page 0x24. The mask keeps 16 bits, so address bits
// from 23 up do not reach the index.
std::uint32_t pageOf(std::uint32_t address)
{
    return (address >> 7) & 0xFFFF;
}

// The window fills the upper half of a 256-byte space: 0x1234 has offset 0x34 in its page and
// appears at 0xB4.
std::uint32_t windowSubAddressOf(std::uint32_t address)
{
    return 0x80 | (address & 0x7F);
}

// The element as a byte value; anything above 255 would spill into the neighbouring bytes.
std::uint8_t dataByte(const VARIANT& element)
{
    _variant_t value;
    // Converting to a signed 64-bit number keeps -1 or 256 recognisable, so the test below rejects
    // them rather than cutting them down to a byte.
    const HRESULT hr = VariantChangeType(&value, const_cast<VARIANT*>(&element), 0, VT_I8);
    if (FAILED(hr))
        _com_issue_error(hr);
    if (V_I8(&value) < 0 || V_I8(&value) > 0xFF)
        throw kcl::Exception::invalidParameter();
    return static_cast<std::uint8_t>(V_I8(&value));
}

// Replaces one byte and keeps the other three: 0x11223344 with position 1 and byte 0xAA gives
// 0x1122AA44. Position must be 0 to 3, as a larger one would shift by 32 or more.
std::uint32_t withByte(std::uint32_t word, std::uint32_t position, std::uint8_t byte)
{
    const std::uint32_t shift = 8 * position;
    return (word & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(byte) << shift);
}

} // namespace

STDMETHODIMP LedBlMemoryAccessorImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentPtr owner = component();
        // If a lookup throws here or in the next call, setConnected is not reached and the feature
        // stays unconnected.
        m_window.findIndexRegister(owner);
        m_window.holdCacheAndI2C(owner);
        lock.unlock();
        setConnected(true);
    });
}

STDMETHODIMP LedBlMemoryAccessorImp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        // The window lets go of its objects before the feature reports itself as disconnected.
        m_window.release();
        setConnected(false);
    });
}

STDMETHODIMP LedBlMemoryAccessorImp::LoadFromProperties()
{
    return comOperation(kSource, [&] {
        ztk::single_lock lock(featureLock(), true);
        // Both limits are inclusive, as checkRange compares the last byte with m_endMemory.
        m_startMemory = static_cast<std::uint32_t>(parseUnsigned(chain::textOf(chain::propertyText(this, L"StartMemory"))));
        m_endMemory = static_cast<std::uint32_t>(parseUnsigned(chain::textOf(chain::propertyText(this, L"EndMemory"))));
    });
}

STDMETHODIMP LedBlMemoryAccessorImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] { m_window.join(transaction); });
}

void LedBlMemoryAccessorImp::checkRange(std::uint32_t address, std::uint32_t count) const
{
    // Summed in 64 bits: two bytes at 0xFFFFFFFF end at 0x100000000 and fail the test, where a
    // 32-bit sum would wrap to 0 and slip under the upper limit.
    const std::uint64_t last = static_cast<std::uint64_t>(address) + count - 1;
    if (address < m_startMemory || last > m_endMemory)
        throw EAccessor(errors::ledBlInvalidRange);
}

std::uint32_t LedBlMemoryAccessorImp::readWord(IKV_Transaction* transaction, std::uint32_t wordAddress)
{
    // The index has to be selected before the window is touched, or the word would come from
    // another page. One selection is enough, since an aligned word never crosses a 128-byte page.
    m_window.selectIndex(transaction, pageOf(wordAddress));
    return m_window.readWindowWord(transaction, windowSubAddressOf(wordAddress));
}

void LedBlMemoryAccessorImp::writeWord(IKV_Transaction* transaction, std::uint32_t wordAddress, std::uint32_t word)
{
    m_window.selectIndex(transaction, pageOf(wordAddress));
    m_window.writeWindowWord(transaction, windowSubAddressOf(wordAddress), word);
}

STDMETHODIMP LedBlMemoryAccessorImp::Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(data);
        // Tested while still signed; after the cast below, -1 would be a count of over four
        // billion.
        if (count < 0)
            throw kcl::Exception::invalidParameter();
        const auto first = static_cast<std::uint32_t>(address);
        const auto length = static_cast<std::uint32_t>(count);
        checkRange(first, length);
        // Filled locally and handed to the caller only after the last word, so a failed read does
        // not leave a partial result in data.
        kcl::detail::NewVariantArray bytes(count);
        const std::uint64_t end = static_cast<std::uint64_t>(first) + length;
        // Starts at the aligned word holding the first byte. Five bytes at 0x102 read the words
        // 0x100 and 0x104, using bytes 2 and 3 of the first and 0 to 2 of the second. The 64-bit
        // counter lets the loop end even at the top of the address space.
        for (std::uint64_t word = first & ~3u; word < end; word += 4) {
            const std::uint32_t value = readWord(transaction, static_cast<std::uint32_t>(word));
            for (std::uint64_t at = word; at < word + 4; ++at) {
                if (at < first || at >= end)
                    continue;
                VARIANT& element = bytes.elements()[at - first];
                V_VT(&element) = VT_UI1;
                // The distance from the word's start picks the byte: address 0x102 in word 0x100
                // shifts by 16.
                V_UI1(&element) = static_cast<BYTE>(value >> (8 * (at - word)));
            }
        }
        *data = bytes.release();
    });
}

STDMETHODIMP LedBlMemoryAccessorImp::Write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    return comOperation(kSource, [&] {
        requireArgument(transaction);
        requireArgument(data);
        // All elements are converted and checked before the first register access, so a bad
        // element cannot leave a half-finished write.
        std::vector<std::uint8_t> bytes;
        {
            const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(data));
            for (long i = 0; i < list.count(); ++i)
                bytes.push_back(dataByte(list.at(i)));
        }
        const auto first = static_cast<std::uint32_t>(address);
        const auto count = static_cast<std::uint32_t>(bytes.size());
        checkRange(first, count);
        // Without this return, an empty write at an unaligned address would still read and rewrite
        // a word.
        if (count == 0)
            return;
        // Seven bytes at 0x102 end at 0x109: the head puts bytes 0 and 1 into word 0x100, the tail
        // puts byte 6 into word 0x108, and the middle writes bytes 2 to 5 as word 0x104.
        const std::uint64_t end = static_cast<std::uint64_t>(first) + count;
        // Head: the word holding the first byte, from that byte on.
        if (first % 4 != 0) {
            const std::uint32_t word = first & ~3u;
            // The word is read first because the bytes before the range, and after it in a short
            // write, must keep their values.
            std::uint32_t value = readWord(transaction, word);
            for (std::uint32_t at = first, i = 0; at < word + 4 && i < count; ++at, ++i)
                value = withByte(value, at - word, bytes[i]);
            writeWord(transaction, word, value);
        }
        // Tail: the word holding the last byte, up to that byte.
        if (end % 4 != 0) {
            // May be the head's word again: two bytes at 0x101 need both steps on word 0x100. The
            // tail then reads back what the head wrote and stores the same bytes once more.
            const auto word = static_cast<std::uint32_t>((end - 1) & ~std::uint64_t{3});
            std::uint32_t value = readWord(transaction, word);
            // Runs backwards from the last byte; the test on i stops it at the first data byte
            // when the range begins inside this word.
            for (std::uint64_t at = end - 1, i = 0; at >= word && i < count; --at, ++i) {
                value = withByte(value, static_cast<std::uint32_t>(at - word), bytes[count - 1 - i]);
                // Needed for word 0, where decrementing the unsigned address past 0 would wrap and
                // keep the condition true.
                if (at == word)
                    break;
            }
            writeWord(transaction, word, value);
        }
        // Middle: whole words, written without reading.
        const std::uint64_t middleFirst = (static_cast<std::uint64_t>(first) + 3) & ~std::uint64_t{3};
        // Rounded down, while the start is rounded up, so only words covered completely remain.
        // For two bytes at 0x101 this gives 0x104 to 0x100 and the loop does not run.
        const std::uint64_t middleEnd = end & ~std::uint64_t{3};
        for (std::uint64_t word = middleFirst; word + 4 <= middleEnd; word += 4) {
            std::uint32_t value = 0;
            for (std::uint32_t k = 0; k < 4; ++k)
                value |= static_cast<std::uint32_t>(bytes[word + k - first]) << (8 * k);
            writeWord(transaction, static_cast<std::uint32_t>(word), value);
        }
    });
}

} // namespace CKavrel
