/*
 * Runs command lines by looking up the first word in a handler table and passing on the rest. The
 * reply starts with "ok" or "error".
 */
#include "boardsim/ControlInterpreter.h"

#include "boardsim/BoardCommands.h"

namespace boardsim {

ControlInterpreter::ControlInterpreter(Board& board) : m_board(board)
{
    addBoardCommands(*this, board);
}

void ControlInterpreter::add(const std::string& command, Handler handler)
{
    m_handlers[command] = std::move(handler);
}

std::string ControlInterpreter::execute(const std::string& line)
{
    const Words words = splitWords(line);
    if (words.empty())
        return "error empty command";
    const auto found = m_handlers.find(words[0]);
    if (found == m_handlers.end())
        return "error unknown command: " + words[0];
    try {
        // Held until the handler returns or throws. CommandError is the only exception turned into
        // a reply; others reach the caller.
        std::lock_guard<std::mutex> hold(m_board.lock());
        const std::string data = found->second(Words(words.begin() + 1, words.end()));
        return data.empty() ? "ok" : "ok " + data;
    } catch (const CommandError& e) {
        return std::string("error ") + e.what();
    }
}

void ControlInterpreter::executeAll(const std::string& commands)
{
    size_t start = 0;
    while (start <= commands.size()) {
        size_t end = commands.find(';', start);
        if (end == std::string::npos)
            end = commands.size();
        // Empty pieces, as in "a;;b", are skipped. Replies are discarded, so a failed command does
        // not stop those after it.
        if (end > start)
            execute(commands.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace boardsim
