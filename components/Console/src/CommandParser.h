// A console command line cut into tokens: the command name, its parameters and, after a ">"
// marker, the names of files that take its results. Blanks (space, tab, CR, LF) separate
// tokens; double quotes enclose a token that holds blanks, ">" or "//"; "//" where a token
// would start, or inside an unquoted word, begins a comment.
#pragma once

#include <string>
#include <vector>

namespace Console {

class CommandParser {
public:
    enum Kind { CommandName = 0, Parameter = 1, OutputFile = 2 };

    struct Token {
        std::string text;
        int kind;
    };

    // A longer token, or a quote that is never closed, ends the tokens there: that token and the
    // rest of the line are dropped, the tokens before it stay.
    static constexpr size_t kMaxTokenLength = 1023;

    explicit CommandParser(const std::string& line);
    virtual ~CommandParser();

    const std::string& line() const { return m_line; }
    std::vector<Token>& tokens() { return m_tokens; }
    const std::vector<Token>& tokens() const { return m_tokens; }
    bool empty() const { return m_tokens.empty(); }

private:
    void tokenize();

    std::string m_line;
    std::vector<Token> m_tokens;
};

} // namespace Console
