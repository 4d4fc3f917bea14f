/*
 * Holds one address and its bytes, and converts incoming data to a single storage form. Whether
 * bytes come from a client through put_buffer or from a memory image through fill, a complete new
 * array is built first and replaceBuffer then swaps it in. The stored variant is therefore either
 * empty or an array of VARIANT whose elements are VT_UI1, and a failed conversion leaves the
 * record unchanged.
 */
#include "com/Record.h"

#include "support/Conversions.h"

namespace Kavrel {
namespace {

// A new array of VARIANT from 0 holding each byte as VT_UI1; null when it cannot be made.
SAFEARRAY* variantBytes(const std::uint8_t* bytes, std::uint32_t count)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, count);
    if (!array)
        return nullptr;
    VARIANT* elements = nullptr;
    if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) {
        SafeArrayDestroy(array);
        return nullptr;
    }
    for (std::uint32_t index = 0; index < count; ++index) {
        V_VT(&elements[index]) = VT_UI1;
        V_UI1(&elements[index]) = bytes[index];
    }
    SafeArrayUnaccessData(array);
    return array;
}

// A copy of an array of VARIANT with every element converted to VT_UI1.
HRESULT convertedCopy(SAFEARRAY* source, SAFEARRAY** result)
{
    SAFEARRAY* copy = nullptr;
    // The conversion works in place on a copy, so the caller's array keeps its element types and
    // values.
    HRESULT hr = SafeArrayCopy(source, &copy);
    if (FAILED(hr))
        return hr;
    // Reading a single bound covers the whole array only because put_buffer has already refused
    // arrays of more than one dimension.
    const ULONG count = copy->rgsabound[0].cElements;
    VARIANT* elements = nullptr;
    if (FAILED(hr = SafeArrayAccessData(copy, reinterpret_cast<void**>(&elements)))) {
        SafeArrayDestroy(copy);
        return hr;
    }
    // Stops at the first element that does not fit a byte: a VT_I4 of 200 becomes a VT_UI1 of 200,
    // while 256 fails with DISP_E_OVERFLOW and the whole copy is dropped.
    for (ULONG index = 0; index < count && SUCCEEDED(hr); ++index)
        hr = VariantChangeType(&elements[index], &elements[index], 0, VT_UI1);
    // Access must end before the error path below, because SafeArrayDestroy refuses a locked
    // array.
    SafeArrayUnaccessData(copy);
    if (FAILED(hr)) {
        SafeArrayDestroy(copy);
        return hr;
    }
    *result = copy;
    return S_OK;
}

// A new array of VARIANT from 0 holding the bytes of a byte array.
HRESULT fromBytes(SAFEARRAY* source, SAFEARRAY** result)
{
    const ULONG count = source->rgsabound[0].cElements;
    void* data = nullptr;
    HRESULT hr = SafeArrayAccessData(source, &data);
    if (FAILED(hr))
        return hr;
    *result = variantBytes(static_cast<const std::uint8_t*>(data), count);
    SafeArrayUnaccessData(source);
    return *result ? S_OK : E_FAIL;
}

} // namespace

STDMETHODIMP CRecord::get_Address(long* address)
{
    if (!address)
        return E_INVALIDARG;
    *address = m_address;
    return S_OK;
}

STDMETHODIMP CRecord::put_Address(long address)
{
    m_address = address;
    return S_OK;
}

STDMETHODIMP CRecord::get_Size(long* size)
{
    if (!size)
        return E_INVALIDARG;
    SAFEARRAY* array = arrayOf(m_buffer);
    *size = array ? static_cast<long>(array->rgsabound[0].cElements) : 0;
    return S_OK;
}

STDMETHODIMP CRecord::get_buffer(VARIANT* bytes)
{
    if (!bytes)
        return E_INVALIDARG;
    // The caller's variant may hold arbitrary bits, and VariantCopy clears its target first, so it
    // has to be initialised. The copy includes the array, so later changes by the client do not
    // reach the record.
    VariantInit(bytes);
    return VariantCopy(bytes, &m_buffer);
}

STDMETHODIMP CRecord::put_buffer(VARIANT bytes)
{
    SAFEARRAY* source = arrayOf(followReferences(bytes));
    if (!source || SafeArrayGetDim(source) != 1)
        return E_INVALIDARG;
    VARTYPE type = VT_EMPTY;
    HRESULT hr = SafeArrayGetVartype(source, &type);
    if (FAILED(hr))
        return hr;
    SAFEARRAY* made = nullptr;
    if (type == VT_VARIANT)
        hr = convertedCopy(source, &made);
    else if (type == VT_UI1)
        hr = fromBytes(source, &made);
    else
        return E_INVALIDARG;
    if (FAILED(hr))
        return hr;
    replaceBuffer(made);
    return S_OK;
}

bool CRecord::fill(const Buffer::Record& block)
{
    if (block.data.empty())
        return true;
    SAFEARRAY* made = variantBytes(block.data.data(), block.size());
    if (!made)
        return false;
    // Set only once the array exists, so that address and bytes change together or not at all.
    m_address = static_cast<long>(block.address);
    replaceBuffer(made);
    return true;
}

// Takes ownership of `array`; the caller must not destroy it afterwards. Clearing first frees the
// old array.
void CRecord::replaceBuffer(SAFEARRAY* array)
{
    VariantClear(&m_buffer);
    V_VT(&m_buffer) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&m_buffer) = array;
}

} // namespace Kavrel
