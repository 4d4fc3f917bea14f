/*
 * Brings document bytes to 8-bit ANSI text, with UTF-16 wide text as the step between. toAnsi
 * settles the encoding in a fixed order: byte-order mark, the byte pattern of '<' in UTF-16, the
 * declaration, and last a trial as UTF-8. Text that fits none of these is returned byte for byte.
 */
#include "Encoding.h"

#include "ZXml/Exception.h"
#include "Syntax.h"

#include <CodePageText.h>

#include <windows.h>

#include <cctype>
#include <string_view>

namespace ZXml {

namespace {

// The shared last step of the conversions, so one rule covers characters the code page lacks.
std::string wideToAnsi(std::wstring_view wide)
{
    return comsupp::toAnsi(wide, comsupp::BestFit::refused);
}

// The first call measures and validates, the second fills. Empty input is handled apart because
// MultiByteToWideChar fails on a length of 0, which would look like invalid text.
bool utf8ToWide(std::string_view bytes, std::wstring& wide)
{
    if (bytes.empty())
        return true;
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(size));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), size);
    return true;
}

std::string utf16ToAnsi(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        throw Exception("the UTF-16 text has an odd number of bytes");
    std::wstring wide(bytes.size() / 2, L'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const unsigned char first = static_cast<unsigned char>(bytes[2 * i]);
        const unsigned char second = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The bytes 3C 00 give 0x003C, '<', in little-endian order; big-endian text holds the same
        // character as 00 3C.
        wide[i] = static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return wideToAnsi(wide);
}

std::string utf8ToAnsi(std::string_view bytes)
{
    std::wstring wide;
    if (!utf8ToWide(bytes, wide))
        throw Exception("the text is not valid UTF-8");
    return wideToAnsi(wide);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The encoding pseudo-attribute of a leading declaration; empty when there is none.
std::string declaredEncoding(std::string_view text)
{
    // The size test guards text[5]. The space after "<?xml" tells a declaration from another
    // instruction such as "<?xml-stylesheet".
    if (!startsWith(text, "<?xml") || text.size() < 6 || !isXmlSpace(text[5]))
        return std::string();
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return std::string();
    // Steps over the 8 letters of "encoding", then over spaces and '=' to the opening quote. From
    // encoding='utf-8' the result is UTF-8, in upper case so that callers can compare it directly.
    std::size_t pos = key + 8;
    while (pos < declaration.size() && (isXmlSpace(declaration[pos]) || declaration[pos] == '='))
        ++pos;
    if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\''))
        return std::string();
    const std::size_t end = declaration.find(declaration[pos], pos + 1);
    if (end == std::string_view::npos)
        return std::string();
    return upper(declaration.substr(pos + 1, end - pos - 1));
}

} // namespace

std::string toAnsi(const char* bytes, std::size_t count)
{
    const std::string_view text(bytes, count);
    if (startsWith(text, "\xFF\xFE"))
        return utf16ToAnsi(text.substr(2), false);
    if (startsWith(text, "\xFE\xFF"))
        return utf16ToAnsi(text.substr(2), true);
    // The explicit length keeps the NUL in the prefix; as a plain literal it would be "<" and
    // match 8-bit documents too.
    if (startsWith(text, std::string_view("<\0", 2)))
        return utf16ToAnsi(text, false);
    if (startsWith(text, std::string_view("\0<", 2)))
        return utf16ToAnsi(text, true);
    if (startsWith(text, "\xEF\xBB\xBF"))
        return utf8ToAnsi(text.substr(3));

    const std::string encoding = declaredEncoding(text);
    if (encoding == "UTF-8")
        return utf8ToAnsi(text);
    // Real UTF-16 starting with a mark or '<' has been converted above, so this declaration
    // contradicts the bytes.
    if (startsWith(encoding, "UTF-16") || startsWith(encoding, "UTF-32") || encoding == "UCS-2")
        throw Exception("the text is declared as " + encoding + " but is 8-bit");
    std::wstring wide;
    // The trial is made only when no encoding was found; a declared 8-bit encoding is kept even if
    // its bytes happen to be valid UTF-8.
    if (encoding.empty() && utf8ToWide(text, wide))
        return wideToAnsi(wide);
    return std::string(text);
}

std::string ansiEncodingName()
{
    const UINT codePage = GetACP();
    return codePage == CP_UTF8 ? "UTF-8" : "windows-" + std::to_string(codePage);
}

std::string codePointToAnsi(unsigned long codePoint)
{
    if (codePoint < 0x80)
        return std::string(1, static_cast<char>(codePoint));
    wchar_t units[2];
    int length = 1;
    if (codePoint >= 0x10000) {
        // Characters beyond 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
        codePoint -= 0x10000;
        units[0] = static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
        length = 2;
    } else {
        units[0] = static_cast<wchar_t>(codePoint);
    }
    return wideToAnsi(std::wstring_view(units, static_cast<std::size_t>(length)));
}

} // namespace ZXml
