/*
 * Gives the register commands their shared steps: access to database objects, bit arithmetic,
 * argument conversion, transaction progress and result arrays. Failed calls are raised through
 * chain::check or _com_issue_error, except in databaseObjectOf, which answers null. Bit positions
 * are inclusive and counted from 0, and the shift counts go through shiftOf.
 */
#include "RegisterObjects.h"

#include "ChainLinks.h"

#include <kcl/VariantArray.h>

namespace CKavrel::registers {
namespace {

// C++ leaves a shift of a 32-bit value by 32 or more undefined, so the count is reduced to 0 to
// 31; 32 becomes 0.
std::uint32_t shiftOf(long bits)
{
    return static_cast<std::uint32_t>(bits) & 31;
}

} // namespace

IKV_DatabaseObjectPtr databaseObjectOf(const VARIANT& argument)
{
    IUnknownPtr object;
    const VARTYPE type = V_VT(&argument) & VT_TYPEMASK;
    if (type == VT_DISPATCH || type == VT_UNKNOWN) {
        // IDispatch derives from IUnknown and shares its place in the VARIANT, so one access
        // serves both types.
        object = (V_VT(&argument) & VT_BYREF) ? *V_UNKNOWNREF(&argument) : V_UNKNOWN(&argument);
    } else {
        _variant_t converted;
        if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&argument), 0, VT_UNKNOWN)))
            object = V_UNKNOWN(&converted);
    }
    IKV_DatabaseObjectPtr databaseObject;
    // The result is not checked: an object without the interface leaves the pointer null, which
    // the caller has to test.
    if (object)
        object->QueryInterface(IID_IKV_DatabaseObject, reinterpret_cast<void**>(&databaseObject));
    return databaseObject;
}

bool hasProperty(IKV_DatabaseObject* object, const wchar_t* name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    chain::check(object->HasProperty(_bstr_t(name), &present), object, IID_IKV_DatabaseObject);
    return present != VARIANT_FALSE;
}

std::wstring propertyText(IKV_DatabaseObject* object, const wchar_t* name)
{
    BSTR text = nullptr;
    chain::check(object->GetProperty(_bstr_t(name), &text), object, IID_IKV_DatabaseObject);
    // Takes over the BSTR without a copy and frees it on return; a null BSTR has length 0 and
    // gives an empty text.
    const _bstr_t held(text, false);
    return held.length() ? std::wstring(static_cast<const wchar_t*>(held)) : std::wstring();
}

IKV_DatabaseObjectPtr referencedObject(IKV_DatabaseObject* object, const wchar_t* name)
{
    IKV_DatabaseObjectPtr referenced;
    chain::check(object->GetReferencedObject(_bstr_t(name), &referenced), object, IID_IKV_DatabaseObject);
    if (!referenced)
        _com_issue_error(E_POINTER);
    return referenced;
}

bool isIndexed(IKV_DatabaseObject* object)
{
    return hasProperty(object, L"access") && propertyText(object, L"access") == L"indexed";
}

std::uint32_t fieldMask(long startBit, long endBit)
{
    // For bits 4 to 7 the right shift by 24 gives 0xFF and the left shift by 4 gives 0xFFFFFFF0,
    // which together leave 0xF0.
    return (0xFFFFFFFFu >> shiftOf(31 - endBit)) & (0xFFFFFFFFu << shiftOf(startBit));
}

std::uint32_t fieldValue(std::uint32_t registerValue, long startBit, long endBit)
{
    return (registerValue & (0xFFFFFFFFu >> shiftOf(31 - endBit))) >> shiftOf(startBit);
}

std::uint32_t fieldBits(std::uint32_t value, long startBit, long endBit)
{
    // The mask drops value bits beyond the field, which would change its neighbours: 0x1F for bits
    // 4 to 7 shifts to 0x1F0 and leaves 0xF0.
    return (value << shiftOf(startBit)) & fieldMask(startBit, endBit);
}

std::uint32_t registerMask(long bitSize)
{
    // A size of 16 shifts by 16 and gives 0xFFFF. A size of 32 shifts by 0 and keeps all bits, and
    // so does 0, whose count of 32 wraps to 0.
    return 0xFFFFFFFFu >> shiftOf(32 - bitSize);
}

std::uint32_t unsignedValueOf(const VARIANT& argument)
{
    if (V_VT(&argument) == VT_UI4)
        return V_UI4(&argument);
    _variant_t value;
    // A value outside the unsigned 32-bit range fails here and is raised, not cut.
    const HRESULT hr = VariantChangeType(&value, const_cast<VARIANT*>(&argument), 0, VT_UI4);
    if (FAILED(hr))
        _com_issue_error(hr);
    return V_UI4(&value);
}

void startTransaction(IKV_Transaction* transaction, const wchar_t* name)
{
    if (!transaction)
        _com_issue_error(E_POINTER);
    chain::check(transaction->put_Progress(0.0), transaction, IID_IKV_Transaction);
    chain::check(transaction->put_Name(_bstr_t(name)), transaction, IID_IKV_Transaction);
}

void finishTransaction(IKV_Transaction* transaction)
{
    chain::check(transaction->put_Progress(1.0), transaction, IID_IKV_Transaction);
}

SAFEARRAY* valueResult(std::uint32_t value)
{
    kcl::detail::NewVariantArray results(1);
    V_VT(&results.elements()[0]) = VT_UI4;
    V_UI4(&results.elements()[0]) = value;
    return results.release();
}

SAFEARRAY* noResults()
{
    // An empty array and not null; the caller owns it.
    return kcl::detail::NewVariantArray(0).release();
}

} // namespace CKavrel::registers
