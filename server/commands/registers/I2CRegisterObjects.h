// The register descriptions the I2C register commands read from chip database objects: the
// database object an argument holds, property texts (a missing one reads as empty), the
// referenced register of a bit field and the mask of a field's bits.
#pragma once

#include "ServerPointers.h"

#include <comdef.h>

#include <cstdint>

namespace CKavrel::i2cregisters {

// The argument's IKV_DatabaseObject; null when it holds none.
IKV_DatabaseObjectPtr databaseObjectOf(const VARIANT& argument);

// The property's text, empty when the object lacks it; failures of the object are raised.
_bstr_t textOf(IKV_DatabaseObject* object, const wchar_t* name);
// Whether `name` is the text of the property (exactly).
bool textIs(IKV_DatabaseObject* object, const wchar_t* name, const wchar_t* value);

// The object the reference `name` points to; the database's failure raised.
IKV_DatabaseObjectPtr referencedObject(IKV_DatabaseObject* object, const wchar_t* name);

// Bits `first` .. `last` of 32 (positions above 31 hold nothing).
std::uint32_t fieldMask(std::uint32_t first, std::uint32_t last);

// A one-element result array holding the value as VT_UI4, and an empty one.
SAFEARRAY* valueResult(std::uint32_t value);
SAFEARRAY* noResults();

// The argument as unsigned 32-bit, as VariantChangeType converts it.
std::uint32_t unsignedOf(const VARIANT& argument);

} // namespace CKavrel::i2cregisters
