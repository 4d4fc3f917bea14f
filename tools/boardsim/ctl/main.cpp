// The simulator's control channel for scripts, which cannot open sockets:
//   boardsimctl.exe <control port> <command> [<command> ...]
// sends each command in turn and prints its reply line. Exit code 0 when every reply is "ok",
// 1 after the first "error" reply (later commands are not sent), 2 when the channel fails.
#include "boardsim/ControlLine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: boardsimctl <control port> <command> [<command> ...]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long port = std::strtoul(argv[1], &end, 10);
    if (*end != '\0' || port == 0 || port > 65535) {
        std::fprintf(stderr, "boardsimctl: not a port: %s\n", argv[1]);
        return 2;
    }
    try {
        boardsim::WinsockSession winsock;
        const boardsim::Socket control = boardsim::connectToLoopback(static_cast<uint16_t>(port));
        boardsim::LineBuffer replies;
        for (int i = 2; i < argc; ++i) {
            const std::string reply = boardsim::exchangeControlLine(control, replies, argv[i]);
            std::printf("%s\n", reply.c_str());
            std::fflush(stdout);
            if (reply != "ok" && reply.rfind("ok ", 0) != 0)
                return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "boardsimctl: %s\n", failure.what());
        return 2;
    }
    return 0;
}
