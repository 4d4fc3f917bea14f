// The helper library's failures: each a fixed text (or a fixed head followed directly by a
// detail) with a fixed HRESULT.
#pragma once

#include <kcl/Exception.h>

#include <string>

namespace CKavrel {

// Memory images and their files.
class EBuffer : public kcl::Exception {
public:
    using kcl::Exception::Exception;

    static EBuffer cannotOpen();         // 0x80045800 "Specified file cannot be opened."
    static EBuffer writeFailed();        // 0x80045801 "Failed to write to file. ..."
    static EBuffer invalidFormat();      // 0x80045802 "Invalid file format. ..."
    static EBuffer fileNotFound();       // 0x80045803 "File not found."
    static EBuffer readFailed();         // 0x80045804 "Failed to read to file."
    static EBuffer notAByte();           // 0x80045805 "Failed to convert data to byte."
    // E_FAIL "Invalid encoding type." directly followed by the caller's text.
    static EBuffer invalidEncoding(const wchar_t* text);
};

// Intel HEX syntax.
class EHEXFileParser : public EBuffer {
public:
    using EBuffer::EBuffer;

    static EHEXFileParser unexpectedCharacter(); // 0x80045A00
    static EHEXFileParser unexpectedEnd();       // 0x80045A01
    static EHEXFileParser unknownRecordType();   // 0x80045A02
    static EHEXFileParser badChecksum();         // 0x80045A03
};

// %NAME% expansion of a file name; 0x80045900.
class EExpandFilename : public kcl::Exception {
public:
    EExpandFilename();
};

// Settings.
class ESettings : public kcl::Exception {
public:
    using kcl::Exception::Exception;

    static ESettings invalidName();    // 0x80041204 "Invalid Name. Property does not exist."
    static ESettings invalidVersion(); // 0x80041205 "Invalid Version. Settings cannot recognize format version."
    // 0x80041204 "Invalid Name. " and why: a name the text form would change.
    static ESettings nameNotKept(const std::wstring& name);
};

// The project settings' refusals: a fixed head directly followed by the caller's reason (cut
// at 2047 characters).
class ECKavrelHelper : public kcl::Exception {
public:
    using kcl::Exception::Exception;

    static ECKavrelHelper canceled(const wchar_t* reason);      // 0x8004120A "Operation canceled. "
    static ECKavrelHelper invalidObject(const wchar_t* reason); // 0x80041202 "Invalid Object. "
};

// The print logger and its log file: a fixed head directly followed by the reason.
class ELogger : public kcl::Exception {
public:
    using kcl::Exception::Exception;

    static ELogger invalidState(const wchar_t* reason); // 0x80041208 "Invalid State. "
    // 0x80041204 "Invalid component name. Component '<name>' does not exist."
    static ELogger unknownComponent(const std::wstring& name);
    // 0x80041200 "Internal Error in Logger.", a request to report it, a line break, the reason.
    static ELogger internalError(const wchar_t* reason);
};

// Argument conversion: the head text of the code directly followed by a printf-style detail.
class EParameterConvertor : public kcl::Exception {
public:
    static constexpr HRESULT conversionNotSupported = static_cast<HRESULT>(0x8004562F);
    static constexpr HRESULT invalidDescriptor = static_cast<HRESULT>(0x80045630);
    static constexpr HRESULT invalidValue = static_cast<HRESULT>(0x80045631);
    static constexpr HRESULT invalidNumber = static_cast<HRESULT>(0x80045632);
    static constexpr HRESULT invalidRange = static_cast<HRESULT>(0x80045637);
    static constexpr HRESULT emptyParameter = static_cast<HRESULT>(0x80045639);

    // The detail is formatted into at most 2047 characters.
    EParameterConvertor(HRESULT code, const wchar_t* detailFormat, ...);
};

} // namespace CKavrel
