// Helpers of the project file tests: documents as the byte arrays of Save and LoadProject, and
// the chip database over fixture XML that database-made components come from.
#pragma once

#include "ServerPointers.h"

#include <string>

namespace projectfiletest {

// A new array of VT_UI1 elements, one per byte of the text.
SAFEARRAY* arrayOf(const std::string& text);
// The array's bytes as text; the array is destroyed.
std::string takeText(SAFEARRAY* array);
// The declaration that every saved document starts with, with its line end.
std::string declaration();

// A component made from the fixture database object "chipB".
IKV_ElectronicComponentPtr addChip(const IKV_ProjectPtr& project);

// The component's feature of that uid; null when it has none.
IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid);
std::vector<std::wstring> featureUids(const IKV_ElectronicComponentPtr& component);

void setProperty(IUnknown* object, const wchar_t* name, const wchar_t* value);

} // namespace projectfiletest
