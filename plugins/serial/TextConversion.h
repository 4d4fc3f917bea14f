// UTF-16 texts of the interface to the UTF-8 of logs and of the D2XX library.
#pragma once

#include <string>

namespace CKavrel {

// Throws SerialError "A call to StringCchLengthW has failed." or "A call to WideCharToMultiByte
// has failed.".
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

} // namespace CKavrel
