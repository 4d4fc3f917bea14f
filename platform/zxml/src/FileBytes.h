// Whole files as bytes, by ANSI path; failures throw Exception naming the file.
#pragma once

#include <string>

namespace ZXml {

std::string readFileBytes(const std::string& path);
// Replaces the file.
void writeFileBytes(const std::string& path, const std::string& bytes);

} // namespace ZXml
