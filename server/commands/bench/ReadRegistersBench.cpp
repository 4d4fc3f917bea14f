// A client reads 50 registers by database object in one ReadRegisters through "RegAccessorMsgr"
// in CKavrel.exe, against its floor: an empty cross-process call to CKavrel.exe plus the raw
// round trips of the same request bytes on the same link. Two roads: serial-one over TCP
// ("SerialOneMessenger" on "TcpIn", the Ethernet plug-in) to boardsim.exe's chip, its floor a
// plain socket on the same loopback port; and the DDC2Bi chain (DDC2BI3, DDCIn with waits 0,
// ParPort) to the parallel-port board's DDC/CI chip, its floor ParPort.ckvp in this process.
//   tools/wine-exec <build>/bin/commands_readregisters_bench.exe [calls]
#include "DDCBench.h"
#include "PluginHostTestSupport.h"
#include "SerialOneFrame.h"
#include "VariableRegisterRequests.h"

#include "boardsim/BoardSimProcess.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <cstdio>
#include <cstdlib>

namespace {

using ddcbench::check;
using serverchip::entry;
using ddcbench::timed;

constexpr int kRegisters = 50;
constexpr unsigned kFirstAddress = 0x40;
constexpr char kBoard[] = "reset;port 378 absent;port 278 absent;port 3bc absent;port 2bc absent;port 378 board;"
                          "chip add 37";

// The registers' request bytes, as the accessor packs them for the messenger's limits.
std::vector<CKavrel::RequestBytes> packedRequests(long maxSend, long maxReceive)
{
    CKavrel::VariableRegisterRequests requests(CKavrel::VariableRegisterRequests::Kind::read, {maxSend, maxReceive}, 1);
    for (int i = 0; i < kRegisters; ++i)
        requests.add({kFirstAddress + static_cast<unsigned>(i), 1, 0});
    return requests.finish();
}

// The same requests' round trips on the link alone: the plug-in DDC object in this process.
double linkTime(int runs, const std::vector<CKavrel::RequestBytes>& requests)
{
    double perCall = 0;
    ddcbench::withLinkMessenger(
        {"reset", "port 378 absent", "port 278 absent", "port 3bc absent", "port 2bc absent", "port 378 board",
         "chip add 37"},
        [&](IKV_Messenger* messenger, IKV_Transaction* transaction) {
            std::vector<SAFEARRAY*> framed;
            for (const CKavrel::RequestBytes& request : requests) {
                std::vector<unsigned char> bytes{0xC2, 0, 0, static_cast<unsigned char>(request.size() + 2)};
                bytes.insert(bytes.end(), request.begin(), request.end());
                framed.push_back(kcl::toSafeArray(bytes.data(), static_cast<int>(bytes.size())));
            }
            perCall = timed(runs, [&] {
                for (SAFEARRAY* request : framed) {
                    check(messenger->SendMessage(transaction, 1000, request), "SendMessage");
                    SAFEARRAY* reply = nullptr;
                    check(messenger->ReceiveMessage(transaction, 1000, &reply), "ReceiveMessage");
                    SafeArrayDestroy(reply);
                }
            });
            for (SAFEARRAY* request : framed)
                SafeArrayDestroy(request);
        });
    return perCall;
}

struct ServerFigures {
    double call = 0;
    double readRegisters = 0;
    double refused = 0;
    long maxSend = 0;
    long maxReceive = 0;
};

ServerFigures serverTimes(int runs, const serverchip::ServerChip& chip, const wchar_t* messengerUid)
{
    const IKV_ElectronicComponentFeaturePtr feature = chip.feature(L"registers");
    const IKV_RegisterAccessorPtr accessor(feature);
    const IKV_MessengerPtr messenger(chip.feature(messengerUid));
    ServerFigures figures;
    check(messenger->MaxSendSize(&figures.maxSend), "MaxSendSize");
    check(messenger->MaxReceiveSize(&figures.maxReceive), "MaxReceiveSize");
    IKV_TransactionPtr transaction;
    check(IKV_TransactionManagerPtr(chip.project)->CreateTransaction(600000, &transaction), "CreateTransaction");
    check(IKV_ResourcePtr(accessor)->JoinTransaction(transaction), "JoinTransaction");

    kcl::detail::NewVariantArray list(kRegisters);
    for (int i = 0; i < kRegisters; ++i) {
        const std::wstring uid = L"R" + std::to_wstring(i);
        V_VT(&list.elements()[i]) = VT_DISPATCH;
        V_DISPATCH(&list.elements()[i]) =
            entry(uid.c_str(), nullptr, {{L"ObjectType", L"Register"}, {L"Address", std::to_wstring(kFirstAddress + i)},
                                         {L"BitSize", L"8"}})
                .Detach();
    }
    SAFEARRAY* registers = list.release();
    figures.readRegisters = timed(runs, [&] {
        SAFEARRAY* values = nullptr;
        check(accessor->ReadRegisters(transaction, registers, &values), "ReadRegisters");
        SafeArrayDestroy(values);
    });
    figures.call = timed(runs, [&] {
        VARIANT_BOOL connected = VARIANT_FALSE;
        check(feature->IsConnected(&connected), "IsConnected");
    });
    transaction->Close();
    chip.project->Disconnect();
    // The object references' marshalling alone: the disconnected accessor refuses before it
    // asks them anything.
    figures.refused = timed(runs, [&] {
        SAFEARRAY* values = nullptr;
        if (SUCCEEDED(accessor->ReadRegisters(transaction, registers, &values)))
            SafeArrayDestroy(values);
    });
    SafeArrayDestroy(registers);
    return figures;
}

// A connected project of a CKavrel.exe whose chip frames serial-one ("serial-one", the user
// messenger) over "TcpIn" to the simulator's byte pipe, with "registers" on top.
serverchip::ServerChip serialOneChip(uint16_t port)
{
    serverchip::ServerChip chip = serverchip::serverProject(L"TCP_PLUGIN-CONNECTOR-UID-0", L"bus-tcp");
    IKV_MutableDatabaseObjectPtr description(entry(L"bench-chip", nullptr, {{L"Name", L"Chip"}}));
    std::vector<IKV_DatabaseObjectPtr> features = serverchip::serialOneEntries(port);
    features.push_back(entry(L"registers", L"RegAccessorMsgr", {}));
    serverchip::connectComponent(chip, description, features);
    return chip;
}

std::vector<unsigned char> serialOneFrame(const CKavrel::RequestBytes& payload)
{
    std::vector<unsigned char> frame{static_cast<unsigned char>(payload.size() + 2)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(CKavrel::serialone::checksum(frame.data(), frame.size()));
    return frame;
}

// Reads exactly `count` bytes from the socket; ends the program when the link fails.
void receiveExactly(const boardsim::Socket& socket, unsigned char* into, size_t count)
{
    while (count > 0) {
        const int got = recv(socket.get(), reinterpret_cast<char*>(into), static_cast<int>(count), 0);
        if (got <= 0) {
            std::fprintf(stderr, "the simulator's byte pipe failed\n");
            std::exit(1);
        }
        into += got;
        count -= static_cast<size_t>(got);
    }
}

// The same serial-one frames' round trips on a plain socket to the simulator's byte pipe.
double serialOneLinkTime(int runs, uint16_t port, const std::vector<CKavrel::RequestBytes>& requests)
{
    const boardsim::Socket socket = boardsim::connectToLoopback(port);
    const BOOL noDelay = TRUE;
    setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    std::vector<std::vector<unsigned char>> frames;
    for (const CKavrel::RequestBytes& request : requests)
        frames.push_back(serialOneFrame(request));
    return timed(runs, [&] {
        for (const std::vector<unsigned char>& frame : frames) {
            send(socket.get(), reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()), 0);
            unsigned char reply[256];
            receiveExactly(socket, reply, 1);
            receiveExactly(socket, reply + 1, reply[0] > 1 ? reply[0] - 1u : 0u);
        }
    });
}

void printFigures(const char* road, const char* link, const ServerFigures& server, size_t requests, double linkTime)
{
    std::printf("  through CKavrel.exe (%s)\n", road);
    std::printf("    ReadRegisters:                                 %10.1f\n", server.readRegisters);
    std::printf("    empty cross-process call to CKavrel.exe:       %10.1f\n", server.call);
    std::printf("    the same %zu request(s) on the link (%s): %10.1f\n", requests, link, linkTime);
    std::printf("    call / (empty call + link): %.2f (goal at most 2)\n", server.readRegisters / (server.call + linkTime));
    std::printf("    the same call refused at once (the references' marshalling): %10.1f\n", server.refused);
}

void serialOneRoad(int runs)
{
    boardsim::BoardSimProcess board;
    board.query("chip add 37");
    board.query("chip serial-one 37 on");
    ServerFigures server;
    {
        const serverchip::ServerChip chip = serialOneChip(board.dataPort());
        server = serverTimes(runs, chip, L"serial-one");
    }
    const std::vector<CKavrel::RequestBytes> requests = packedRequests(server.maxSend, server.maxReceive);
    // The simulator serves one host connection at a time: the project has let go of it.
    const double link = serialOneLinkTime(runs, board.dataPort(), requests);
    printFigures("RegAccessorMsgr, SerialOneMessenger, TcpIn, Ethernet, boardsim.exe", "plain socket", server,
                 requests.size(), link);
}

void ddcRoad(int runs)
{
    ServerFigures server;
    {
        const serverchip::ServerChip chip = ddcbench::connectedChip(
            kBoard, {{L"FeatureType", L"Messenger"}, {L"User", L"true"}}, {entry(L"registers", L"RegAccessorMsgr", {})});
        server = serverTimes(runs, chip, L"ddc2bi");
    }
    const std::vector<CKavrel::RequestBytes> requests = packedRequests(server.maxSend, server.maxReceive);
    const double link = linkTime(runs, requests);
    printFigures("RegAccessorMsgr, DDC2BI3, DDCIn, ParPort, chip", "ParPort in process", server, requests.size(), link);
}

} // namespace
int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    std::printf("ReadRegisters of %d registers by database object (%d calls, microseconds each)\n", kRegisters, runs);
    // The DDC2Bi road first: its CKavrel.exe takes the parallel-port board from the environment.
    ddcRoad(runs);
    serialOneRoad(runs);
    return 0;
}
