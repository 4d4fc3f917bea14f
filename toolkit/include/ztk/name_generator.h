#pragma once

#include <vector>

#include "ztk/string.h"
#include "ztk/ztk_export.h"

namespace ztk {

// Turns a descriptive text into a short upper-camel identifier within a length budget: splits it
// into words, abbreviates well-known technical words, cuts common suffixes and letter
// combinations, drops vowels and truncates.
class ZTK_API name_generator {
public:
    typedef std::vector<string> word_list;

    name_generator();
    // The three numbers are kept with the generator; no step reads them.
    name_generator(const string& separators, unsigned int first, unsigned int second, unsigned int third);
    name_generator(const name_generator& other);
    name_generator& operator=(const name_generator& other);
    virtual ~name_generator();

    string abbreviate(const string& text, unsigned int max) const;
    string abbreviateWord(const string& word, unsigned int target) const;

protected:
    int findWords(const string& text, word_list& words) const;
    string constructExpression(const word_list& words) const;
    bool abbreviateCommonWords(string& word) const;
    int findWord(const string& text, bool prefix_mode) const;
    void optimizeCombinations(string& word) const;
    void truncateCommonSuffix(string& word) const;
    void removeVowels(string& word, unsigned int target) const;
    void truncate(string& text, unsigned int length) const;

    static bool is_vowel(char ch);
    static bool is_consonant(char ch);
    static char toLower(char ch);
    static char toUpper(char ch);
    static string toLower(const string& text);
    static string toUpper(const string& text);

private:
    string m_separators;
    unsigned int m_first;
    unsigned int m_second;
    unsigned int m_third;
};

} // namespace ztk
