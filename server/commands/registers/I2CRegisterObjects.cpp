/*
 * Helpers between the COM side of the register commands and plain values: they unpack arguments
 * and properties of database objects, build result arrays and compute bit masks. They keep no
 * state, and the result arrays belong to the caller.
 */
#include "I2CRegisterObjects.h"

#include "ChainLinks.h"

#include <kcl/VariantArray.h>

namespace CKavrel::i2cregisters {

IKV_DatabaseObjectPtr databaseObjectOf(const VARIANT& argument)
{
    IUnknown* held = nullptr;
    if (V_VT(&argument) == VT_DISPATCH)
        held = V_DISPATCH(&argument);
    else if (V_VT(&argument) == VT_UNKNOWN)
        held = V_UNKNOWN(&argument);
    IKV_DatabaseObjectPtr object;
    // The HRESULT is not looked at: when the interface is missing, object stays null and that is
    // the answer. held is only borrowed from the argument, while object owns its own reference.
    if (held)
        held->QueryInterface(IID_IKV_DatabaseObject, reinterpret_cast<void**>(&object));
    return object;
}

_bstr_t textOf(IKV_DatabaseObject* object, const wchar_t* name)
{
    BSTR text = nullptr;
    chain::check(object->GetProperty(_bstr_t(name), &text), object, IID_IKV_DatabaseObject);
    // The _bstr_t takes over the returned string without a copy and frees it later.
    return text ? _bstr_t(text, false) : _bstr_t(L"");
}

bool textIs(IKV_DatabaseObject* object, const wchar_t* name, const wchar_t* value)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    chain::check(object->HasProperty(_bstr_t(name), &present), object, IID_IKV_DatabaseObject);
    // Presence is tested first, so a missing property gives false even when compared with an empty
    // text.
    return present != VARIANT_FALSE && std::wstring_view(chain::textOf(textOf(object, name))) == value;
}

IKV_DatabaseObjectPtr referencedObject(IKV_DatabaseObject* object, const wchar_t* name)
{
    IKV_DatabaseObjectPtr referenced;
    chain::check(object->GetReferencedObject(_bstr_t(name), &referenced), object, IID_IKV_DatabaseObject);
    if (!referenced)
        _com_issue_error(E_POINTER);
    return referenced;
}

std::uint32_t fieldMask(std::uint32_t first, std::uint32_t last)
{
    std::uint32_t mask = 0;
    // Bits 4 to 6 give 0x70, and first above last gives 0. The bound of 32 also keeps the shift
    // defined: 28 to 40 gives 0xF0000000.
    for (std::uint32_t bit = first; bit <= last && bit < 32; ++bit)
        mask |= 1u << bit;
    return mask;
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
    return kcl::detail::NewVariantArray(0).release();
}

std::uint32_t unsignedOf(const VARIANT& argument)
{
    _variant_t converted;
    // ChangeType takes its source as a _variant_t, hence the copy. It raises a _com_error when the
    // conversion fails.
    _variant_t source(argument);
    converted.ChangeType(VT_UI4, &source);
    return V_UI4(&converted);
}

} // namespace CKavrel::i2cregisters
