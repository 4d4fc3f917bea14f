/*
 * Exposes the sparse image to COM callers. Arrays carry the address as their lower bound, so an
 * element's index is its memory address in both directions. Load and the array setters replace the
 * image as a whole, while SetMem and Merge write into the present one. Restart and NextRecord
 * share the image's single cursor, and Merge uses that same pair on the other object. The C++
 * helpers at the end pass images to and from interface pointers through these array and address
 * calls.
 */
#include "com/BufferObject.h"

#include "com/AnsiText.h"
#include "com/Record.h"
#include "engine/ComCalls.h"
#include "support/Conversions.h"

#include <algorithm>

namespace Kavrel {
namespace {

// A new one-dimensional array from `lower` with `count` elements, or null.
SAFEARRAY* newArray(VARTYPE type, std::uint32_t lower, std::uint32_t count)
{
    // Bounds are signed, so a start address from 0x80000000 up appears as a negative lower bound
    // and casts back to the same address.
    SAFEARRAYBOUND bound{count, static_cast<LONG>(lower)};
    return SafeArrayCreate(type, 1, &bound);
}

// The bounds of a one-dimensional array: its lower bound and element count.
HRESULT boundsOf(SAFEARRAY* array, LONG& lower, std::uint32_t& count)
{
    if (!array || SafeArrayGetDim(array) != 1)
        return E_INVALIDARG;
    LONG upper = -1;
    HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(array, 1, &upper);
    // Both bounds are inclusive: 0x100 to 0x103 gives 4, and an empty array, whose upper bound is
    // one below its lower, gives 0.
    if (SUCCEEDED(hr))
        count = static_cast<std::uint32_t>(upper - lower + 1);
    return hr;
}

// An image of one record at `lower` holding the bytes (none for an empty array).
BufferRef imageOf(LONG lower, std::vector<std::uint8_t> bytes)
{
    BufferRef image(new Buffer(0));
    // An empty array leaves no record behind, so its lower bound is lost and the image's address
    // reads as 0.
    if (!bytes.empty()) {
        Buffer::RecordRef record(new Buffer::Record(static_cast<std::uint32_t>(lower), 0));
        record->data = std::move(bytes);
        image->addRecord(record);
    }
    return image;
}

// The bytes of a one-dimensional array of VARIANT (each converted) or of bytes.
HRESULT bytesOf(SAFEARRAY* array, std::vector<std::uint8_t>& bytes)
{
    if (!array || SafeArrayGetDim(array) != 1)
        return E_INVALIDARG;
    VARTYPE type = VT_EMPTY;
    HRESULT hr = SafeArrayGetVartype(array, &type);
    if (FAILED(hr))
        return hr;
    if (type != VT_VARIANT && type != VT_UI1)
        return E_INVALIDARG;
    const ULONG count = array->rgsabound[0].cElements;
    void* data = nullptr;
    if (FAILED(hr = SafeArrayAccessData(array, &data)))
        return hr;
    bytes.assign(count, 0);
    if (type == VT_UI1) {
        const auto* first = static_cast<const std::uint8_t*>(data);
        std::copy(first, first + count, bytes.begin());
    } else {
        const auto* elements = static_cast<const VARIANT*>(data);
        for (ULONG index = 0; index < count && SUCCEEDED(hr); ++index) {
            // Converts into a separate variant so that the caller's array stays unchanged.
            VARIANT converted;
            VariantInit(&converted);
            hr = VariantChangeType(&converted, const_cast<VARIANT*>(&elements[index]), 0, VT_UI1);
            bytes[index] = V_UI1(&converted);
        }
        // A failed conversion is reported as E_FAIL whatever its own code was; the array is still
        // unlocked below.
        if (FAILED(hr))
            hr = E_FAIL;
    }
    SafeArrayUnaccessData(array);
    return hr;
}

} // namespace

STDMETHODIMP CBuffer::Load(BSTR fileName)
{
    try {
        // Holes of up to 128 bytes between the records of a .hex file are closed with 0xFF. If
        // loading throws, the assignment is not reached and the former image stays.
        m_image = Buffer::load(ansiText(fileName), 128);
        return S_OK;
    } catch (...) {
        // C++ exceptions must not cross a COM boundary, so each failure becomes E_FAIL and its
        // message is lost.
        return E_FAIL;
    }
}

STDMETHODIMP CBuffer::Save(BSTR fileName)
{
    try {
        // With no image there is nothing to write, and this fails instead of creating an empty
        // file.
        if (!m_image)
            return E_FAIL;
        m_image->save(ansiText(fileName));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CBuffer::get_Address(long* address)
{
    if (!address)
        return E_POINTER;
    *address = m_image ? static_cast<long>(m_image->getStartAddress()) : 0;
    return S_OK;
}

STDMETHODIMP CBuffer::put_Address(long address)
{
    try {
        // Moves the whole image so that its first record starts at the address, keeping the
        // distances between records. Without an image the call succeeds and does nothing.
        if (m_image)
            m_image->relocate(static_cast<std::uint32_t>(address));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CBuffer::get_Size(long* size)
{
    // The size is the span from first to last byte, holes included: 4 bytes at 0x100 and 4 at
    // 0x110 give 20.
    if (!size)
        return E_POINTER;
    *size = m_image ? static_cast<long>(m_image->getSize()) : 0;
    return S_OK;
}

STDMETHODIMP CBuffer::get_Buffer(SAFEARRAY** bytes)
{
    if (!bytes)
        return E_POINTER;
    *bytes = nullptr;
    if (!m_image)
        return E_FAIL;
    const std::uint32_t start = m_image->getStartAddress();
    // The lower bound is the start address, which put_Buffer reads back as the record's address.
    SAFEARRAY* array = newArray(VT_UI1, start, m_image->getSize());
    if (!array)
        return E_OUTOFMEMORY;
    std::uint8_t* data = nullptr;
    const HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    if (FAILED(hr)) {
        // The caller has not received the array yet, so it must be destroyed here.
        SafeArrayDestroy(array);
        return hr;
    }
    // A new array starts as zeros, so holes have to be set to 0xFF before the records are copied
    // over them.
    std::fill(data, data + m_image->getSize(), std::uint8_t(0xFF));
    for (const auto& [address, record] : m_image->records())
        std::copy(record->data.begin(), record->data.end(), data + (address - start));
    SafeArrayUnaccessData(array);
    *bytes = array;
    return S_OK;
}

STDMETHODIMP CBuffer::put_Buffer(SAFEARRAY* bytes)
{
    LONG lower = 0;
    std::uint32_t count = 0;
    HRESULT hr = boundsOf(bytes, lower, count);
    if (FAILED(hr))
        return hr;
    // Tests the element width, not the type, so other one-byte element types pass as well.
    if (SafeArrayGetElemsize(bytes) != 1)
        return E_INVALIDARG;
    try {
        // Allocated before the array is locked, so a failed allocation cannot leave it locked.
        std::vector<std::uint8_t> copied(count);
        void* data = nullptr;
        if (FAILED(hr = SafeArrayAccessData(bytes, &data)))
            return hr;
        const auto* first = static_cast<const std::uint8_t*>(data);
        std::copy(first, first + count, copied.begin());
        SafeArrayUnaccessData(bytes);
        // Replaces the image only once the copy is complete; the earlier failures leave the old
        // one in place.
        m_image = imageOf(lower, std::move(copied));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CBuffer::get_VariantBuffer(SAFEARRAY** image)
{
    if (!image)
        return E_POINTER;
    *image = nullptr;
    if (!m_image)
        return E_FAIL;
    const std::uint32_t start = m_image->getStartAddress();
    SAFEARRAY* array = newArray(VT_VARIANT, start, m_image->getSize());
    if (!array)
        return E_OUTOFMEMORY;
    VARIANT* elements = nullptr;
    const HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return E_FAIL;
    }
    // Elements in holes are left as created, VT_EMPTY, so here a caller can tell a hole from a
    // stored 0xFF, which get_Buffer does not allow.
    for (const auto& [address, record] : m_image->records()) {
        VARIANT* element = elements + (address - start);
        for (std::uint8_t byte : record->data) {
            V_VT(element) = VT_UI1;
            V_UI1(element) = byte;
            ++element;
        }
    }
    SafeArrayUnaccessData(array);
    *image = array;
    return S_OK;
}

// Turns the array into a single record at its lower bound. Elements 1, empty, 2 from 0x100 become
// the bytes 01 FF 02 at 0x100, so holes handed out by get_VariantBuffer come back as stored 0xFF
// bytes.
STDMETHODIMP CBuffer::put_VariantBuffer(SAFEARRAY* image)
{
    LONG lower = 0;
    std::uint32_t count = 0;
    HRESULT hr = boundsOf(image, lower, count);
    if (FAILED(hr))
        return hr;
    try {
        std::vector<std::uint8_t> bytes(count);
        for (std::uint32_t offset = 0; offset < count; ++offset) {
            LONG index = lower + static_cast<LONG>(offset);
            _variant_t element;
            if (FAILED(hr = SafeArrayGetElement(image, &index, &element)))
                return hr;
            if (V_VT(&element) == VT_EMPTY) {
                bytes[offset] = 0xFF;
                continue;
            }
            // Converts the fetched copy in place; the caller's element keeps its type.
            if (FAILED(hr = VariantChangeType(&element, &element, 0, VT_UI1)))
                return hr;
            bytes[offset] = V_UI1(&element);
        }
        m_image = imageOf(lower, std::move(bytes));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CBuffer::get_CRC(long* crc)
{
    if (!crc)
        return E_POINTER;
    // A missing image counts as an empty one, so the result is the CRC's initial value, 0x1021
    // (4129).
    const Buffer empty(0);
    const Buffer& image = m_image ? *m_image : empty;
    *crc = image.crc(image.getStartAddress(), image.getSize());
    return S_OK;
}

STDMETHODIMP CBuffer::NumRecords(long* count)
{
    if (!count)
        return E_INVALIDARG;
    *count = m_image ? static_cast<long>(m_image->recordCount()) : 0;
    return S_OK;
}

STDMETHODIMP CBuffer::Restart()
{
    if (m_image)
        m_image->restart();
    return S_OK;
}

STDMETHODIMP CBuffer::NextRecord(VARIANT* record)
{
    if (!record)
        return E_INVALIDARG;
    VariantInit(record);
    if (!m_image)
        return E_FAIL;
    // The cursor moves on before the object is made, so a failure further down still uses up this
    // record.
    const Buffer::RecordRef next = m_image->nextRecord();
    // The end of the records is reported as E_FAIL, which Merge takes as the end of its loop.
    if (!next)
        return E_FAIL;
    ATL::CComObject<CRecord>* object = nullptr;
    if (FAILED(ATL::CComObject<CRecord>::CreateInstance(&object)))
        return E_FAIL;
    // CreateInstance returns an object without a reference; holding it here gives it the first one
    // and frees it if filling fails.
    ATL::CComPtr<IRecord> held(object);
    if (!object->fill(*next))
        return E_FAIL;
    V_VT(record) = VT_DISPATCH;
    // QueryInterface adds the caller's own reference, so the object outlives held.
    return held->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&V_DISPATCH(record)));
}

STDMETHODIMP CBuffer::Clear()
{
    // Empties the image but keeps it, so later calls still find one.
    if (m_image)
        m_image->clear();
    return S_OK;
}

STDMETHODIMP CBuffer::SetMem(long address, VARIANT bytes)
{
    const VARIANT& value = followReferences(bytes);
    std::vector<std::uint8_t> data;
    // The bytes are taken out first, so a wrong type or a failed conversion leaves the image
    // untouched.
    const HRESULT hr = bytesOf(arrayOf(value), data);
    if (FAILED(hr))
        return hr;
    try {
        // The first write creates the image, so SetMem works without a Load before it.
        if (!m_image)
            m_image = BufferRef(new Buffer(0));
        m_image->setMem(static_cast<std::uint32_t>(address), data.data(), static_cast<std::uint32_t>(data.size()));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Copies the other buffer's records in through SetMem, so where both hold an address the other's
// byte wins. It reads them with the other object's own cursor, which is therefore moved.
STDMETHODIMP CBuffer::Merge(VARIANT buffer)
{
    const VARIANT& value = followReferences(buffer);
    if (V_VT(&value) != VT_DISPATCH || !V_DISPATCH(&value))
        return E_INVALIDARG;
    ATL::CComPtr<IBuffer3> other;
    if (FAILED(V_DISPATCH(&value)->QueryInterface(IID_IBuffer3, reinterpret_cast<void**>(&other))) || !other)
        return E_INVALIDARG;
    try {
        HRESULT hr = other->Restart();
        if (FAILED(hr))
            return hr;
        for (;;) {
            // Must be a fresh variant on each pass: NextRecord initialises its target without
            // releasing what it held.
            _variant_t next;
            if (FAILED(other->NextRecord(&next)) || V_VT(&next) != VT_DISPATCH || !V_DISPATCH(&next))
                break;
            ATL::CComPtr<IRecord> record;
            if (FAILED(V_DISPATCH(&next)->QueryInterface(IID_IRecord, reinterpret_cast<void**>(&record))) || !record)
                return E_FAIL;
            long address = 0;
            _variant_t bytes;
            if (FAILED(hr = record->get_Address(&address)) || FAILED(hr = record->get_buffer(&bytes)))
                return hr;
            // A record that cannot be written fails the merge (the records before it stay).
            if (FAILED(hr = SetMem(address, bytes)))
                return hr;
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

ATL::CComPtr<IBuffer> newBufferObject(SAFEARRAY* image)
{
    ATL::CComObject<CBuffer>* object = nullptr;
    HRESULT hr = ATL::CComObject<CBuffer>::CreateInstance(&object);
    if (FAILED(hr))
        raise(hr);
    // Taking the reference before the call lets the smart pointer free the object if storing the
    // array fails.
    ATL::CComPtr<IBuffer> buffer(object);
    if (FAILED(hr = buffer->put_VariantBuffer(image)))
        raise(hr);
    return buffer;
}

// Asks for IBuffer explicitly; a null pointer and an object without that interface are both
// reported as E_POINTER.
BufferContents contentsOf(IBuffer* given)
{
    ATL::CComPtr<IBuffer> buffer;
    if (!given || FAILED(given->QueryInterface(IID_IBuffer, reinterpret_cast<void**>(&buffer))) || !buffer)
        raise(E_POINTER);
    BufferContents contents;
    SAFEARRAY* image = nullptr;
    long address = 0;
    long size = 0;
    check(buffer->get_VariantBuffer(&image), buffer, IID_IBuffer);
    // The variant takes the array right after the first call, before the address and size calls
    // get a chance to fail.
    V_VT(&contents.image) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&contents.image) = image;
    check(buffer->get_Address(&address), buffer, IID_IBuffer);
    check(buffer->get_Size(&size), buffer, IID_IBuffer);
    contents.address = static_cast<std::uint32_t>(address);
    contents.size = static_cast<std::uint32_t>(size);
    return contents;
}

// Same steps for the other buffer interface, where the array comes from get_Data and the pointer
// is used without a query.
BufferContents contentsOf(IKV_Buffer* buffer)
{
    if (!buffer)
        raise(E_POINTER);
    BufferContents contents;
    SAFEARRAY* image = nullptr;
    long address = 0;
    long size = 0;
    check(buffer->get_Data(&image), buffer, IID_IKV_Buffer);
    V_VT(&contents.image) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&contents.image) = image;
    check(buffer->get_Address(&address), buffer, IID_IKV_Buffer);
    check(buffer->get_Size(&size), buffer, IID_IKV_Buffer);
    contents.address = static_cast<std::uint32_t>(address);
    contents.size = static_cast<std::uint32_t>(size);
    return contents;
}

} // namespace Kavrel
