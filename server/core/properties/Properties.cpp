/*
 * Keeps a name/value map and converts it to and from text. Reading splits the text at white space
 * first, then each word at its first "=", and only then unescapes both halves, so escaped white
 * space cannot split an entry. toText escapes each half before it adds the separators.
 */
#include "Properties.h"

#include <kcl/Exception.h>

#include <sstream>

namespace CKavrel {
namespace {

struct Escape {
    wchar_t character;
    const wchar_t* sequence;
};

// "%" has to be in the table along with the white space: otherwise a value that really contains
// "%20" would read back as a space.
constexpr Escape kEscapes[] = {
    {L'%', L"%25"}, {L' ', L"%20"}, {L'\t', L"%09"}, {L'\n', L"%0A"},
    {L'\v', L"%0B"}, {L'\f', L"%0C"}, {L'\r', L"%0D"},
};

const Escape* escapeOf(wchar_t c)
{
    for (const Escape& escape : kEscapes)
        if (escape.character == c)
            return &escape;
    return nullptr;
}

std::wstring escaped(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (const Escape* escape = escapeOf(c))
            out += escape->sequence;
        else
            out += c;
    }
    return out;
}

std::wstring unescaped(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    // One pass, so a decoded character is never decoded again: "%2520" gives "%" from "%25", then
    // "20" as it stands, hence "%20".
    for (size_t i = 0; i < text.size(); ++i) {
        const Escape* escape = nullptr;
        if (text[i] == L'%')
            for (const Escape& candidate : kEscapes)
                if (text.compare(i, 3, candidate.sequence) == 0)
                    escape = &candidate;
        if (escape) {
            out += escape->character;
            // Skips two characters of the sequence; the loop's own increment skips the third.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

Properties::Properties(const std::wstring& text)
{
    std::wistringstream words(text);
    std::wstring word;
    while (words >> word) {
        // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c", and "a="
        // gives an empty value.
        const size_t equals = word.find(L'=');
        if (equals != std::wstring::npos)
            setValue(unescaped(word.substr(0, equals)), unescaped(word.substr(equals + 1)));
    }
}

Properties::~Properties() = default;

void Properties::setValue(const std::wstring& name, const std::wstring& value)
{
    m_values[name] = value;
}

const std::wstring& Properties::get(const std::wstring& name) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end())
        throw kcl::Exception::invalidParameter();
    // The reference points into the map, so a later setValue for the same name changes what the
    // caller sees.
    return found->second;
}

bool Properties::has(const std::wstring& name) const
{
    return m_values.count(name) != 0;
}

void Properties::names(std::vector<std::wstring>& out) const
{
    for (const auto& entry : m_values)
        out.push_back(entry.first);
}

std::wstring Properties::toText() const
{
    std::wstring text;
    for (const auto& [name, value] : m_values)
        text += escaped(name) + L"=" + escaped(value) + L"\n";
    return text;
}

} // namespace CKavrel
