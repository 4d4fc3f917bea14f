/*
 * Reads and builds SAFEARRAYs of VARIANT and converts their elements to text or bytes.
 * VariantArrayReader locks a caller's array for its own lifetime, while NewVariantArray owns a
 * new, locked array until release hands it out. Failed checks and conversions leave as _com_error.
 */
#include "kcl/VariantArray.h"

namespace kcl::detail {
namespace {

bool holdsVariants(SAFEARRAY* array)
{
    VARTYPE type = VT_EMPTY;
    if (SUCCEEDED(SafeArrayGetVartype(array, &type)))
        return type == VT_VARIANT;
    // Reached when the array reports no element type; its feature flags then decide.
    return (array->fFeatures & FADF_VARIANT) != 0;
}

void check(HRESULT result)
{
    if (FAILED(result))
        _com_issue_error(result);
}

_variant_t converted(const VARIANT& value, VARTYPE type)
{
    _variant_t copy;
    check(VariantChangeType(&copy, const_cast<VARIANT*>(&value), 0, type));
    return copy;
}

} // namespace

VariantArrayReader::VariantArrayReader(SAFEARRAY* array) : m_array(array), m_count(0)
{
    if (!array || SafeArrayGetDim(array) < 1 || !holdsVariants(array))
        _com_issue_error(E_INVALIDARG);
    long lower = 0;
    long upper = -1;
    check(SafeArrayGetLBound(array, 1, &lower));
    check(SafeArrayGetUBound(array, 1, &upper));
    if (lower > 0)
        _com_issue_error(E_INVALIDARG);
    // Locked last: when a constructor throws, its destructor does not run, so a check failing
    // after this would leave the lock behind.
    check(SafeArrayLock(array));
    // An empty array has bounds 0 and -1, giving -1 - 0 + 1 = 0.
    m_count = upper - lower + 1;
}

VariantArrayReader::~VariantArrayReader()
{
    SafeArrayUnlock(m_array);
}

const VARIANT& VariantArrayReader::at(long index) const
{
    void* element = nullptr;
    check(SafeArrayPtrOfIndex(m_array, &index, &element));
    // Points into the array itself, so it must not be used after the reader has gone.
    return *static_cast<const VARIANT*>(element);
}

_bstr_t toText(const VARIANT& value)
{
    if (V_VT(&value) == VT_BSTR)
        return _bstr_t(V_BSTR(&value));
    return _bstr_t(converted(value, VT_BSTR));
}

unsigned char toByte(const VARIANT& value)
{
    if (V_VT(&value) == VT_UI1)
        return V_UI1(&value);
    // A one-byte signed element carries the byte's bit pattern (the LED/backlight window sends
    // its data bytes so); Windows' conversion would refuse the patterns from 0x80 on.
    if (V_VT(&value) == VT_I1)
        return static_cast<unsigned char>(V_I1(&value));
    const _variant_t byte = converted(value, VT_UI1);
    return V_UI1(&byte);
}

NewVariantArray::NewVariantArray(long count) : m_array(nullptr)
{
    if (count < 0)
        _com_issue_error(E_INVALIDARG);
    m_array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    if (!m_array)
        _com_issue_error(E_OUTOFMEMORY);
    if (FAILED(SafeArrayLock(m_array))) {
        SafeArrayDestroy(m_array);
        _com_issue_error(E_UNEXPECTED);
    }
}

NewVariantArray::~NewVariantArray()
{
    if (!m_array)
        return;
    // SafeArrayDestroy refuses an array that is still locked.
    SafeArrayUnlock(m_array);
    SafeArrayDestroy(m_array);
}

SAFEARRAY* NewVariantArray::release()
{
    SAFEARRAY* array = m_array;
    // Cleared so that the destructor leaves the array alone; destroying it is now the caller's
    // duty.
    m_array = nullptr;
    SafeArrayUnlock(array);
    return array;
}

} // namespace kcl::detail
