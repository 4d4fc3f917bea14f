// Whole files in and out.
#pragma once

#include "kcl/Buffer.h"

#include <comdef.h>

#include <memory>

namespace kcl {

// Throws kcl::EKCL "Cannot read from file: <name>" when the name is no regular file of
// under 2 GiB or it cannot be read whole.
std::shared_ptr<buffer> readFile(const _bstr_t& fileName);

// Creates or truncates the file; throws kcl::EKCL "Cannot create a file." when it cannot be
// created or written whole.
void writeFile(const _bstr_t& fileName, const unsigned char* bytes, unsigned long length);

// Writes the bytes whole under a new name in the file's folder, then puts that file in the
// place of the old one, so a failure at any step leaves the old file as it was (and no file of
// the new name behind). Throws kcl::EKCL "Cannot create a file." on failure.
void replaceFile(const _bstr_t& fileName, const unsigned char* bytes, unsigned long length);

} // namespace kcl
