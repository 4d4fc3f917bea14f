// Memory images in files: name expansion, the choice of form and the binary and HEX forms.
#pragma once

#include "MemoryImage.h"

#include <string>
#include <vector>

namespace CKavrel {

enum class ImageFormat { byExtension = 0, binary = 1, hex = 2 };

// Replaces each %NAME% by the environment variable's value, searching again from the start so
// that tokens in a value expand too. A '%' without a closing one, or directly followed by
// another, stays as it is. Throws EExpandFilename for a variable that is unset, empty or of 4096
// characters or more, and for an expansion that does not end (a value leading back to its token).
std::wstring expandFilename(const std::wstring& name);

// The form of an expanded name by its extension, "hex" or "bin" in any case; throws
// EBuffer::invalidFormat otherwise.
ImageFormat formatOfName(const std::wstring& name);

// The whole file; EBuffer::fileNotFound when it cannot be opened, readFailed on a short read.
std::vector<std::uint8_t> readWholeFile(const std::wstring& path);

// Writes a temporary file beside the target and moves it over the target once complete, so a
// failed save leaves the old file as it was. EBuffer::cannotOpen when the temporary file cannot
// be made or cannot replace the target, writeFailed when writing fails.
void writeFileReplacing(const std::wstring& path, const void* bytes, std::size_t count);

// Load and save by format code (0, 1, 2); any other code fails with "Invalid encoding type."
// followed by "Couldn't load buffer." or "Couldn't save buffer.". A failed load leaves the
// image as it was.
void loadImage(MemoryImage& image, const std::wstring& name, long format);
void saveImage(const MemoryImage& image, const std::wstring& name, long format);

} // namespace CKavrel
