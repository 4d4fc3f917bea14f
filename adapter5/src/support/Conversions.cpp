/*
 * Moves byte data between SAFEARRAYs of VARIANT and of VT_UI1, one element at a time. The two
 * array functions report by HRESULT while variantToByte throws, so bytesFromVariantArray catches
 * and turns a failed element into E_FAIL. followReferences and arrayOf unwrap a VARIANT without
 * copying, so their results are valid only as long as the value passed in. No state is kept
 * between calls.
 */
#include "support/Conversions.h"

#include <comdef.h>

#include <cstdlib>

namespace Kavrel {

HRESULT variantArrayFromBytes(SAFEARRAY* source, SAFEARRAY** result)
{
    if (!source || !result || SafeArrayGetDim(source) != 1)
        return E_FAIL;
    LONG lower = 0;
    LONG upper = 0;
    VARTYPE type = VT_EMPTY;
    HRESULT hr = SafeArrayGetLBound(source, 1, &lower);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(source, 1, &upper);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetVartype(source, &type);
    if (FAILED(hr))
        return hr;
    // Here the result is the source itself, not a copy. A caller that destroys the result must
    // first compare it with the source, or the same array is destroyed twice.
    if (type == VT_VARIANT) {
        *result = source;
        return S_OK;
    }
    // Both bounds are inclusive: 3 to 5 gives 3 elements, and an empty array (0 to -1) gives 0 and
    // so an empty result.
    const ULONG count = static_cast<ULONG>(upper - lower + 1);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, count);
    if (!array)
        return E_OUTOFMEMORY;
    if (type == VT_UI1) {
        for (ULONG index = 0; index < count; ++index) {
            LONG at = lower + static_cast<LONG>(index);
            unsigned char byte = 0;
            hr = SafeArrayGetElement(source, &at, &byte);
            if (FAILED(hr)) {
                SafeArrayDestroy(array);
                return hr;
            }
            VARIANT element;
            VariantInit(&element);
            element.vt = VT_UI1;
            element.bVal = byte;
            // The same variable served as the source index above; the new array counts from 0, so
            // source index 3 of an array starting at 3 lands at 0.
            at = static_cast<LONG>(index);
            hr = SafeArrayPutElement(array, &at, &element);
            if (FAILED(hr)) {
                SafeArrayDestroy(array);
                return hr;
            }
        }
    }
    *result = array;
    return S_OK;
}

const VARIANT& followReferences(const VARIANT& value)
{
    // The loop stops at a reference whose pointer is null and returns that reference itself, so
    // the caller can still receive a VT_BYREF value.
    const VARIANT* current = &value;
    while (V_VT(current) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(current))
        current = V_VARIANTREF(current);
    return *current;
}

SAFEARRAY* arrayOf(const VARIANT& value)
{
    if ((V_VT(&value) & VT_ARRAY) == 0)
        return nullptr;
    if ((V_VT(&value) & VT_BYREF) != 0)
        return V_ARRAYREF(&value) ? *V_ARRAYREF(&value) : nullptr;
    return V_ARRAY(&value);
}

std::uint8_t variantToByte(const VARIANT& value)
{
    if (value.vt == VT_UI1)
        return value.bVal;
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_UI1);
    if (FAILED(hr))
        _com_issue_error(hr);
    return converted.bVal;
}

HRESULT bytesFromVariantArray(SAFEARRAY* source, SAFEARRAY** destination)
{
    try {
        if (!source || !destination)
            return E_FAIL;
        LONG lower = 0;
        LONG upper = 0;
        if (FAILED(SafeArrayGetLBound(source, 1, &lower)) || FAILED(SafeArrayGetUBound(source, 1, &upper)))
            return E_FAIL;
        // The count decides on reuse: a source of 5 to 7 needs 3 elements, so a target of 0 to 3
        // is kept. It is filled at 0 to 2 and its element 3 keeps the old byte.
        const LONG count = upper - lower + 1;
        SAFEARRAY* target = *destination;
        LONG targetLower = 0;
        LONG targetUpper = -1;
        const bool reusable = target && SafeArrayGetDim(target) == 1 &&
                              SUCCEEDED(SafeArrayGetLBound(target, 1, &targetLower)) &&
                              SUCCEEDED(SafeArrayGetUBound(target, 1, &targetUpper)) &&
                              targetUpper - targetLower + 1 >= count;
        if (!reusable) {
            // The old array is destroyed and the caller's pointer cleared before the allocation,
            // so a failure there leaves null and not a pointer to freed memory.
            if (target)
                SafeArrayDestroy(target);
            *destination = nullptr;
            SAFEARRAYBOUND bound{static_cast<ULONG>(count), lower};
            target = SafeArrayCreate(VT_UI1, 1, &bound);
            if (!target)
                return E_FAIL;
            *destination = target;
            targetLower = lower;
        }
        VARTYPE type = VT_EMPTY;
        if (FAILED(SafeArrayGetVartype(target, &type)))
            return E_FAIL;
        if (type != VT_UI1)
            return S_OK;
        VARIANT* elements = nullptr;
        if (FAILED(SafeArrayAccessData(source, reinterpret_cast<void**>(&elements))))
            return E_FAIL;
        HRESULT hr = S_OK;
        // The inner try keeps an exception from variantToByte, such as for a value of 256, from
        // skipping the unlock below. Bytes stored before the failing element stay in the target.
        try {
            for (LONG index = 0; index < count && SUCCEEDED(hr); ++index) {
                LONG at = targetLower + index;
                std::uint8_t byte = variantToByte(elements[index]);
                hr = SafeArrayPutElement(target, &at, &byte);
            }
        } catch (...) {
            hr = E_FAIL;
        }
        SafeArrayUnaccessData(source);
        return SUCCEEDED(hr) ? S_OK : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

std::uint32_t parseUnsignedText(const char* text)
{
    if (!text || !*text)
        return 0;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, hex ? 16 : 10);
    // Characters left over void the whole number: "12k" gives 0, and so does "0x" alone, where the
    // scan stops at the x.
    if (*end != '\0')
        return 0;
    return static_cast<std::uint32_t>(value);
}

} // namespace Kavrel
