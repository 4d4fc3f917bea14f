// A client reads 50 registers by database object in one ReadRegisters through "RegAccessorMsgr"
// in CKavrel.exe, over the DDC2Bi chain (DDC2BI3, DDCIn with waits 0, ParPort) to the simulated
// DDC/CI chip, against its floor: an empty cross-process call to CKavrel.exe plus the raw round
// trips of the same request bytes through ParPort.ckvp in this process on the same bus model.
//   tools/wine-exec <build>/bin/commands_readregisters_bench.exe [calls]
#include "DDCBench.h"
#include "PluginHostTestSupport.h"
#include "VariableRegisterRequests.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <cstdio>
#include <cstdlib>

namespace {

using ddcbench::check;
using ddcbench::entry;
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
    long maxSend = 0;
    long maxReceive = 0;
};

ServerFigures serverTimes(int runs)
{
    const ddcbench::ServerChip chip = ddcbench::connectedChip(
        kBoard, {{L"FeatureType", L"Messenger"}, {L"User", L"true"}}, {entry(L"registers", L"RegAccessorMsgr", {})});
    const IKV_ElectronicComponentFeaturePtr feature = chip.feature(L"registers");
    const IKV_RegisterAccessorPtr accessor(feature);
    const IKV_MessengerPtr messenger(chip.feature(L"ddc2bi"));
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
    SafeArrayDestroy(registers);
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
    const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    const ServerFigures server = serverTimes(runs);
    const std::vector<CKavrel::RequestBytes> requests = packedRequests(server.maxSend, server.maxReceive);
    const double link = linkTime(runs, requests);
    std::printf("ReadRegisters of %d registers by database object (%d calls, microseconds each)\n", kRegisters, runs);
    std::printf("  through CKavrel.exe (RegAccessorMsgr, DDC2BI3, DDCIn, ParPort, chip): %10.1f\n", server.readRegisters);
    std::printf("  empty cross-process call to CKavrel.exe:                             %10.1f\n", server.call);
    std::printf("  the same %zu requests on the link in process (ParPort):               %10.1f\n", requests.size(), link);
    std::printf("  call / (empty call + link): %.2f (goal at most 2)\n", server.readRegisters / (server.call + link));
    return 0;
}
