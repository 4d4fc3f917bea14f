// Every failure text of the converter; "%1%" is the path as the caller gave it.
#pragma once

#include "RegisterSheet/DocumentConverter.h"

#include <string>

namespace RegisterSheet::texts {

// Serves the table's target, both when it cannot be created and when it cannot be replaced, and
// also importText3 when its source does not open.
inline constexpr const char* kFailedToOpenFile = "Failed to open file";
inline constexpr const char* kFailedToWriteFile = "Failed to write to file";
inline constexpr const char* kCouldNotOpenFile = "Couldn't open the file";
inline constexpr const char* kFailedToWriteFileStop = "Failed to write to file.";
// A text with "%1%" belongs with the two-argument fail; the one-argument form throws it unfilled,
// placeholder included.
inline constexpr const char* kFileNotFound = "File '%1%' not found.";
inline constexpr const char* kFileIsEmpty = "File is empty.";
inline constexpr const char* kErrorReadingFile = "Error reading from file '%1%'.";
// importText3 picks this text when the first non-blank line does not parse, and the next one when
// at least one line did.
inline constexpr const char* kNotKavrel3File = "Not a Kavrel 3 file.";
inline constexpr const char* kUnrecognizedData = "Kavrel 3 file contains unrecognized data.";
inline constexpr const char* kCannotLoadXml = "Cannot load XML file: '%1%'.";
inline constexpr const char* kInvalidFileFormat = "Invalid file format. File '%1%'.";
inline constexpr const char* kXmlNotRecognized = "File '%1%' is in XML format, but the data is not recognized.";
inline constexpr const char* kRegisterDataMissing = "File '%1%'.\n\rRegister data is missing.";
inline constexpr const char* kMultipleChips = "Multiple chips found in the document. Conversion not supported.";
inline constexpr const char* kNoRegistersExtracted = "No registers extracted";

// The text as an Error, its "%1%" filled with the path.
[[noreturn]] void fail(const char* text);
// The text must contain "%1%": boost::format throws its own too_many_args exception when given an
// argument without a placeholder, and callers would not get an Error.
[[noreturn]] void fail(const char* text, const std::string& path);

} // namespace RegisterSheet::texts
