// The texts the module shows for a failure: a COM error as its description, ", " and the
// system's message for its HRESULT (the message alone without a description); a toolkit
// exception by its message; a standard exception by what().
#pragma once

#include <comdef.h>

#include <string>

namespace RegisterDocument {

std::string comErrorText(const _com_error& error);

// Call inside a catch block: the text of the exception being handled; false (text empty) for
// one of no known kind.
bool currentExceptionText(std::string& text);

} // namespace RegisterDocument
