// The calls of IKV_Properties that the project files make, each failure raised as the object's
// own COM error.
#pragma once

#include "ServerPointers.h"

#include <string>
#include <vector>

namespace CKavrel::projectfile {

// A failed call of another object ends the operation with that object's own error.
void check(HRESULT hr, IUnknown* object, const IID& iid);

// The object's IKV_Properties; E_NOINTERFACE when it has none.
IKV_PropertiesPtr propertiesOf(IUnknown* object);

std::vector<std::wstring> propertyNames(IKV_Properties* properties);
bool hasProperty(IKV_Properties* properties, const std::wstring& name);
bool hasPropertyFlag(IKV_Properties* properties, const std::wstring& name, const wchar_t* flag);
std::vector<std::wstring> propertyFlags(IKV_Properties* properties, const std::wstring& name);
std::wstring property(IKV_Properties* properties, const std::wstring& name);
void setProperty(IKV_Properties* properties, const std::wstring& name, const std::wstring& value);

} // namespace CKavrel::projectfile
