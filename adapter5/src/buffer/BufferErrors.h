// The memory image's failures, all E_FAIL.
#pragma once

#include "kcl/Exception.h"

namespace Kavrel {

// Not related to EHEXFileParser except through kcl::Exception, so a handler for one does not catch
// the other.
class EBuffer : public kcl::Exception {
public:
    explicit EBuffer(const wchar_t* message) : kcl::Exception(message, E_FAIL) {}
    // A file that could not be read; no message text.
    EBuffer() : kcl::Exception(_bstr_t(L""), E_FAIL) {}

    // Like the other factories here it returns the exception, and the caller has to throw it.
    // Saving uses it when the target cannot be opened.
    static EBuffer cannotOpen() { return EBuffer(L"Specified file cannot be opened.(Error Code:00030002)"); }
    static EBuffer cannotWrite()
    {
        return EBuffer(L"Failed to write to file. Possibly out of disk space.(Error Code:00030003)");
    }
    // Chosen from the file name's extension alone, before the file is opened.
    static EBuffer invalidFormat()
    {
        return EBuffer(L"Invalid file format. Currently only .BIN and .HEX files are supported.(Error Code:00030004)");
    }
};

class EHEXFileParser : public kcl::Exception {
public:
    explicit EHEXFileParser(const wchar_t* message) : kcl::Exception(message, E_FAIL) {}

    // Also covers a record that does not start with ':' and a line that does not end in a carriage
    // return.
    static EHEXFileParser unexpectedCharacter()
    {
        return EHEXFileParser(L"Unexpected character found in .hex file.(Error Code:00030005)");
    }
    static EHEXFileParser unexpectedEnd() { return EHEXFileParser(L"Unexpected end of file in .hex file.(Error Code:00030006)"); }
    static EHEXFileParser unknownRecordType()
    {
        return EHEXFileParser(L"Unrecognized record type in .hex file.(Error Code:00030007)");
    }
    static EHEXFileParser checksumMismatch()
    {
        return EHEXFileParser(L"Checksum error in .hex file.(Error Code:00030008)");
    }
    // Thrown by Buffer::load when a .hex file cannot be opened, whatever the reason.
    static EHEXFileParser notFound() { return EHEXFileParser(L"Hex file not found.(Error Code:0002000A)"); }
};

} // namespace Kavrel
