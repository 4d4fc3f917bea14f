// Completion of the first command word typed in the console's input against the completion
// words; letter case is ignored, the completed characters come from the word as listed.
#pragma once

#include <string>
#include <vector>

namespace Console {

enum class WordMatch {
    exact,    // a word equals the text
    unique,   // one word begins with the text: the output is that word
    extended, // several do: the output is the first of them cut one character past the text
    none      // none does
};

struct WordMatchResult {
    WordMatch answer = WordMatch::none;
    std::string output;
};

WordMatchResult matchCommandWord(const std::string& text, const std::vector<std::string>& words);

struct CompletedText {
    std::string text;
    // False when no word begins with the typed text (the text is then as typed).
    bool matched = false;
};

// Grows the text along the first candidate, step by step, until one candidate is left (then the
// whole word) or the text equals a word. Texts and words of any length.
CompletedText completeCommandText(const std::string& typed, const std::vector<std::string>& words);

} // namespace Console
