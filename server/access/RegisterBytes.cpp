/*
 * Converts between a 32-bit number and a VARIANT array with one byte per element. Appending
 * replaces the caller's array with a longer one, so repeated calls can lay several values end to
 * end.
 */
#include "RegisterBytes.h"

#include <kcl/VariantArray.h>

#include <comdef.h>

#include <algorithm>
#include <vector>

namespace CKavrel {
namespace {

void checked(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

} // namespace

void appendValueBytes(long count, std::uint32_t value, bool littleEndian, SAFEARRAY** array)
{
    if (!array)
        _com_issue_error(E_INVALIDARG);
    std::vector<long> bytes;
    for (long i = 0; i < count; ++i)
        bytes.push_back(i < 4 ? static_cast<long>((value >> (8 * i)) & 0xFF) : 0);
    // The bytes were gathered least significant first: 0x1234 with a count of 3 is 34 12 00,
    // reversed to 00 12 34.
    if (!littleEndian)
        std::reverse(bytes.begin(), bytes.end());
    const long held = *array ? kcl::detail::VariantArrayReader(*array).count() : 0;
    kcl::detail::NewVariantArray grown(held + static_cast<long>(bytes.size()));
    if (*array) {
        const kcl::detail::VariantArrayReader old(*array);
        for (long i = 0; i < held; ++i)
            checked(VariantCopy(&grown.elements()[i], const_cast<VARIANT*>(&old.at(i))));
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        V_VT(&grown.elements()[held + i]) = VT_I4;
        V_I4(&grown.elements()[held + i]) = bytes[i];
    }
    // The old array goes only after every copy has succeeded, so an earlier failure leaves the
    // caller's array intact.
    if (*array)
        SafeArrayDestroy(*array);
    *array = grown.release();
}

std::uint32_t bytesToValue(SAFEARRAY* bytes, bool littleEndian)
{
    const kcl::detail::VariantArrayReader list(bytes);
    const long count = list.count();
    std::uint32_t value = 0;
    for (long i = 0; i < count; ++i) {
        const std::uint32_t byte = _variant_t(list.at(i)).operator unsigned long() & 0xFF;
        const long position = littleEndian ? i : count - 1 - i;
        // The modulo keeps the shift below 32, as C++ requires for a 32-bit operand; position 4
        // shifts by 0.
        value |= byte << ((8 * position) % 32);
    }
    return value;
}

} // namespace CKavrel
