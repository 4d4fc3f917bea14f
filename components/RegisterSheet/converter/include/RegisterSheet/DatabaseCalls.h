// The converter's calls into the chip database: a failed call raises _com_error with the
// callee's error information, a null object E_POINTER. Texts cross in the ANSI code page.
#pragma once

#include <CKavrel7Pointers.h>

#include <string>
#include <vector>

namespace RegisterSheet::db {

std::string ansi(const _bstr_t& text);

bool hasProperty(const IKV_DatabaseObjectPtr& object, const _bstr_t& name);
// GetProperty: an empty text for a property the object lacks.
_bstr_t property(const IKV_DatabaseObjectPtr& object, const _bstr_t& name);
bool hasCollection(const IKV_DatabaseObjectPtr& object, const _bstr_t& name);
// In collection order; an element that is no database object raises E_POINTER.
std::vector<IKV_DatabaseObjectPtr> collectionObjects(const IKV_DatabaseObjectPtr& object, const _bstr_t& name);
IKV_DatabaseObjectPtr referencedObject(const IKV_DatabaseObjectPtr& object, const _bstr_t& name);
_bstr_t uidOf(const IKV_DatabaseObjectPtr& object);

// The process's chip database; none raises E_POINTER.
IKV_DatabasePtr database();
IKV_DatabaseObjectPtr objectOf(const IKV_DatabasePtr& database, const _bstr_t& uid);

} // namespace RegisterSheet::db
