/*
 * Matches typed text against the word list and grows it one character at a time until the choice
 * is settled.
 */
#include "CommandCompletion.h"

#include <algorithm>
#include <cctype>

namespace Console {

namespace {

bool beginsWithIgnoringCase(const std::string& word, const std::string& text)
{
    if (word.size() < text.size())
        return false;
    return std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
        // toupper is undefined for negative values, which a plain char may hold.
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

} // namespace

WordMatchResult matchCommandWord(const std::string& text, const std::vector<std::string>& words)
{
    const std::string* first = nullptr;
    int candidates = 0;
    for (const std::string& word : words) {
        if (!beginsWithIgnoringCase(word, text))
            continue;
        // Equality wins over candidates already counted: "go" is exact even when "goto" is listed
        // first.
        if (word.size() == text.size())
            return {WordMatch::exact, {}};
        if (!first)
            first = &word;
        ++candidates;
    }
    if (candidates == 0)
        return {WordMatch::none, {}};
    if (candidates == 1)
        return {WordMatch::unique, *first};
    // Equal lengths returned above, so the first candidate has at least one more character.
    return {WordMatch::extended, first->substr(0, text.size() + 1)};
}

CompletedText completeCommandText(const std::string& typed, const std::vector<std::string>& words)
{
    std::string current = typed;
    WordMatchResult step = matchCommandWord(current, words);
    // With "reset" and "resume", "r" grows to "re", "res" and "rese", which only "reset" begins
    // with. Each step adds one character, so the loop ends at the first candidate's full length at
    // the latest.
    while (step.answer == WordMatch::extended) {
        current = step.output;
        step = matchCommandWord(current, words);
    }
    switch (step.answer) {
    case WordMatch::none:
        return {typed, false};
    case WordMatch::unique:
        return {step.output, true};
    default:
        return {current, true};
    }
}

} // namespace Console
