/*
 * Shortens an identifier to a given length while keeping it recognisable. The text is split at
 * capitals and separators into lower-case words, each word gets a target length based on its share
 * of the text, and the results are joined with leading capitals. A word is shortened by simpler
 * spelling, a dropped suffix and a table abbreviation or, if the table has none, by removing
 * vowels and cutting the end. If the sum is still too long, a second pass asks each word for the
 * same cut, and a final truncation enforces the limit.
 */
#include "ztk/name_generator.h"

#include <algorithm>
#include <cstring>

namespace ztk {

namespace {

// Some words are stems such as "compar", so that prefix mode matches "compare" as well as
// "comparison".
struct common_word {
    const char* word;
    const char* abbreviation;
};

// Searched as if sorted by word; see findWord for the entries out of order.
const common_word common_words[] = {
    {"acknowledge", "ACK"}, {"address", "Addr"},     {"adjust", "Adj"},        {"advanc", "Adv"},
    {"analog", "Anlg"},     {"anchor", "Anchr"},     {"assemble", "Asm"},      {"assign", "Asgn"},
    {"assume", "Assm"},     {"balance", "Bal"},      {"basic", "Bas"},         {"begin", "Beg"},
    {"binary", "Bin"},      {"break", "Brk"},        {"class", "Cls"},         {"clear", "Clr"},
    {"clock", "Clk"},       {"column", "Col"},       {"compar", "Cmp"},        {"compil", "Comp"},
    {"compress", "Cmprs"},  {"connect", "Cnct"},     {"constant", "Const"},    {"continue", "Contn"},
    {"contrast", "Cont"},   {"count", "Cnt"},        {"cross", "X"},           {"deca", "d"},
    {"deci", "d"},          {"decimal", "Dec"},      {"decrement", "Dec"},     {"delete", "Del"},
    {"dialog", "Dlg"},      {"digit", "Dgt"},        {"down", "Dn"},           {"dword", "DWord"},
    {"equal", "Eq"},        {"equate", "Eq"},        {"error", "Err"},         {"execut", "Exec"},
    {"field", "Fld"},       {"frequency", "Frq"},    {"function", "Func"},     {"generat", "Gen"},
    {"giga", "G"},          {"gramm", "g"},          {"group", "Grp"},         {"halt", "Hlt"},
    {"hertz", "Hz"},        {"hexadecimal", "Hex"},  {"increment", "Inc"},     {"index", "Idx"},
    {"indices", "Idx"},     {"input", "Inp"},        {"insert", "Ins"},        {"kilo", "k"},
    {"language", "Lang"},   {"left", "Lft"},         {"length", "Len"},        {"logic", "Log"},
    {"maximal", "Max"},     {"maximum", "Max"},      {"mega", "M"},            {"message", "Msg"},
    {"micro", "u"},         {"middle", "Mid"},       {"milli", "m"},           {"minimal", "Min"},
    {"minimum", "Min"},     {"move", "Mov"},         {"nano", "n"},            {"negate", "Neg"},
    {"negative", "Neg"},    {"network", "Net"},      {"number", "Num"},        {"offset", "Ofs"},
    {"output", "Out"},      {"period", "Prd"},       {"phase", "Phs"},         {"phaze", "Phs"},
    {"physic", "Phys"},     {"pico", "p"},           {"picture", "Pic"},       {"pixel", "Pxl"},
    {"point", "Pnt"},       {"pointer", "Ptr"},      {"position", "Pos"},      {"preferenc", "Pref"},
    {"prefix", "Prfx"},     {"prefices", "Prfx"},    {"rectangle", "Rect"},    {"reference", "Ref"},
    {"register", "Reg"},    {"repeat", "Rep"},       {"request", "Req"},       {"reset", "Rst"},
    {"respond", "Resp"},    {"response", "Resp"},    {"restore", "Rest"},      {"resume", "Resm"},
    {"return", "Ret"},      {"right", "Rght"},       {"second", "Sec"},        {"section", "Sect"},
    {"sector", "Sect"},     {"segment", "Seg"},      {"shift", "Shft"},        {"start", "Strt"},
    {"stop", "Stp"},        {"string", "Str"},       {"subroutine", "Sub"},    {"subtract", "Sub"},
    {"suffix", "Sfx"},      {"suffices", "Sfx"},     {"synthetic", "Synth"},   {"synthesize", "Synth"},
    {"system", "Sys"},      {"table", "Tbl"},        {"task", "Tsk"},          {"temperature", "Temp"},
    {"temporary", "Tmp"},   {"user", "Usr"},         {"value", "Val"},         {"variable", "Var"},
    {"volume", "Vol"},      {"width", "Wdth"},       {"window", "Wnd"},        {"word", "Wrd"},
};

const int common_word_count = static_cast<int>(sizeof(common_words) / sizeof(common_words[0]));
static_assert(sizeof(common_words) / sizeof(common_words[0]) == 128, "the search halves 128 entries");

struct replacement {
    const char* from;
    const char* to;
};

const replacement combinations[] = {
    {"ae", "a"}, {"bour", "bor"}, {"leur", "lor"}, {"lour", "lor"}, {"ise", "ize"},
};

// The first match wins, so an ending comes before a shorter one that it contains: "consumption"
// becomes "consume" through "mption", where "tion" would leave "consump".
const replacement suffixes[] = {
    {"mption", "me"}, {"hood", ""}, {"ment", ""}, {"tion", ""}, {"sion", ""}, {"ough", "o"}, {"ies", "y"},
    {"gue", "g"},     {"cal", "c"}, {"nal", "n"}, {"ed", ""},   {"es", ""},   {"er", ""},
};

const char default_separators[] = " _-.,:/\\+*=&?!@$#";

// Exact mode compares whole texts; prefix mode only as many characters as the shorter has.
int compare_word(const string& text, const char* word, bool prefix_mode)
{
    if (!prefix_mode)
        return text.compare(word);
    // Either side may be the shorter one: "counter" matches the entry "count", and "regist"
    // matches "register".
    const std::size_t length = std::min(text.size(), std::strlen(word));
    return text.compare(0, length, word, length);
}

const string& vowels()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static const string set("AEIOUYaeiouy");
    return set;
}

} // namespace

name_generator::name_generator() : name_generator(default_separators, 4, 50, 3) {}

name_generator::name_generator(const string& separators, unsigned int first, unsigned int second,
                               unsigned int third)
    : m_separators(separators), m_first(first), m_second(second), m_third(third)
{
}

name_generator::name_generator(const name_generator& other) = default;

name_generator& name_generator::operator=(const name_generator& other) = default;

name_generator::~name_generator() = default;

string name_generator::abbreviate(const string& text, unsigned int max) const
{
    // Text that already fits comes back untouched, separators included. Past this point the text
    // has at least one character, so the division by total is defined.
    if (max >= text.size())
        return text;
    word_list words;
    findWords(text, words);
    const unsigned int total = static_cast<unsigned int>(text.size());
    unsigned int sum = 0;
    for (string& word : words) {
        const unsigned int length = static_cast<unsigned int>(word.size());
        // Longer words give up a larger part. In a text of 15 characters, a word of 7 has share 46
        // and loses 3, while a word of 8 has share 53 and loses 4, so both aim for 4.
        const unsigned int share = length * 100 / total;
        word = abbreviateWord(word, length - (share * length) / 100);
        sum += static_cast<unsigned int>(word.size());
    }
    if (sum > max && !words.empty()) {
        // The excess is spread evenly: 4 characters over 3 words cut 1 from each. An excess of 2
        // would round down to 0, so it is raised to 1.
        unsigned int cut = (sum - max) / static_cast<unsigned int>(words.size());
        if (cut == 0)
            cut = 1;
        // Without sign: a word shorter than the cut gets a huge target and stays as it is.
        for (string& word : words)
            word = abbreviateWord(word, static_cast<unsigned int>(word.size()) - cut);
    }
    string result = constructExpression(words);
    // Needed because table abbreviations can still leave the sum above max.
    truncate(result, max);
    return result;
}

string name_generator::abbreviateWord(const string& word, unsigned int target) const
{
    string result(word);
    if (target < result.size())
        optimizeCombinations(result);
    if (target < result.size())
        truncateCommonSuffix(result);
    // A table hit ends the work here even when the result is longer than target, so callers cannot
    // rely on the target being met.
    if (abbreviateCommonWords(result))
        return result;
    const unsigned int length = static_cast<unsigned int>(result.size());
    // With exactly one character too many, the vowels stay and the last character is cut: "planet"
    // becomes "plane" for target 5 but "plnt" for target 4.
    if (target != length && length - target != 1)
        removeVowels(result, target);
    truncate(result, target);
    return result;
}

int name_generator::findWords(const string& text, word_list& words) const
{
    words.clear();
    std::size_t start = 0;
    // Starts at 1 because the first character cannot end a word before it, and the extra pass at
    // text.size() closes the last word. "IOPort" gives "i", "o" and "port".
    for (std::size_t position = 1; position <= text.size(); ++position) {
        const bool at_end = position == text.size();
        if (!at_end) {
            const char ch = text[position];
            if (!(ch >= 'A' && ch <= 'Z') && m_separators.find(ch) == string::npos)
                continue;
        }
        string found = toLower(text.substr(start, position - start));
        found.remove("_");
        // The word can be empty, as for the first of two leading underscores; constructExpression
        // skips it.
        words.push_back(found);
        start = position;
    }
    return static_cast<int>(words.size());
}

string name_generator::constructExpression(const word_list& words) const
{
    string result;
    for (const string& word : words) {
        if (word.empty())
            continue;
        // Only the first letter changes, so the abbreviation "u" appears as "U" and "DWord" keeps
        // its inner capital.
        result += toUpper(word[0]);
        result.append(word, 1, string::npos);
    }
    return result;
}

// The search halves the table as if it were sorted. It never looks at the first entry and can
// miss the entries that are out of byte order, so a miss falls back to a scan of the table.
int name_generator::findWord(const string& text, bool prefix_mode) const
{
    int low = 0;
    int high = common_word_count;
    int middle = common_word_count / 2;
    while (high - low > 1) {
        // A search for "value" probes entries 64, 96, 112, 120, 124 and 122, which are micro,
        // respond, suffix, temporary, volume and value. In prefix mode several entries can match,
        // and the one probed first is returned.
        const int order = compare_word(text, common_words[middle].word, prefix_mode);
        if (order == 0)
            return middle;
        if (order < 0)
            high = middle;
        else
            low = middle;
        middle = low + (high - low) / 2;
    }
    for (int index = 0; index < common_word_count; ++index) {
        if (compare_word(text, common_words[index].word, prefix_mode) == 0)
            return index;
    }
    return -1;
}

bool name_generator::abbreviateCommonWords(string& word) const
{
    // The exact match goes first so that "decimal" gets its own entry; as a prefix, "deci" would
    // match it too.
    int index = findWord(word, false);
    if (index >= 0) {
        word = common_words[index].abbreviation;
        return true;
    }
    index = findWord(word, true);
    if (index < 0)
        return false;
    const std::size_t table_length = std::strlen(common_words[index].word);
    if (table_length < word.size()) {
        string rest = word.substr(table_length);
        word = common_words[index].abbreviation;
        // The rest is abbreviated in turn and gets shorter with each call, which ends the
        // recursion. "errorcount" becomes "Err" plus "Cnt", while a rest without a match is
        // dropped: "errorflag" gives "Err".
        if (abbreviateCommonWords(rest))
            word += rest;
    }
    return true;
}

void name_generator::optimizeCombinations(string& word) const
{
    for (const replacement& combination : combinations) {
        const std::size_t length = std::strlen(combination.from);
        // The search resumes at the same position because a replacement can form the pattern
        // again: "aee" becomes "ae" and then "a". It ends because each replacement either shortens
        // the word or turns an s into a z.
        for (std::size_t position = word.find(combination.from); position != string::npos;
             position = word.find(combination.from, position))
            word.replace(position, length, combination.to);
    }
}

void name_generator::truncateCommonSuffix(string& word) const
{
    for (const replacement& suffix : suffixes) {
        const std::size_t length = std::strlen(suffix.from);
        // At least two characters must remain before the suffix, so "bed" stays whole while "used"
        // becomes "us".
        if (word.size() >= length + 2 && word.compare(word.size() - length, length, suffix.from) == 0) {
            word.replace(word.size() - length, length, suffix.to);
            return;
        }
    }
}

// Each pass runs from the end and stops once the target is reached. "balloon" with target 5 first
// loses one o of the pair, giving "ballon", then the other, giving "balln".
void name_generator::removeVowels(string& word, unsigned int target) const
{
    // Trailing vowels first, but never the second character.
    for (std::size_t position = word.size() - 1; word.size() > target && position >= 2 && is_vowel(word[position]);
         --position)
        word.erase(position, 1);
    // Then the second of two vowels in a row, then any vowel; the first two characters stay.
    for (std::size_t position = word.size() - 1; word.size() > target && position >= 2; --position) {
        if (is_vowel(word[position]) && is_vowel(word[position - 1]))
            word.erase(position, 1);
    }
    for (std::size_t position = word.size() - 1; word.size() > target && position >= 2; --position) {
        if (is_vowel(word[position]))
            word.erase(position, 1);
    }
}

void name_generator::truncate(string& text, unsigned int length) const
{
    // Guarded because resize would also lengthen a shorter text.
    if (text.size() > length)
        text.resize(length);
}

bool name_generator::is_vowel(char ch)
{
    return ch != '\0' && vowels().find(ch) != string::npos;
}

bool name_generator::is_consonant(char ch)
{
    // Digits, separators and the zero character count as consonants too.
    return !is_vowel(ch);
}

char name_generator::toLower(char ch)
{
    // Only ASCII letters change, whatever the locale; other bytes pass through.
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

char name_generator::toUpper(char ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

string name_generator::toLower(const string& text)
{
    string result(text);
    for (char& ch : result)
        ch = toLower(ch);
    return result;
}

string name_generator::toUpper(const string& text)
{
    string result(text);
    for (char& ch : result)
        ch = toUpper(ch);
    return result;
}

} // namespace ztk
