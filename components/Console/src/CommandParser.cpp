/*
 * Cuts a command line into tokens in a single pass, run by the constructor on its own copy of the
 * line. Each round skips blanks, then takes a marker, a quoted text or a bare word.
 */
#include "CommandParser.h"

namespace Console {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool commentAt(const std::string& line, size_t at)
{
    // compare clips at the end of the line, so a single last slash is no comment.
    return line.compare(at, 2, "//") == 0;
}

size_t skipBlanks(const std::string& line, size_t at)
{
    while (at < line.size() && isBlank(line[at]))
        ++at;
    return at;
}

} // namespace

CommandParser::CommandParser(const std::string& line) : m_line(line)
{
    tokenize();
}

CommandParser::~CommandParser() = default;

void CommandParser::tokenize()
{
    const std::string& line = m_line;
    bool marked = false;
    for (size_t at = skipBlanks(line, 0);; at = skipBlanks(line, at)) {
        if (at >= line.size() || commentAt(line, at))
            break;
        if (line[at] == '>') {
            // Stays set, so each token after the first marker is an output file; a>b has no marker
            // because the word starts with a.
            marked = true;
            ++at;
            continue;
        }
        std::string text;
        if (line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            if (close == std::string::npos)
                break;
            text = line.substr(at + 1, close - at - 1);
            at = close + 1;
        } else {
            size_t end = at;
            while (end < line.size() && !isBlank(line[end]) && !commentAt(line, end))
                ++end;
            text = line.substr(at, end - at);
            at = end;
        }
        if (text.size() > kMaxTokenLength)
            break;
        m_tokens.push_back({std::move(text), marked ? OutputFile : Parameter});
    }
    // The first token is the command name even if a marker preceded it.
    if (!m_tokens.empty())
        m_tokens.front().kind = CommandName;
}

} // namespace Console
