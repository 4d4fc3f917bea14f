/*
 * Converts between COM arrays of VARIANT and the byte and mark vectors of a memory image. On the
 * way in, convertElements checks bounds and element type, sizes both vectors, then locks the array
 * and passes elements one at a time to elementToByte, which tries directByte before the automation
 * conversion. On the way out, imageElements builds a new array that the caller must destroy.
 * Failures leave as exceptions, so a guard object holds the lock while elements are read.
 */
#include "ElementBytes.h"

#include "HelperExceptions.h"

#include <oleauto.h>

#include <stdexcept>

namespace CKavrel {
namespace {

bool fitsByte(std::uint64_t value, std::uint8_t& byte)
{
    if (value > 0xFF)
        return false;
    byte = static_cast<std::uint8_t>(value);
    return true;
}

// Signed 16, 32 and 64-bit values are read through their unsigned twin, so a negative one turns
// large and is refused: VT_I2 -1 reads as 65535, above 0xFF. False means only that there is no
// direct reading; the caller may still convert.
bool directByte(const VARIANT& element, std::uint8_t& byte)
{
    switch (V_VT(&element)) {
    case VT_UI1:
        byte = V_UI1(&element);
        return true;
    case VT_I1:
        return V_I1(&element) >= 0 && fitsByte(static_cast<std::uint64_t>(V_I1(&element)), byte);
    case VT_I2:
    case VT_UI2:
        return fitsByte(V_UI2(&element), byte);
    case VT_I4:
    case VT_UI4:
        return fitsByte(V_UI4(&element), byte);
    case VT_I8:
    case VT_UI8:
        return fitsByte(V_UI8(&element), byte);
    default:
        return false;
    }
}

// Unlocks the caller's array when done.
class AccessedData {
public:
    explicit AccessedData(SAFEARRAY* array) : m_array(array)
    {
        // When locking fails the constructor throws, so the destructor does not run and nothing is
        // unlocked that was not locked.
        if (FAILED(SafeArrayAccessData(array, &m_data)))
            throw kcl::Exception::invalidParameter();
    }
    ~AccessedData() { SafeArrayUnaccessData(m_array); }
    AccessedData(const AccessedData&) = delete;
    AccessedData& operator=(const AccessedData&) = delete;
    const VARIANT* elements() const { return static_cast<const VARIANT*>(m_data); }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
};

} // namespace

void elementToByte(const VARIANT& element, std::uint8_t& byte, std::uint8_t& mark)
{
    if (V_VT(&element) == VT_EMPTY) {
        byte = MemoryImage::kGapByte;
        mark = 0;
        return;
    }
    mark = 1;
    if (directByte(element, byte))
        return;
    // Wine's conversion wraps a negative VT_I1 instead of reporting the overflow.
    if (V_VT(&element) == VT_I1)
        throw EBuffer::notAByte();
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&element), 0, VT_UI1)))
        throw EBuffer::notAByte();
    // A VT_UI1 result owns no memory, so the variant needs no VariantClear.
    byte = V_UI1(&converted);
}

ConvertedElements convertElements(SAFEARRAY* array, long count)
{
    ConvertedElements converted;
    long upper = 0;
    if (!array || FAILED(SafeArrayGetLBound(array, 1, &converted.lowerBound)))
        throw std::runtime_error("Failed to get safe array low bound");
    if (FAILED(SafeArrayGetUBound(array, 1, &upper)))
        throw std::runtime_error("Failed to get safe array upper bound");
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT)
        throw kcl::Exception::invalidParameter();
    // Widened before subtracting, as the span between two longs may not fit a long. Bounds 5 and 9
    // give 5 elements; an empty array's upper bound lies one below its lower, giving 0.
    const long long available = static_cast<long long>(upper) - converted.lowerBound + 1;
    if (count >= 0 && available < count)
        throw std::runtime_error("Provide safe array size is too small.");
    const long long taken = count >= 0 ? count : std::max(available, 0LL);
    try {
        converted.bytes.resize(static_cast<std::size_t>(taken));
        converted.marks.resize(static_cast<std::size_t>(taken));
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("out of memory.");
    }
    if (taken == 0)
        return converted;
    const AccessedData data(array);
    for (long long index = 0; index < taken; ++index)
        elementToByte(data.elements()[index], converted.bytes[index], converted.marks[index]);
    return converted;
}

SAFEARRAY* imageElements(const MemoryImage& image, std::uint32_t lo, std::uint32_t hi)
{
    // Needs lo <= hi, since the unsigned difference would otherwise wrap to a huge count.
    const ULONG count = hi - lo;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, static_cast<LONG>(lo), count);
    if (!array)
        throw std::runtime_error("out of memory.");
    if (count == 0)
        return array;
    VARIANT* elements = nullptr;
    if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) {
        SafeArrayDestroy(array);
        throw std::runtime_error("out of memory.");
    }
    // New VARIANT elements start zeroed, which is VT_EMPTY, so gaps need no write.
    for (ULONG index = 0; index < count; ++index) {
        const std::uint32_t address = lo + index;
        if (image.isValid(address)) {
            V_VT(&elements[index]) = VT_UI1;
            V_UI1(&elements[index]) = image.byteAt(address);
        }
    }
    SafeArrayUnaccessData(array);
    return array;
}

} // namespace CKavrel
