// What the register commands read of the chip database objects they are given: the object an
// argument holds, its property texts and references, and the masks of a bit field.
#pragma once

#include "ServerPointers.h"

#include <comdef.h>

#include <cstdint>
#include <string>

namespace CKavrel::registers {

// The database object of an argument (an object, or a value that converts to one); null when
// it holds none.
IKV_DatabaseObjectPtr databaseObjectOf(const VARIANT& argument);

bool hasProperty(IKV_DatabaseObject* object, const wchar_t* name);
// The property's text; empty when the object does not have it.
std::wstring propertyText(IKV_DatabaseObject* object, const wchar_t* name);
// The object the reference points to; the database's failure raised.
IKV_DatabaseObjectPtr referencedObject(IKV_DatabaseObject* object, const wchar_t* name);

// The object's "access" is exactly "indexed".
bool isIndexed(IKV_DatabaseObject* object);

// Bits `startBit` .. `endBit` (inclusive; both taken modulo 32) of a register value.
std::uint32_t fieldMask(long startBit, long endBit);
// The field cut out of the register value, shifted down to bit 0.
std::uint32_t fieldValue(std::uint32_t registerValue, long startBit, long endBit);
// The value's low bits shifted up into the field; bits beyond the field's width are dropped.
std::uint32_t fieldBits(std::uint32_t value, long startBit, long endBit);
// The bits of a register of `bitSize` bits (sizes 0 and 32 keep all 32).
std::uint32_t registerMask(long bitSize);

// The argument as a 32-bit unsigned value: a VT_UI4 as it is, anything else changed to one
// (a failed change raised).
std::uint32_t unsignedValueOf(const VARIANT& argument);

// Progress 0 and the operation's name on the caller's transaction; progress 1.
void startTransaction(IKV_Transaction* transaction, const wchar_t* name);
void finishTransaction(IKV_Transaction* transaction);

// A new results array of one VT_UI4 value, and one of no elements.
SAFEARRAY* valueResult(std::uint32_t value);
SAFEARRAY* noResults();

} // namespace CKavrel::registers
