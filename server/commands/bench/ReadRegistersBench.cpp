// A client reads 50 registers by database object in one ReadRegisters through "RegAccessorMsgr"
// in CKavrel.exe, against its floor: an empty cross-process call to CKavrel.exe plus the raw
// round trips of the same request bytes on the same link. Two roads: serial-one over TCP
// ("SerialOneMessenger" on "TcpIn", the Ethernet plug-in) to boardsim.exe's chip, its floor a
// plain socket on the same loopback port; and the DDC2Bi chain (DDC2BI3, DDCIn with waits 0,
// ParPort) to the parallel-port board's DDC/CI chip, its floor ParPort.ckvp in this process.
// The registers are the client's chip database objects, as the register grid passes them (they
// travel by value), and the same registers as mutable entries (they stay in the client). Last,
// the objects' marshalling taken apart in one process.
//   tools/wine-exec <build>/bin/commands_readregisters_bench.exe [calls]
#include "DDCBench.h"
#include "PluginHostTestSupport.h"
#include "RegisterBench.h"
#include "VariableRegisterRequests.h"

#include "boardsim/BoardSimProcess.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using ddcbench::check;
using serverchip::entry;
using ddcbench::timed;

constexpr int kRegisters = 50;
constexpr unsigned kFirstAddress = 0x40;
constexpr registerbench::Registers kChipRegisters{"bench-chip", kRegisters, kFirstAddress, 8};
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

// One ReadRegisters of a list of registers, and the same call refused at once.
struct ListFigures {
    double readRegisters = 0;
    double refused = 0;
};

struct ServerFigures {
    double call = 0;
    ListFigures databaseObjects;
    ListFigures entries;
    double numbersRefused = 0;
    long maxSend = 0;
    long maxReceive = 0;
};

using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

HeldArray registerList(const std::vector<IKV_DatabaseObjectPtr>& registers)
{
    kcl::detail::NewVariantArray list(static_cast<long>(registers.size()));
    for (size_t i = 0; i < registers.size(); ++i) {
        V_VT(&list.elements()[i]) = VT_DISPATCH;
        V_DISPATCH(&list.elements()[i]) = IDispatchPtr(registers[i]).Detach();
    }
    return HeldArray(list.release());
}

// The registers as the client's chip database objects.
HeldArray databaseObjectList()
{
    IKV_DatabasePtr database;
    check(database.CreateInstance(L"CKavrelDatabase7.Database"), "CreateInstance(CKavrelDatabase7.Database)");
    std::vector<IKV_DatabaseObjectPtr> registers;
    for (int i = 0; i < kRegisters; ++i) {
        IKV_DatabaseObjectPtr object;
        check(database->GetObject(_bstr_t(("r" + std::to_string(i)).c_str()), &object), "GetObject");
        registers.push_back(object);
    }
    return registerList(registers);
}

// The same registers as mutable entries of the client's own.
HeldArray entryList()
{
    std::vector<IKV_DatabaseObjectPtr> registers;
    for (int i = 0; i < kRegisters; ++i) {
        const std::wstring uid = L"r" + std::to_wstring(i);
        registers.push_back(entry(uid.c_str(), nullptr,
                                  {{L"ObjectType", L"Register"}, {L"Address", std::to_wstring(kFirstAddress + i)},
                                   {L"BitSize", L"8"}}));
    }
    return registerList(registers);
}

double readRegisters(int runs, const IKV_RegisterAccessorPtr& accessor, IKV_Transaction* transaction, SAFEARRAY* registers)
{
    return timed(runs, [&] {
        SAFEARRAY* values = nullptr;
        check(accessor->ReadRegisters(transaction, registers, &values), "ReadRegisters");
        SafeArrayDestroy(values);
    });
}

// 50 numbers in place of the objects: the call with its error and a list of as many VARIANTs.
HeldArray numberList()
{
    kcl::detail::NewVariantArray list(kRegisters);
    for (long i = 0; i < kRegisters; ++i) {
        V_VT(&list.elements()[i]) = VT_UI4;
        V_UI4(&list.elements()[i]) = kFirstAddress + static_cast<unsigned long>(i);
    }
    return HeldArray(list.release());
}

// The object references' marshalling alone: the disconnected accessor refuses before it asks
// them anything.
double refusedReads(int runs, const IKV_RegisterAccessorPtr& accessor, IKV_Transaction* transaction, SAFEARRAY* registers)
{
    return timed(runs, [&] {
        SAFEARRAY* values = nullptr;
        if (SUCCEEDED(accessor->ReadRegisters(transaction, registers, &values)))
            SafeArrayDestroy(values);
    });
}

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

    const HeldArray databaseObjects = databaseObjectList();
    const HeldArray entries = entryList();
    figures.databaseObjects.readRegisters = readRegisters(runs, accessor, transaction, databaseObjects.get());
    figures.entries.readRegisters = readRegisters(runs, accessor, transaction, entries.get());
    figures.call = timed(runs, [&] {
        VARIANT_BOOL connected = VARIANT_FALSE;
        check(feature->IsConnected(&connected), "IsConnected");
    });
    transaction->Close();
    chip.project->Disconnect();
    figures.databaseObjects.refused = refusedReads(runs, accessor, transaction, databaseObjects.get());
    figures.entries.refused = refusedReads(runs, accessor, transaction, entries.get());
    figures.numbersRefused = refusedReads(runs, accessor, transaction, numberList().get());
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

// The same serial-one frames' round trips on a plain socket to the simulator's byte pipe.
double serialOneLinkTime(int runs, uint16_t port, const std::vector<CKavrel::RequestBytes>& requests)
{
    const registerbench::SerialOneSocket socket(port);
    return timed(runs, [&] {
        for (const CKavrel::RequestBytes& request : requests)
            socket.exchange(std::vector<unsigned char>(request.begin(), request.end()));
    });
}

// The refused call's parts that stay in a process: the 50 objects marshalled as for another
// process, and those packets unmarshalled again as CKavrel.exe does; of that, COM's creation of
// an unmarshaller per object, and of the creation its "TreatAs" look-up in the registry and
// the class object (registered in the apartment by the first unmarshal).
void printMarshallingParts(int runs)
{
    const HeldArray list = databaseObjectList();
    const kcl::detail::VariantArrayReader reader(list.get());
    std::vector<IStream*> streams(reader.count(), nullptr);
    const double marshal = timed(runs, [&] {
        for (long i = 0; i < reader.count(); ++i) {
            if (streams[i])
                streams[i]->Release();
            check(CreateStreamOnHGlobal(nullptr, TRUE, &streams[i]), "CreateStreamOnHGlobal");
            DWORD size = 0;
            check(CoGetMarshalSizeMax(&size, IID_IDispatch, V_UNKNOWN(&reader.at(i)), MSHCTX_LOCAL, nullptr, MSHLFLAGS_NORMAL),
                  "CoGetMarshalSizeMax");
            check(CoMarshalInterface(streams[i], IID_IDispatch, V_UNKNOWN(&reader.at(i)), MSHCTX_LOCAL, nullptr,
                                     MSHLFLAGS_NORMAL),
                  "CoMarshalInterface");
        }
    });
    const double unmarshal = timed(runs, [&] {
        for (IStream* stream : streams) {
            const LARGE_INTEGER start{};
            stream->Seek(start, STREAM_SEEK_SET, nullptr);
            IDispatch* copy = nullptr;
            check(CoUnmarshalInterface(stream, IID_IDispatch, reinterpret_cast<void**>(&copy)), "CoUnmarshalInterface");
            copy->Release();
        }
    });
    for (IStream* stream : streams)
        stream->Release();
    // The class the objects name for their unmarshalling in another process.
    CLSID unmarshaller{};
    {
        _com_ptr_t<_com_IIID<IMarshal, &IID_IMarshal>> marshal;
        check(V_UNKNOWN(&reader.at(0))->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), "IMarshal");
        check(marshal->GetUnmarshalClass(IID_IDispatch, V_UNKNOWN(&reader.at(0)), MSHCTX_LOCAL, nullptr,
                                         MSHLFLAGS_NORMAL, &unmarshaller),
              "GetUnmarshalClass");
    }
    const double created = timed(runs, [&] {
        for (long i = 0; i < reader.count(); ++i) {
            IMarshal* marshaller = nullptr;
            check(CoCreateInstance(unmarshaller, nullptr, CLSCTX_INPROC_SERVER, IID_IMarshal, reinterpret_cast<void**>(&marshaller)),
                  "CoCreateInstance");
            marshaller->Release();
        }
    });
    const double treatAs = timed(runs, [&] {
        for (long i = 0; i < reader.count(); ++i) {
            CLSID treated;
            CoGetTreatAsClass(unmarshaller, &treated);
        }
    });
    const double classObject = timed(runs, [&] {
        for (long i = 0; i < reader.count(); ++i) {
            IClassFactory* factory = nullptr;
            check(CoGetClassObject(unmarshaller, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
                  "CoGetClassObject");
            factory->Release();
        }
    });
    std::printf("  the %d objects' packets, in one process: marshalled %.1f, unmarshalled %.1f, of it the unmarshallers' "
                "creation %.1f (TreatAs look-ups %.1f, class objects %.1f)\n",
                kRegisters, marshal, unmarshal, created, treatAs, classObject);
}

void printFigures(const char* road, const char* link, const ServerFigures& server, size_t requests, double linkTime)
{
    const double floor = server.call + linkTime;
    std::printf("  through CKavrel.exe (%s)\n", road);
    std::printf("    ReadRegisters of chip database objects:        %10.1f\n", server.databaseObjects.readRegisters);
    std::printf("    empty cross-process call to CKavrel.exe:       %10.1f\n", server.call);
    std::printf("    the same %zu request(s) on the link (%s): %10.1f\n", requests, link, linkTime);
    std::printf("    call / (empty call + link): %.2f (goal at most 2)\n", server.databaseObjects.readRegisters / floor);
    std::printf("    the same call refused at once (the objects' marshalling): %10.1f\n", server.databaseObjects.refused);
    std::printf("    refused at once with %d numbers in place of the objects:  %10.1f\n", kRegisters, server.numbersRefused);
    std::printf("    ReadRegisters of mutable entries (by reference): %8.1f, / (empty call + link) %.2f, refused at "
                "once %.1f\n",
                server.entries.readRegisters, server.entries.readRegisters / floor, server.entries.refused);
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
    const registerbench::ChipDatabaseFolder chipDatabase(kChipRegisters);
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    std::printf("ReadRegisters of %d registers by database object (%d calls, microseconds each)\n", kRegisters, runs);
    // The DDC2Bi road first: its CKavrel.exe takes the parallel-port board from the environment.
    ddcRoad(runs);
    serialOneRoad(runs);
    printMarshallingParts(runs);
    return 0;
}
