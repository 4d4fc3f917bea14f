#include "com/BufferObject.h"

#include "engine/ComCalls.h"

#include <algorithm>

namespace Kavrel {
namespace {

// A new one-dimensional array from `lower` with `count` elements, or null.
SAFEARRAY* newArray(VARTYPE type, std::uint32_t lower, std::uint32_t count)
{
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
    if (SUCCEEDED(hr))
        count = static_cast<std::uint32_t>(upper - lower + 1);
    return hr;
}

// An image of one record at `lower` holding the bytes (none for an empty array).
BufferRef imageOf(LONG lower, std::vector<std::uint8_t> bytes)
{
    BufferRef image(new Buffer(0));
    if (!bytes.empty()) {
        Buffer::RecordRef record(new Buffer::Record(static_cast<std::uint32_t>(lower), 0));
        record->data = std::move(bytes);
        image->addRecord(record);
    }
    return image;
}

} // namespace

STDMETHODIMP CBuffer::Load(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CBuffer::Save(BSTR) { return E_NOTIMPL; }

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
        if (m_image)
            m_image->relocate(static_cast<std::uint32_t>(address));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CBuffer::get_Size(long* size)
{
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
    SAFEARRAY* array = newArray(VT_UI1, start, m_image->getSize());
    if (!array)
        return E_OUTOFMEMORY;
    std::uint8_t* data = nullptr;
    const HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
    }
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
    if (SafeArrayGetElemsize(bytes) != 1)
        return E_INVALIDARG;
    try {
        std::vector<std::uint8_t> copied(count);
        void* data = nullptr;
        if (FAILED(hr = SafeArrayAccessData(bytes, &data)))
            return hr;
        const auto* first = static_cast<const std::uint8_t*>(data);
        std::copy(first, first + count, copied.begin());
        SafeArrayUnaccessData(bytes);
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

STDMETHODIMP CBuffer::get_CRC(long*) { return E_NOTIMPL; }
STDMETHODIMP CBuffer::NumRecords(long*) { return E_NOTIMPL; }
STDMETHODIMP CBuffer::Restart() { return E_NOTIMPL; }

STDMETHODIMP CBuffer::NextRecord(VARIANT* record)
{
    if (record)
        VariantInit(record);
    return E_NOTIMPL;
}

STDMETHODIMP CBuffer::Clear() { return E_NOTIMPL; }
STDMETHODIMP CBuffer::SetMem(long, VARIANT) { return E_NOTIMPL; }
STDMETHODIMP CBuffer::Merge(VARIANT) { return E_NOTIMPL; }

ATL::CComPtr<IBuffer> newBufferObject(SAFEARRAY* image)
{
    ATL::CComObject<CBuffer>* object = nullptr;
    HRESULT hr = ATL::CComObject<CBuffer>::CreateInstance(&object);
    if (FAILED(hr))
        raise(hr);
    ATL::CComPtr<IBuffer> buffer(object);
    if (FAILED(hr = buffer->put_VariantBuffer(image)))
        raise(hr);
    return buffer;
}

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
    V_VT(&contents.image) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&contents.image) = image;
    check(buffer->get_Address(&address), buffer, IID_IBuffer);
    check(buffer->get_Size(&size), buffer, IID_IBuffer);
    contents.address = static_cast<std::uint32_t>(address);
    contents.size = static_cast<std::uint32_t>(size);
    return contents;
}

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
