// Calls through the chip database's object interface: a failure raises _com_error with the
// object's error information, a null object raises E_POINTER.
#pragma once

#include <CKavrel7Pointers.h>

#include <comdef.h>

#include <string>
#include <vector>

namespace RegisterHint {

bool hasProperty(const IKV_DatabaseObjectPtr& object, const wchar_t* name);
// The property's text in the ANSI code page.
std::string property(const IKV_DatabaseObjectPtr& object, const wchar_t* name);
// The property's text, or the empty text when the object has no such property.
std::string propertyOrEmpty(const IKV_DatabaseObjectPtr& object, const wchar_t* name);

// The referenced object, or null when the object has no such reference.
IKV_DatabaseObjectPtr referencedOrNull(const IKV_DatabaseObjectPtr& object, const wchar_t* name);

bool hasCollection(const IKV_DatabaseObjectPtr& object, const wchar_t* name);
// The members of the collection in index order; a member without the interface gives null.
std::vector<IKV_DatabaseObjectPtr> collectionObjects(const IKV_DatabaseObjectPtr& object, const wchar_t* name);

} // namespace RegisterHint
