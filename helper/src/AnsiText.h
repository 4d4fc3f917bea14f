// Wide text in the system's ANSI code page (characters outside it become its replacement).
#pragma once

#include <string>

namespace CKavrel {

std::string ansiText(const std::wstring& text);

} // namespace CKavrel
