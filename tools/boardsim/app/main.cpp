// boardsim.exe: the simulated board for tests, on 127.0.0.1 only.
//   boardsim.exe [--data-port N] [--control-port M]     (0 or absent: the system chooses)
// Prints "boardsim ready data=<port> control=<port>" once it listens.
#include "BoardServer.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

uint16_t portArgument(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return static_cast<uint16_t>(std::stoul(argv[i + 1]));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        boardsim::WinsockSession winsock;
        boardsim::BoardServer server(portArgument(argc, argv, "--data-port"),
                                     portArgument(argc, argv, "--control-port"));
        std::printf("boardsim ready data=%u control=%u\n", server.dataPort(), server.controlPort());
        std::fflush(stdout);
        server.run();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "boardsim: %s\n", e.what());
        return 1;
    }
}
