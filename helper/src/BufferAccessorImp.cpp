/*
 * Exposes one memory image through COM. Each method runs its body through bufferCall, so a body
 * reports failure by throwing and not by returning an HRESULT. Addresses and lengths arrive as
 * LONG and are reinterpreted as unsigned 32-bit values before they reach the image. LoadAs and
 * SetMem prepare a separate image and move it into m_image as the last step, so a failure before
 * that leaves the held image as it was.
 */
#include "BufferAccessorImp.h"

#include "ElementBytes.h"
#include "HelperErrors.h"
#include "ImageFiles.h"

#include <stdexcept>

namespace CKavrel {
namespace {

// Keeps all 32 bits: an automation caller passes 0xFFFFFFF0 as -16, and this gives 4294967280
// again.
std::uint32_t unsigned32(LONG value)
{
    return static_cast<std::uint32_t>(value);
}

std::wstring nameOf(BSTR text)
{
    // A null BSTR stands for an empty string in COM. SysStringLen takes the stored length, so
    // embedded null characters survive.
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

template <class T>
void requireResult(T* result)
{
    if (!result)
        throw kcl::Exception(L"Invalid pointer.", E_POINTER);
}

} // namespace

template <class Body>
static HRESULT bufferCall(Body&& body) noexcept
{
    // Bodies have to run inside helperCall: this function is noexcept, so an exception escaping
    // from it would end the process.
    return helperCall(CLSID_BufferAccessor, IID_IKV_Buffer, std::forward<Body>(body));
}

STDMETHODIMP BufferAccessorImp::Load(BSTR fileName)
{
    return LoadAs(fileName, 0);
}

STDMETHODIMP BufferAccessorImp::Save(BSTR fileName)
{
    return SaveAs(fileName, 0);
}

STDMETHODIMP BufferAccessorImp::LoadAs(BSTR fileName, LONG format)
{
    return bufferCall([&] {
        MemoryImage loaded;
        loadImage(loaded, nameOf(fileName), format);
        m_image = std::move(loaded);
    });
}

STDMETHODIMP BufferAccessorImp::SaveAs(BSTR fileName, LONG format)
{
    return bufferCall([&] { saveImage(m_image, nameOf(fileName), format); });
}

STDMETHODIMP BufferAccessorImp::get_Address(LONG* address)
{
    return bufferCall([&] {
        // Addresses from 0x80000000 on come out negative; put_Address turns them back into the
        // same value.
        requireResult(address);
        *address = static_cast<LONG>(m_image.start());
    });
}

STDMETHODIMP BufferAccessorImp::put_Address(LONG address)
{
    return bufferCall([&] { m_image.setStart(unsigned32(address)); });
}

STDMETHODIMP BufferAccessorImp::get_EndAddress(LONG* address)
{
    return bufferCall([&] {
        requireResult(address);
        *address = static_cast<LONG>(m_image.end());
    });
}

STDMETHODIMP BufferAccessorImp::get_Size(LONG* size)
{
    return bufferCall([&] {
        requireResult(size);
        *size = static_cast<LONG>(m_image.size());
    });
}

STDMETHODIMP BufferAccessorImp::put_Size(LONG size)
{
    return bufferCall([&] { m_image.resize(unsigned32(size)); });
}

STDMETHODIMP BufferAccessorImp::get_Checksum(LONG* checksum)
{
    return bufferCall([&] {
        requireResult(checksum);
        *checksum = static_cast<LONG>(m_image.checksum());
    });
}

STDMETHODIMP BufferAccessorImp::get_Data(SAFEARRAY** data)
{
    return bufferCall([&] {
        // After the pointer check the result is nulled before the array is built, so a throw
        // leaves the caller with null and not a stale pointer.
        requireResult(data);
        *data = nullptr;
        *data = imageElements(m_image, m_image.start(), m_image.end());
    });
}

STDMETHODIMP BufferAccessorImp::put_Data(SAFEARRAY* data)
{
    return bufferCall([&] {
        ConvertedElements converted = convertElements(data);
        // An array without elements changes nothing, not even the start address; emptying the
        // image is left to Clear.
        if (converted.bytes.empty())
            return;
        // The array's lower bound becomes the start address: four elements from index 256 on put
        // the image's start at 0x100.
        m_image.assign(unsigned32(converted.lowerBound), std::move(converted.bytes), std::move(converted.marks));
    });
}

STDMETHODIMP BufferAccessorImp::ZeroRange(LONG address, LONG length)
{
    return bufferCall([&] { m_image.zeroRange(unsigned32(address), unsigned32(length)); });
}

STDMETHODIMP BufferAccessorImp::Clear()
{
    return bufferCall([&] { m_image.clear(); });
}

STDMETHODIMP BufferAccessorImp::SetMem(LONG address, LONG length, SAFEARRAY* data)
{
    return bufferCall([&] {
        // Tested while still signed, since unsigned32 would turn -1 into 4294967295.
        if (length < 0)
            throw std::runtime_error("Provide safe array size is too small.");
        const ConvertedElements converted = convertElements(data, length);
        // The copy is extended first so that the range exists when write fills it. A throw from
        // either step discards only the copy.
        MemoryImage changed = m_image;
        changed.extendToCover(unsigned32(address), unsigned32(length));
        changed.write(unsigned32(address), converted.bytes.data(), converted.marks.data(), unsigned32(length));
        m_image = std::move(changed);
    });
}

STDMETHODIMP BufferAccessorImp::GetMem(LONG address, LONG length, SAFEARRAY** data)
{
    return bufferCall([&] {
        requireResult(data);
        *data = nullptr;
        std::uint32_t lo = 0;
        std::uint32_t hi = 0;
        // The returned array spans lo to hi, the part of the request the image covers, and not
        // address and length as given. No overlap at all is an error, not an empty array.
        if (!m_image.overlap(unsigned32(address), unsigned32(length), lo, hi))
            throw std::runtime_error("out of range.");
        *data = imageElements(m_image, lo, hi);
    });
}

STDMETHODIMP BufferAccessorImp::Fill(LONG address, LONG length, LONG value)
{
    return bufferCall([&] { m_image.fill(unsigned32(address), unsigned32(length), unsigned32(value)); });
}

} // namespace CKavrel
