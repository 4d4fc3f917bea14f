// Round trip of a 4-byte register read (0x46) to the simulated DDC/CI chip: through "DDC2BI3"
// and "DDCIn" (waits 0) over the parallel-port plug-in in CKavrel.exe, against its floor: an
// empty cross-process call to CKavrel.exe plus the link time, the same DDC send and receive
// through ParPort.ckvp in this process on the same bus model.
//   tools/wine-exec <build>/bin/messengers_roundtrip_bench.exe [round trips]
#include "DDCBench.h"

#include "PluginHostTestSupport.h"
#include <kcl/ByteArray.h>

#include <cstdio>
#include <cstdlib>

namespace {

using ddcbench::check;
using ddcbench::timed;

constexpr char kBoard[] = "reset;port 378 absent;port 278 absent;port 3bc absent;port 2bc absent;port 378 board;"
                          "chip add 37;chip set 37 10 5a";

SAFEARRAY* readRequest()
{
    const unsigned char request[] = {0x46, 1, 0x10, 1};
    return kcl::toSafeArray(request, 4);
}

void roundTrip(IKV_Messenger* messenger, IKV_Transaction* transaction, SAFEARRAY* request)
{
    check(messenger->SendMessage(transaction, 1000, request), "SendMessage");
    SAFEARRAY* reply = nullptr;
    check(messenger->ReceiveMessage(transaction, 1000, &reply), "ReceiveMessage");
    SafeArrayDestroy(reply);
}

// The link alone: the plug-in DDC object in this process.
double linkTime(int runs)
{
    double perTrip = 0;
    ddcbench::withLinkMessenger({"reset", "port 378 absent", "port 278 absent", "port 3bc absent", "port 2bc absent",
                                 "port 378 board", "chip add 37", "chip set 37 10 5a"},
                                [&](IKV_Messenger* messenger, IKV_Transaction* transaction) {
                                    // The DDC object wants the DDC2Bi frame the messenger above it would send.
                                    const unsigned char framed[] = {0xC2, 0, 0, 6, 0x46, 1, 0x10, 1};
                                    SAFEARRAY* request = kcl::toSafeArray(framed, 8);
                                    perTrip = timed(runs, [&] { roundTrip(messenger, transaction, request); });
                                    SafeArrayDestroy(request);
                                });
    return perTrip;
}

struct ServerFigures {
    double call = 0;
    double roundTrip = 0;
};

ServerFigures serverTimes(int runs)
{
    const serverchip::ServerChip chip = ddcbench::connectedChip(kBoard, {}, {});
    const IKV_ElectronicComponentFeaturePtr feature = chip.feature(L"ddc2bi");
    const IKV_MessengerPtr messenger(feature);
    IKV_TransactionPtr transaction;
    check(IKV_TransactionManagerPtr(chip.project)->CreateTransaction(600000, &transaction), "CreateTransaction");
    check(IKV_ResourcePtr(messenger)->JoinTransaction(transaction), "JoinTransaction");

    ServerFigures figures;
    SAFEARRAY* request = readRequest();
    figures.roundTrip = timed(runs, [&] { roundTrip(messenger, transaction, request); });
    SafeArrayDestroy(request);
    figures.call = timed(runs, [&] {
        VARIANT_BOOL connected = VARIANT_FALSE;
        check(feature->IsConnected(&connected), "IsConnected");
    });
    transaction->Close();
    chip.project->Disconnect();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    const double link = linkTime(runs);
    const ServerFigures server = serverTimes(runs);
    std::printf("DDC2Bi register read round trip (%d runs, microseconds each)\n", runs);
    std::printf("  through CKavrel.exe (DDC2BI3, DDCIn, ParPort, chip): %10.1f\n", server.roundTrip);
    std::printf("  empty cross-process call to CKavrel.exe:            %10.1f\n", server.call);
    std::printf("  link in process (DDC send and receive, ParPort):    %10.1f\n", link);
    std::printf("  round trip / (call + link): %.2f (goal at most 2)\n", server.roundTrip / (server.call + link));
    return 0;
}
