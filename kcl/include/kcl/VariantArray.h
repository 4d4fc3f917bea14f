// Reading and building the one-dimensional SAFEARRAYs of VARIANT that cross every COM
// boundary of the system. Failures raise _com_error. Shared with the servers built on kcl.
#pragma once

#include <windows.h>
#include <comdef.h>

namespace kcl::detail {

// Locks a caller's array for reading and unlocks it when done; the array stays the caller's.
// Raises E_INVALIDARG for a null array, elements that are not VARIANT, or a lower bound
// above 0 (clients' arrays start at 0).
class VariantArrayReader {
public:
    explicit VariantArrayReader(SAFEARRAY* array);
    ~VariantArrayReader();
    VariantArrayReader(const VariantArrayReader&) = delete;
    VariantArrayReader& operator=(const VariantArrayReader&) = delete;

    long count() const { return m_count; }
    // The element at `index` counted from 0.
    const VARIANT& at(long index) const;

private:
    SAFEARRAY* m_array;
    long m_count;
};

// As VariantChangeType to VT_BSTR / VT_UI1 makes them; a VT_I1 byte gives its bit pattern.
_bstr_t toText(const VARIANT& value);
unsigned char toByte(const VARIANT& value);

// A new array of `count` VT_EMPTY elements, destroyed unless released.
class NewVariantArray {
public:
    explicit NewVariantArray(long count);
    ~NewVariantArray();
    NewVariantArray(const NewVariantArray&) = delete;
    NewVariantArray& operator=(const NewVariantArray&) = delete;

    // Direct access to the elements while the array is locked by this object.
    VARIANT* elements() const { return static_cast<VARIANT*>(m_array->pvData); }
    SAFEARRAY* release();

private:
    SAFEARRAY* m_array;
};

} // namespace kcl::detail

namespace kcl::detail {

struct SafeArrayDestroyer {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};

} // namespace kcl::detail
