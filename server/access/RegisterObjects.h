// What the register accessors share about their arguments: database objects in VARIANTs,
// the callers' arrays, and the register and bit-field rules of the chip database objects.
#pragma once

#include "ServerPointers.h"

#include <comdef.h>

#include <map>
#include <optional>
#include <string>

namespace CKavrel::registerobjects {

inline void checked(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

// Elements of an array (0 for none).
long countOf(SAFEARRAY* array);
// The caller's array when it is a VARIANT array with lower bound 0, else E_INVALIDARG.
SAFEARRAY* zeroBased(SAFEARRAY* array);
// A VT_DISPATCH view of the object (no reference of its own: for copying only).
VARIANT dispatchValue(IKV_DatabaseObject* object);
// The element's database object; null when it holds none.
IKV_DatabaseObjectPtr databaseObjectOf(const VARIANT& element);

// A property text of the object; its absence raises the database's error.
_bstr_t propertyOf(IKV_DatabaseObject* object, const wchar_t* name);
long signedPropertyOf(IKV_DatabaseObject* object, const wchar_t* name);

} // namespace CKavrel::registerobjects

namespace CKavrel {

// A database object with its properties read in one call: the objects a client passes live in
// the client's process, so every question to them is a call across.
class RegisterFacts {
public:
    explicit RegisterFacts(IKV_DatabaseObject* object);
    // The database object an array element holds; nothing when it holds none. Its properties
    // are asked through the element's IDispatch when it serves "GetProperties": across
    // processes that spares the query for IKV_DatabaseObject, whose proxy and stub the typelib
    // marshaller builds anew for each object; the interface is queried only when needed.
    static std::optional<RegisterFacts> ofElement(const VARIANT& element);

    IKV_DatabaseObject* object() const;
    bool has(const wchar_t* name) const;
    // The property's text; a missing one is asked of the object, which raises its own error.
    std::wstring text(const wchar_t* name) const;
    // By the signed number-text conversion.
    long number(const wchar_t* name) const;

private:
    RegisterFacts() = default;
    void takeProperties(SAFEARRAY* pairs);

    mutable IKV_DatabaseObjectPtr m_object; // queried from m_dispatch on first need
    IDispatchPtr m_dispatch;
    std::map<std::wstring, std::wstring> m_properties; // bare names
};

// The register and bit-field rules the register accessors over a link share.
struct RegisterAccessorImpl {
    // "ObjectType" is exactly "Register" / "Bitfield".
    static bool isRegister(const RegisterFacts& object);
    static bool isBitfield(const RegisterFacts& object);
    // Bits StartBit .. EndBit (inclusive) of the field.
    static unsigned long mask(const RegisterFacts& bitfield);
    static unsigned long fieldValue(const RegisterFacts& bitfield, unsigned long registerValue);
    // The register value with the field replaced; the field value is cut to the field's bits.
    static unsigned long mergedValue(const RegisterFacts& bitfield, unsigned long registerValue, unsigned long fieldValue);
    // The register that holds the field ("Register" reference).
    static RegisterFacts holder(const RegisterFacts& bitfield);
};

} // namespace CKavrel
