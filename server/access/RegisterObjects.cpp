#include "RegisterObjects.h"

#include "ChainLinks.h"
#include "NumberText.h"

#include <kcl/Exception.h>

namespace CKavrel::registerobjects {

long countOf(SAFEARRAY* array)
{
    if (!array)
        return 0;
    LONG lower = 0;
    LONG upper = -1;
    checked(SafeArrayGetLBound(array, 1, &lower));
    checked(SafeArrayGetUBound(array, 1, &upper));
    return upper - lower + 1;
}

SAFEARRAY* zeroBased(SAFEARRAY* array)
{
    VARTYPE type = VT_EMPTY;
    LONG lower = 0;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT ||
        FAILED(SafeArrayGetLBound(array, 1, &lower)) || lower != 0)
        _com_issue_error(E_INVALIDARG);
    return array;
}

VARIANT dispatchValue(IKV_DatabaseObject* object)
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_DISPATCH;
    V_DISPATCH(&value) = object;
    return value;
}

IKV_DatabaseObjectPtr databaseObjectOf(const VARIANT& element)
{
    const VARTYPE type = V_VT(&element);
    if (type != VT_DISPATCH && type != VT_UNKNOWN)
        return nullptr;
    IKV_DatabaseObjectPtr object;
    if (V_UNKNOWN(&element))
        V_UNKNOWN(&element)->QueryInterface(IID_IKV_DatabaseObject, reinterpret_cast<void**>(&object));
    return object;
}

_bstr_t propertyOf(IKV_DatabaseObject* object, const wchar_t* name)
{
    if (!object)
        throw kcl::Exception::invalidParameter();
    BSTR text = nullptr;
    chain::check(object->GetProperty(_bstr_t(name), &text), object, IID_IKV_DatabaseObject);
    return _bstr_t(text, false);
}

long signedPropertyOf(IKV_DatabaseObject* object, const wchar_t* name)
{
    return parseSigned(chain::textOf(propertyOf(object, name)));
}

} // namespace CKavrel::registerobjects

namespace CKavrel {
namespace {

bool hasObjectType(IKV_DatabaseObject* object, const wchar_t* type)
{
    if (!object)
        return false;
    VARIANT_BOOL has = VARIANT_FALSE;
    chain::check(object->HasProperty(_bstr_t(L"ObjectType"), &has), object, IID_IKV_DatabaseObject);
    return has != VARIANT_FALSE && registerobjects::propertyOf(object, L"ObjectType") == _bstr_t(type);
}

} // namespace

bool RegisterAccessorImpl::isRegister(IKV_DatabaseObject* object)
{
    return hasObjectType(object, L"Register");
}

bool RegisterAccessorImpl::isBitfield(IKV_DatabaseObject* object)
{
    return hasObjectType(object, L"Bitfield");
}

unsigned long RegisterAccessorImpl::mask(IKV_DatabaseObject* bitfield)
{
    const long start = registerobjects::signedPropertyOf(bitfield, L"StartBit");
    const long end = registerobjects::signedPropertyOf(bitfield, L"EndBit");
    unsigned long bits = 0;
    for (long bit = start; bit <= end && bit < 32; ++bit)
        if (bit >= 0)
            bits |= 1ul << bit;
    return bits;
}

unsigned long RegisterAccessorImpl::fieldValue(IKV_DatabaseObject* bitfield, unsigned long registerValue)
{
    const long start = registerobjects::signedPropertyOf(bitfield, L"StartBit");
    return (registerValue & mask(bitfield)) >> start;
}

unsigned long RegisterAccessorImpl::mergedValue(IKV_DatabaseObject* bitfield, unsigned long registerValue,
                                                unsigned long fieldValue)
{
    const unsigned long bits = mask(bitfield);
    const long start = registerobjects::signedPropertyOf(bitfield, L"StartBit");
    // A field value wider than the field would spill into the neighbouring bits: cut it.
    return (registerValue & ~bits) | ((fieldValue << start) & bits);
}

IKV_DatabaseObjectPtr RegisterAccessorImpl::holder(IKV_DatabaseObject* bitfield)
{
    IKV_DatabaseObjectPtr holding;
    chain::check(bitfield->GetReferencedObject(_bstr_t(L"Register"), &holding), bitfield, IID_IKV_DatabaseObject);
    if (!holding)
        _com_issue_error(E_POINTER);
    return holding;
}

} // namespace CKavrel
