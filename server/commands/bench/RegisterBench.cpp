/*
 * Gives the register benchmarks their setup and their bare link. A generated XML repository goes
 * into a temporary folder, which becomes the application data folder through the environment.
 * Separately, payloads are framed with length and checksum, sent over a loopback socket, and the
 * replies unframed.
 */
#include "RegisterBench.h"

#include "ServerTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace registerbench {

namespace {

void writeChipDatabase(const std::string& repository, const Registers& registers)
{
    std::string body = std::string("<object uid=\"") + registers.chipUid +
                       "\"><property name=\"ObjectType\">ElectronicComponent</property>"
                       "<property name=\"Name\">BenchChip</property><collection name=\"Registers\">";
    // The chip only refers to its registers by uid; the loop below writes the objects under the
    // same uids. With a first address of 0x40, "r10" gets address 0x4A.
    for (int i = 0; i < registers.count; ++i)
        body += "<object_ref uid=\"r" + std::to_string(i) + "\"/>";
    body += "</collection></object>";
    for (int i = 0; i < registers.count; ++i) {
        char address[16];
        std::snprintf(address, sizeof address, "0x%X", registers.firstAddress + i);
        body += "<object uid=\"r" + std::to_string(i) + "\"><property name=\"ObjectType\">Register</property>"
                "<property name=\"Name\">" + registerName(i) + "</property><property name=\"Address\">" + address +
                "</property><property name=\"BitSize\">" + std::to_string(registers.bits) + "</property></object>";
    }
    // The stream creates no directories, so the folder must come first. The temporary stream
    // closes at the end of its statement, leaving the file complete on return.
    CreateDirectoryA(repository.c_str(), nullptr);
    std::ofstream(repository + "\\registers.xml", std::ios::binary)
        << "<database uid=\"DbRegisterBench\" version=\"1\" file_version=\"2\" ckavrel_version=\"7\">" << body
        << "</database>";
}

// Reads exactly `count` bytes from the socket; ends the program when the link fails.
void receiveExactly(const boardsim::Socket& socket, unsigned char* into, size_t count)
{
    while (count > 0) {
        // TCP may hand over a frame in pieces, so a short count just continues the loop; 0 means
        // the peer closed.
        const int got = recv(socket.get(), reinterpret_cast<char*>(into), static_cast<int>(count), 0);
        if (got <= 0) {
            std::fprintf(stderr, "the simulator's byte pipe failed\n");
            std::exit(1);
        }
        into += got;
        count -= static_cast<size_t>(got);
    }
}

} // namespace

std::string registerName(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "REG_%02d", index);
    return name;
}

ChipDatabaseFolder::ChipDatabaseFolder(const Registers& registers)
{
    writeChipDatabase(m_folder.file("Repository"), registers);
    servertest::waitUntilNoServerRuns();
    // Both the C runtime's copy (this process's database) and the process's (the server's).
    _putenv_s("KAVREL_APPDATA_FOLDER", m_folder.path().c_str());
}

ChipDatabaseFolder::~ChipDatabaseFolder()
{
    // Members are destroyed after this body, so the wait comes before m_folder goes.
    servertest::waitUntilNoServerRuns();
}

SerialOneSocket::SerialOneSocket(uint16_t port) : m_socket(boardsim::connectToLoopback(port))
{
    const BOOL noDelay = TRUE;
    setsockopt(m_socket.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
}

std::vector<unsigned char> SerialOneSocket::exchange(const std::vector<unsigned char>& payload) const
{
    // The length byte counts itself and the checksum: 3 payload bytes give 5. One byte holds this
    // for payloads up to 253.
    std::vector<unsigned char> frame{static_cast<unsigned char>(payload.size() + 2)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(CKavrel::serialone::checksum(frame.data(), frame.size()));
    send(m_socket.get(), reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()), 0);
    unsigned char reply[256];
    receiveExactly(m_socket, reply, 1);
    // A length below 2 is raised to 2, which keeps the range returned below valid and yields an
    // empty payload. The largest, 255, fits the buffer.
    const size_t size = std::max<size_t>(reply[0], 2);
    receiveExactly(m_socket, reply + 1, size - 1);
    return std::vector<unsigned char>(reply + 1, reply + size - 1);
}

} // namespace registerbench
