/*
 * Splits a line of text into coloured spans according to a language description. Colourize walks
 * from left to right and tries a comment, a string, a word and finally a single character at each
 * position, jumping past whatever it recognised. The spans cover the line in order and without
 * gaps. Nothing is carried from one line to the next, so an unclosed string ends with its line.
 */
#include <secedit/Language.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool isWordChar(const SECEditLanguage& language, char c)
{
    return isalnum(static_cast<unsigned char>(c)) || (c != 0 && language.wordChars.find(c) != std::string::npos);
}

// Has to match the folding used when the keyword sets were loaded.
std::string folded(const SECEditLanguage& language, std::string word)
{
    if (!language.caseSensitive)
        for (char& c : word)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return word;
}

// A leading digit is enough, so "12ab" counts. "&HFF" counts in any language, while a bare "FACE"
// counts only with hexNumbers set.
bool isNumber(const SECEditLanguage& language, const std::string& word)
{
    if (word.empty())
        return false;
    if (isdigit(static_cast<unsigned char>(word[0])))
        return true;
    if (word.size() > 2 && word[0] == '&' && (word[1] == 'H' || word[1] == 'h'))
        return std::all_of(word.begin() + 2, word.end(), [](char c) { return isxdigit(static_cast<unsigned char>(c)); });
    return language.hexNumbers &&
           std::all_of(word.begin(), word.end(), [](char c) { return isxdigit(static_cast<unsigned char>(c)); });
}

// The comment start at text[pos], or 0; a start made of letters only counts as a whole word.
size_t commentAt(const SECEditLanguage& language, const char* text, int length, int pos)
{
    // The first matching start in list order wins. Case is ignored here even when the language is
    // case sensitive.
    for (const std::string& start : language.lineComments)
    {
        if (start.empty() || pos + static_cast<int>(start.size()) > length)
            continue;
        if (_strnicmp(text + pos, start.c_str(), start.size()) != 0)
            continue;
        // Only the first character decides whether the whole-word test applies: "REM" is refused
        // in "REMARK", while "//" may touch a word.
        if (isWordChar(language, start[0]))
        {
            int after = pos + static_cast<int>(start.size());
            if ((pos > 0 && isWordChar(language, text[pos - 1])) || (after < length && isWordChar(language, text[after])))
                continue;
        }
        return start.size();
    }
    return 0;
}

} // namespace

// These names are the keys in the ini file and the registry, so renaming one orphans saved
// colours. Their order must match the colours array, as both are read with one index.
const char* const SECEditLanguage::colourNames[ColourCount] = {"Text",    "Background", "Keyword",  "Keyword2", "Comment",
                                                               "String",  "Number",     "Operator", "Selection"};

SECEditLanguage::SECEditLanguage()
    : colours{RGB(0, 0, 0),     RGB(255, 255, 255), RGB(0, 0, 255), RGB(128, 0, 128), RGB(0, 128, 0),
              RGB(163, 21, 21), RGB(9, 134, 88),    RGB(0, 0, 0),   RGB(173, 214, 255)}
{
}

COLORREF SECEditLanguage::ColourOf(SECEditTokenKind kind) const
{
    switch (kind)
    {
    case SECEditTokenKind::Keyword: return colours[ColourKeyword];
    case SECEditTokenKind::Keyword2: return colours[ColourKeyword2];
    case SECEditTokenKind::Comment: return colours[ColourComment];
    case SECEditTokenKind::String: return colours[ColourString];
    case SECEditTokenKind::Number: return colours[ColourNumber];
    case SECEditTokenKind::Operator: return colours[ColourOperator];
    // Plain text, and any kind without its own case, uses the text colour.
    default: return colours[ColourText];
    }
}

std::vector<SECEditSpan> SECEditLanguage::Colourize(const char* text, int length) const
{
    std::vector<SECEditSpan> spans;
    // Touching spans of one kind are merged, so three blanks in a row become one Text span of
    // length 3. Empty ranges are ignored.
    auto add = [&spans](int start, int end, SECEditTokenKind kind) {
        if (end <= start)
            return;
        if (!spans.empty() && spans.back().kind == kind && spans.back().start + spans.back().length == start)
            spans.back().length += end - start;
        else
            spans.push_back({start, end - start, kind});
    };
    int pos = 0;
    while (pos < length)
    {
        char c = text[pos];
        if (commentAt(*this, text, length, pos))
        {
            add(pos, length, SECEditTokenKind::Comment);
            break;
        }
        if (c != 0 && stringDelimiters.find(c) != std::string::npos)
        {
            int end = pos + 1;
            // An escape takes the next character with it: in "a\"b" the scan goes from 1 to 2, 4
            // and 5, where it finds the closing quote. The bound keeps an escape at the end of the
            // line from stepping past it.
            while (end < length && text[end] != c)
                end += (escapeChar && text[end] == escapeChar && end + 1 < length) ? 2 : 1;
            // Takes in the closing delimiter; an unclosed string stops at the line's length.
            end = std::min(end + 1, length);
            add(pos, end, SECEditTokenKind::String);
            pos = end;
            continue;
        }
        if (isWordChar(*this, c) || (c == '&' && pos + 1 < length && (text[pos + 1] == 'H' || text[pos + 1] == 'h')))
        {
            // '&' need not be a word character, so the "&H" prefix is taken at once and the digits
            // follow in the loop.
            int end = pos + (c == '&' ? 2 : 1);
            while (end < length && isWordChar(*this, text[end]))
                ++end;
            std::string word(text + pos, end - pos);
            SECEditTokenKind kind = SECEditTokenKind::Text;
            std::string key = folded(*this, word);
            // Keywords come before numbers, so a keyword spelled with hex digits keeps its keyword
            // colour.
            if (keywords.count(key))
                kind = SECEditTokenKind::Keyword;
            else if (keywords2.count(key))
                kind = SECEditTokenKind::Keyword2;
            else if (isNumber(*this, word))
                kind = SECEditTokenKind::Number;
            add(pos, end, kind);
            pos = end;
            continue;
        }
        add(pos, pos + 1, c != 0 && operators.find(c) != std::string::npos ? SECEditTokenKind::Operator : SECEditTokenKind::Text);
        ++pos;
    }
    return spans;
}

SECEditLangConfigReader::~SECEditLangConfigReader() = default;
SECEditLangConfigWriter::~SECEditLangConfigWriter() = default;
