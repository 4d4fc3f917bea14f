// The chip database and object-model calls of the listing: a failure raises _com_error with the
// callee's error information, a null object raises E_POINTER.
#pragma once

#include <CKavrel7Pointers.h>

#include <comdef.h>

#include <string>
#include <vector>

namespace RegisterTable {

using DatabaseObjects = std::vector<IKV_DatabaseObjectPtr>;

bool hasCollection(const IKV_DatabaseObjectPtr& object, const wchar_t* name);
DatabaseObjects collectionObjects(const IKV_DatabaseObjectPtr& object, const wchar_t* name);
// The property's text; empty when the object has no such property.
std::string databaseProperty(const IKV_DatabaseObjectPtr& object, const wchar_t* name, bool& present);

// The database objects that match the (name, value) filter, in the database's order.
DatabaseObjects findObjects(const IKV_DatabasePtr& database, const std::vector<_bstr_t>& filter);
// The chip database object of the electronic component ("DBObjectUID"), checked first.
IKV_DatabaseObjectPtr chipObjectOf(const IKV_DatabasePtr& database, const IKV_ElectronicComponentPtr& component);

// The component's register accessor feature, or null when it has none.
IKV_RegisterAccessorPtr registerAccessorOf(const IKV_ElectronicComponentPtr& component);

// "CKavrelHelper7.Settings", or null when it cannot be made.
IKV_SettingsPtr createSettings();

} // namespace RegisterTable
