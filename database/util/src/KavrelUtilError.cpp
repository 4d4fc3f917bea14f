/*
 * Builds the library's own exception from a printf-style format. messageOf puts the fixed first
 * line before the formatted detail, and the two factory methods supply the fixed texts that
 * CreateProperties and DisconnectConnectors throw.
 */
#include "KavrelUtil/KavrelUtilError.h"

#include <kcl/FormatText.h>

#include <cstdarg>
#include <string>

namespace KavrelUtil {
namespace {

constexpr const wchar_t* kFirstLine =
    L"Internal Error in KavrelUtil component. Please report this error to your tools support.\n";
// The detail is formatted into a buffer of this many characters.
constexpr std::size_t kDetailBufferChars = 2048;

_bstr_t messageOf(const wchar_t* format, va_list args)
{
    // Only the detail is cut; the first line is added afterwards and stays whole.
    const std::wstring text = kFirstLine + kcl::detail::formatCutV(kDetailBufferChars, format, args);
    return _bstr_t(text.c_str());
}

} // namespace

KavrelUtilError::KavrelUtilError(const wchar_t* format, ...) : kcl::Exception(L"", kCode)
{
    va_list args;
    va_start(args, format);
    // The arguments can be read only in the body, after the base has been constructed, so the base
    // starts with an empty text and is assigned here.
    static_cast<kcl::Exception&>(*this) = kcl::Exception(messageOf(format, args), kCode);
    va_end(args);
}

KavrelUtilError::~KavrelUtilError() = default;

KavrelUtilError KavrelUtilError::invalidPropertiesSize()
{
    return KavrelUtilError(L"Invalid size of properties vector.");
}

KavrelUtilError KavrelUtilError::invalidParameter()
{
    return KavrelUtilError(L"Invalid parameter.");
}

} // namespace KavrelUtil
