/*
 * Sends one command line and blocks until a whole reply line has come.
 */
#include "boardsim/ControlLine.h"

#include <stdexcept>

namespace boardsim {

std::string exchangeControlLine(const Socket& control, LineBuffer& replies, const std::string& line)
{
    const std::string request = line + "\n";
    if (send(control.get(), request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size()))
        throw std::runtime_error("control channel closed");
    for (;;) {
        // The buffer is searched before receiving: a reply may already be there, and a partial
        // line stays for the next pass.
        if (auto reply = replies.nextLine())
            return *reply;
        char buffer[4096];
        const int count = recv(control.get(), buffer, sizeof buffer, 0);
        if (count <= 0)
            throw std::runtime_error("control channel closed");
        replies.append(buffer, static_cast<size_t>(count));
    }
}

} // namespace boardsim
