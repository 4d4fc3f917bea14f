// Texts between BSTRs and the ANSI code page.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace Kavrel {

// Null gives the empty text; what the code page lacks becomes '?' (no best-fit look-alike).
std::string ansiText(BSTR text);
BSTR bstrFromAnsi(const std::string& text);

} // namespace Kavrel
