/*
 * Splits script text into leading directives and the code behind them, and reads script files into
 * wide text. One cursor walks the header, passing over whitespace and comment lines and collecting
 * "#" lines, until the first other character starts the body. From there on nothing is
 * interpreted, so a "#" line further down stays part of the code.
 */
#include "Preprocessor.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ScriptCore {
namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool isLineEnd(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}

bool isWhitespace(wchar_t c)
{
    return isBlank(c) || isLineEnd(c);
}

// A read position over text it does not own: the text must outlive the cursor. Reading the current
// character is valid only while atEnd() is false.
class Cursor {
public:
    Cursor(const wchar_t* text, std::size_t length) : m_text(text), m_length(length) {}

    bool atEnd() const { return m_position >= m_length; }
    wchar_t current() const { return m_text[m_position]; }
    std::size_t position() const { return m_position; }
    void moveTo(std::size_t position) { m_position = position; }

    void skipWhitespace()
    {
        while (!atEnd() && isWhitespace(current()))
            ++m_position;
    }
    // The first position at or after from that satisfies test; the text's length when none does.
    template <class Test>
    std::size_t find(std::size_t from, Test test) const
    {
        while (from < m_length && !test(m_text[from]))
            ++from;
        return from;
    }
    std::wstring text(std::size_t from, std::size_t to) const { return std::wstring(m_text + from, to - from); }

private:
    const wchar_t* m_text;
    std::size_t m_length;
    std::size_t m_position = 0;
};

// The directive line at the cursor: its pair, if it has a blank before its end.
void readDirective(Cursor& cursor, ScriptHeader& header)
{
    // For "#include x" the start is 0, the blank 8, the argument 9 and the line end 10, giving the
    // pair "#include" and "x".
    const std::size_t start = cursor.position();
    const std::size_t lineEnd = cursor.find(start, isLineEnd);
    const std::size_t blank = cursor.find(start, isBlank);
    // The blank is searched in the whole text, so one found beyond the line end belongs to a later
    // line and does not count.
    if (blank < lineEnd) {
        const std::size_t argument = cursor.find(blank, [](wchar_t c) { return !isBlank(c); });
        header.directives.push_back({cursor.text(start, blank), cursor.text(std::min(argument, lineEnd), lineEnd)});
    }
    // The cursor stops on the line end itself; the caller's next skipWhitespace passes over it.
    cursor.moveTo(lineEnd);
}

} // namespace

ScriptHeader parseDirectives(const wchar_t* text, std::size_t length)
{
    ScriptHeader header;
    if (!text)
        return header;
    Cursor cursor(text, length);
    for (;;) {
        cursor.skipWhitespace();
        if (cursor.atEnd())
            return header;
        if (cursor.current() == L'\'') {
            const std::size_t lineEnd = cursor.find(cursor.position(), isLineEnd);
            // A comment that runs to the end of the text leaves no code, so the body stays empty.
            if (lineEnd >= length)
                return header;
            cursor.moveTo(lineEnd);
        } else if (cursor.current() == L'#') {
            readDirective(cursor, header);
        } else {
            header.body = cursor.text(cursor.position(), length);
            return header;
        }
    }
}

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

std::optional<std::string> readWholeFile(const std::wstring& fileName)
{
    const std::unique_ptr<FILE, FileCloser> file(_wfopen(fileName.c_str(), L"rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    const long size = std::ftell(file.get());
    // Covers both a failed ftell, which gives -1, and an empty file.
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::wstring> loadScriptFile(const std::wstring& fileName)
{
    std::optional<std::string> bytes = readWholeFile(fileName);
    if (!bytes)
        return std::nullopt;
    // Cuts the text at the first zero byte. A file that starts with one gives empty text, not
    // nullopt.
    bytes->resize(std::strlen(bytes->c_str()));
    if (bytes->empty())
        return std::wstring();
    // The first call only measures. As the byte count is passed explicitly, no terminator is
    // counted or written, and the string has exactly the converted length.
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes->data(), static_cast<int>(bytes->size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes->data(), static_cast<int>(bytes->size()), text.data(), length);
    return text;
}

} // namespace ScriptCore
