/*
 * Builds the library's exceptions, pairing message texts with HRESULTs. Most come from static
 * functions that return the exception by value for the caller to throw. Logger and project
 * refusals join a fixed head to a reason in headAndReason, while EParameterConvertor formats
 * printf arguments through convertorMessage; both limit the detail but not the head. Some failures
 * share a code, so the HRESULT alone cannot always tell them apart.
 */
#include "HelperExceptions.h"

#include <kcl/FormatText.h>

#include <cstdarg>
#include <string>

namespace CKavrel {
namespace {

// Counts the terminating null, which leaves at most 2047 characters of detail.
constexpr std::size_t kDetailBufferChars = 2048;

const wchar_t* convertorHead(HRESULT code)
{
    switch (code) {
    case EParameterConvertor::conversionNotSupported:
        return L"Conversion not suppoprted.";
    case EParameterConvertor::invalidDescriptor:
        return L"Invalid parameter descriptor.";
    case EParameterConvertor::invalidValue:
        return L"Invalid parameter value.";
    case EParameterConvertor::invalidNumber:
        return L"Invalid parameter number.";
    case EParameterConvertor::invalidRange:
        return L"Invalid parameter range.";
    case EParameterConvertor::emptyParameter:
        return L"Parameter is empty.";
    default:
        // An unlisted code gets no head, and the message is then the detail alone.
        return L"";
    }
}

// Consumes args when a format is given; the caller starts and ends the list. A null format yields
// just the head.
_bstr_t convertorMessage(HRESULT code, const wchar_t* format, va_list args)
{
    std::wstring message = convertorHead(code);
    if (format)
        message += kcl::detail::formatCutV(kDetailBufferChars, format, args);
    return _bstr_t(message.c_str());
}

} // namespace

EBuffer EBuffer::cannotOpen()
{
    return EBuffer(L"Specified file cannot be opened.", static_cast<HRESULT>(0x80045800));
}

EBuffer EBuffer::writeFailed()
{
    return EBuffer(L"Failed to write to file. Possibly out of disk space.", static_cast<HRESULT>(0x80045801));
}

EBuffer EBuffer::invalidFormat()
{
    return EBuffer(L"Invalid file format. Currently only .BIN and .HEX files are supported.",
                   static_cast<HRESULT>(0x80045802));
}

EBuffer EBuffer::fileNotFound()
{
    return EBuffer(L"File not found.", static_cast<HRESULT>(0x80045803));
}

EBuffer EBuffer::readFailed()
{
    return EBuffer(L"Failed to read to file.", static_cast<HRESULT>(0x80045804));
}

EBuffer EBuffer::notAByte()
{
    return EBuffer(L"Failed to convert data to byte.", static_cast<HRESULT>(0x80045805));
}

EBuffer EBuffer::invalidEncoding(const wchar_t* text)
{
    // The text is joined whole, without the length cut that headAndReason applies.
    return EBuffer(_bstr_t(L"Invalid encoding type.") + _bstr_t(text), E_FAIL);
}

namespace {

_bstr_t headAndReason(const wchar_t* head, const wchar_t* reason)
{
    std::wstring message = head;
    // The cut applies before joining: a 3000-character reason gives the head plus its first 2047
    // characters. A null reason leaves the head alone.
    if (reason)
        message += std::wstring(reason).substr(0, kDetailBufferChars - 1);
    return _bstr_t(message.c_str());
}

} // namespace

ECKavrelHelper ECKavrelHelper::canceled(const wchar_t* reason)
{
    return ECKavrelHelper(headAndReason(L"Operation canceled. ", reason), static_cast<HRESULT>(0x8004120A));
}

ECKavrelHelper ECKavrelHelper::invalidObject(const wchar_t* reason)
{
    return ECKavrelHelper(headAndReason(L"Invalid Object. ", reason), static_cast<HRESULT>(0x80041202));
}

ELogger ELogger::invalidState(const wchar_t* reason)
{
    return ELogger(headAndReason(L"Invalid State. ", reason), static_cast<HRESULT>(0x80041208));
}

ELogger ELogger::unknownComponent(const std::wstring& name)
{
    // The name sits inside the reason, so the cut can reach the closing words: the fixed parts
    // take 28 characters, and a name over 2019 loses the end of the sentence.
    const std::wstring reason = L"Component '" + name + L"' does not exist.";
    return ELogger(headAndReason(L"Invalid component name. ", reason.c_str()), static_cast<HRESULT>(0x80041204));
}

ELogger ELogger::internalError(const wchar_t* reason)
{
    return ELogger(headAndReason(L"Internal Error in Logger. Please report this problem to your tools support.\n", reason),
                   static_cast<HRESULT>(0x80041200));
}

// Handlers for EBuffer catch this type too, so a more specific handler must come first.
EHEXFileParser EHEXFileParser::unexpectedCharacter()
{
    return EHEXFileParser(L"Unexpected character found in .hex file.", static_cast<HRESULT>(0x80045A00));
}

EHEXFileParser EHEXFileParser::unexpectedEnd()
{
    return EHEXFileParser(L"Unexpected end of file in .hex file.", static_cast<HRESULT>(0x80045A01));
}

EHEXFileParser EHEXFileParser::unknownRecordType()
{
    return EHEXFileParser(L"Unrecognized record type in .hex file.", static_cast<HRESULT>(0x80045A02));
}

EHEXFileParser EHEXFileParser::badChecksum()
{
    return EHEXFileParser(L"Record checksum mismatch in .hex file.", static_cast<HRESULT>(0x80045A03));
}

EExpandFilename::EExpandFilename()
    : kcl::Exception(L"Expansion token can either not be found or is not specified properly.",
                     static_cast<HRESULT>(0x80045900))
{
}

ESettings ESettings::invalidName()
{
    return ESettings(L"Invalid Name. Property does not exist.", static_cast<HRESULT>(0x80041204));
}

ESettings ESettings::nameNotKept(const std::wstring& name)
{
    // Same code as invalidName, so only the text tells the two apart.
    const std::wstring text = L"Invalid Name. The name '" + name + L"' has characters outside the code page.";
    return ESettings(text.c_str(), static_cast<HRESULT>(0x80041204));
}

ESettings ESettings::invalidVersion()
{
    return ESettings(L"Invalid Version. Settings cannot recognize format version.", static_cast<HRESULT>(0x80041205));
}

EParameterConvertor::EParameterConvertor(HRESULT code, const wchar_t* detailFormat, ...)
    : kcl::Exception(L"", code)
{
    va_list args;
    va_start(args, detailFormat);
    // The base must be constructed before va_start can run, so it begins with an empty text and is
    // replaced here once the message is formatted.
    static_cast<kcl::Exception&>(*this) = kcl::Exception(convertorMessage(code, detailFormat, args), code);
    va_end(args);
}

} // namespace CKavrel
