// Register reads by name: a client runs "RegisterReadByStr" with a register's name on a chip
// component of CKavrel.exe. The component's "RegisterCache" finds the name in the chip database
// the server compiled from its repository (written here before the server starts), the
// "RegisterAccessor" reads the register through "RegisterReadByDBO" (16-bit requests), which
// asks the chip behind boardsim.exe's byte pipe over "SerialOneMessenger" on "TcpIn" (the
// Ethernet plug-in). The floor, in the same run: an empty cross-process call to an object of
// CKavrel.exe plus the read's request and reply on a plain socket to the simulator. The shorter
// roads below the figures show where a read's time goes.
//   tools/wine-exec <build>/bin/commands_registersbyname_bench.exe [calls]
#include "boardsim/BoardSimProcess.h"

#include "DDCBench.h"
#include "PluginHostTestSupport.h"
#include "RegisterBench.h"
#include "RegisterRequests.h"

#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using ddcbench::check;
using serverchip::entry;
using ddcbench::timed;
using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

constexpr int kRegisters = 32;
constexpr unsigned kFirstAddress = 0x100;
constexpr char kChipUid[] = "bench-name-chip";
constexpr double kGoal = 0.25;
constexpr double kGoalFactor = 2;
constexpr int kRounds = 10;
constexpr registerbench::Registers kChipRegisters{kChipUid, kRegisters, kFirstAddress, 16};

using registerbench::registerName;

std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

IKV_DatabaseObjectPtr commandEntry(const wchar_t* uid, const wchar_t* coClass, serverchip::Properties more = {})
{
    IKV_MutableDatabaseObjectPtr command(entry(uid, coClass, {{L"Name", coClass}, {L"FeatureType", L"Command"}}));
    for (const auto& [name, value] : more)
        command->SetProperty(_bstr_t(name), _bstr_t(value.c_str()));
    return IKV_DatabaseObjectPtr(command);
}

// A connected project of CKavrel.exe whose chip (the database's) frames serial-one over "TcpIn"
// to the simulator's byte pipe, with the cache, the accessor and the register commands on top.
serverchip::ServerChip nameChip(uint16_t port)
{
    serverchip::ServerChip chip = serverchip::serverProject(L"TCP_PLUGIN-CONNECTOR-UID-0", L"bus-tcp");
    IKV_MutableDatabaseObjectPtr description(entry(wide(kChipUid).c_str(), nullptr, {{L"Name", L"NameChip"}}));
    std::vector<IKV_DatabaseObjectPtr> features = serverchip::serialOneEntries(port);
    features.insert(features.end(), {
        commandEntry(L"registerreadbydbo", L"RegisterReadByDBO", {{L"WorkingMode", L"16bit"}}),
        commandEntry(L"registerwritebydbo", L"RegisterWriteByDBO", {{L"WorkingMode", L"16bit"}}),
        entry(L"cache", L"RegisterCache", {{L"FeatureType", L"RegisterCache"}, {L"CacheAllRegisters", L"true"}}),
        entry(L"accessor", L"RegisterAccessor",
              {{L"FeatureType", L"RegisterAccessor"}, {L"Read", L"RegisterReadByDBO"}, {L"Write", L"RegisterWriteByDBO"}}),
        commandEntry(L"registerreadbystr", L"RegisterReadByStr")});
    serverchip::connectComponent(chip, description, features);
    return chip;
}

// One argument list per register: its name, or any other value.
std::vector<HeldArray> argumentLists(const std::vector<_variant_t>& values)
{
    std::vector<HeldArray> lists;
    for (const _variant_t& value : values) {
        kcl::detail::NewVariantArray list(1);
        check(VariantCopy(&list.elements()[0], const_cast<_variant_t*>(&value)), "VariantCopy");
        lists.emplace_back(list.release());
    }
    return lists;
}

// Microseconds per execution of the command, over the argument lists in turn.
double executions(int runs, const IKV_CommandPtr& command, IKV_Transaction* transaction,
                  const std::vector<HeldArray>& lists)
{
    size_t next = 0;
    return timed(runs, [&] {
        SAFEARRAY* results = nullptr;
        check(command->Execute(transaction, lists[next++ % lists.size()].get(), &results), "Execute");
        SafeArrayDestroy(results);
    });
}

unsigned long firstValue(SAFEARRAY* results)
{
    const HeldArray held(results);
    const kcl::detail::VariantArrayReader list(results);
    _variant_t value;
    if (list.count() < 1 || FAILED(VariantChangeType(&value, const_cast<VARIANT*>(&list.at(0)), 0, VT_UI4)))
        return 0xFFFFFFFF;
    return V_UI4(&value);
}

// Microseconds per late-bound call of the component's command `name` with the values in turn, as
// a script calls it: the server converts them and runs the command under a transaction of its own.
double dispatchCalls(int runs, const IKV_ElectronicComponentPtr& component, const wchar_t* name,
                     const std::vector<_variant_t>& values)
{
    const IDispatchPtr dispatch(component);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    check(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), "GetIDsOfNames");
    size_t next = 0;
    return timed(runs, [&] {
        VARIANT argument = values[next++ % values.size()];
        DISPPARAMS params{&argument, nullptr, 1, 0};
        _variant_t result;
        EXCEPINFO exception{};
        check(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception, nullptr),
              "Invoke");
    });
}

struct Figures {
    double byDispatch = 0;
    double byName = 0;
    double call = 0;
    double transactionCall = 0;
    double byDatabaseObject = 0;
    double accessor = 0;
    double byNumber = 0;
    double socket = 0;
};

Figures measure(int runs, boardsim::BoardSimProcess& board)
{
    const serverchip::ServerChip chip = nameChip(board.dataPort());
    std::vector<_variant_t> names;
    for (int i = 0; i < kRegisters; ++i)
        names.emplace_back(registerName(i).c_str());
    Figures figures;
    // Each late-bound call's own transaction is closed before the next: no other may hold the chain.
    figures.byDispatch = dispatchCalls(runs, chip.component, L"RegisterReadByStr", names);

    const IKV_CommandPtr byText(chip.feature(L"registerreadbystr"));
    IKV_TransactionPtr transaction;
    check(IKV_TransactionManagerPtr(chip.project)->CreateTransaction(600000, &transaction), "CreateTransaction");
    check(IKV_ResourcePtr(byText)->JoinTransaction(transaction), "JoinTransaction");

    const std::vector<HeldArray> nameLists = argumentLists(names);
    // A read that is no read of the register would make the figures meaningless.
    SAFEARRAY* results = nullptr;
    check(byText->Execute(transaction, nameLists[1].get(), &results), "Execute");
    if (const unsigned long value = firstValue(results); value != 0x1234) {
        std::fprintf(stderr, "%s read 0x%lX, not 0x1234\n", registerName(1).c_str(), value);
        std::exit(1);
    }

    // The ratio's two figures in alternating rounds, so that the shared machine's changing load
    // weighs on both alike.
    const IKV_ElectronicComponentFeaturePtr feature(byText);
    const int perRound = std::max(1, runs / kRounds);
    for (int round = 0; round < kRounds; ++round) {
        figures.byName += executions(perRound, byText, transaction, nameLists) / kRounds;
        figures.call += timed(perRound, [&] {
                            VARIANT_BOOL connected = VARIANT_FALSE;
                            check(feature->IsConnected(&connected), "IsConnected");
                        }) /
                        kRounds;
    }
    // A call that carries the client's reference to the server's transaction, as Execute does:
    // the join of a resource the transaction already owns.
    const IKV_ResourcePtr resource(byText);
    figures.transactionCall = timed(runs, [&] { check(resource->JoinTransaction(transaction), "JoinTransaction"); });

    // The registers' objects of the server's database, found once by the cache.
    const IKV_RegisterCachePtr cache(chip.feature(L"cache"));
    std::vector<_variant_t> objects;
    std::vector<IKV_DatabaseObjectPtr> registers;
    for (const _variant_t& name : names) {
        SAFEARRAY* found = nullptr;
        check(cache->RegisterDatabaseObjectsByName(V_BSTR(&name), &found), "RegisterDatabaseObjectsByName");
        const HeldArray held(found);
        objects.emplace_back(kcl::detail::VariantArrayReader(found).at(0));
        registers.emplace_back(V_DISPATCH(&objects.back()));
    }
    figures.byDatabaseObject =
        executions(runs, IKV_CommandPtr(chip.feature(L"registerreadbydbo")), transaction, argumentLists(objects));
    const IKV_RegisterAccessorPtr accessor(chip.feature(L"accessor"));
    size_t next = 0;
    figures.accessor = timed(runs, [&] {
        _variant_t value;
        check(accessor->ReadRegister(transaction, registers[next++ % registers.size()], &value), "ReadRegister");
    });
    // Numbers the cache does not know go to the board directly.
    std::vector<_variant_t> numbers;
    for (int i = 0; i < kRegisters; ++i)
        numbers.emplace_back(std::to_wstring(0x2000 + i).c_str());
    figures.byNumber = executions(runs, byText, transaction, argumentLists(numbers));

    transaction->Close();
    chip.project->Disconnect();
    return figures;
}

// The same reads' requests and replies on a plain socket to the simulator's byte pipe.
double socketReads(int runs, uint16_t port)
{
    const registerbench::SerialOneSocket socket(port);
    const CKavrel::BoardExchange exchange = [&](SAFEARRAY* request) {
        const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(request);
        const unsigned char* first = reinterpret_cast<const unsigned char*>(bytes->data());
        const std::vector<unsigned char> reply = socket.exchange({first, first + bytes->size()});
        return kcl::toSafeArray(reply.data(), static_cast<int>(reply.size()));
    };
    unsigned next = 0;
    return timed(runs, [&] { CKavrel::readFixed16(exchange, kFirstAddress + next++ % kRegisters); });
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 500;
    // The server compiles the chip database of the folder it inherits; one already running has another.
    const registerbench::ChipDatabaseFolder chipDatabase(kChipRegisters);
    Figures figures;
    {
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        boardsim::BoardSimProcess board;
        board.query("chip add 37");
        board.query("chip serial-one 37 on");
        char preset[40];
        std::snprintf(preset, sizeof preset, "chip set 37 %x 12 34", kFirstAddress + 1);
        board.query(preset);
        figures = measure(runs, board);
        // The simulator serves one host connection at a time: the project has let go of it.
        figures.socket = socketReads(runs, board.dataPort());
    }
    const double readsPerSecond = 1e6 / figures.byName;
    const double callsPerSecond = 1e6 / figures.call;
    const double dispatchPerSecond = 1e6 / figures.byDispatch;
    std::printf("Register reads by name through CKavrel.exe (RegisterReadByStr, RegisterCache, RegisterAccessor, "
                "RegisterReadByDBO, SerialOneMessenger, TcpIn, Ethernet, boardsim.exe), %d calls over %d registers\n",
                runs, kRegisters);
    std::printf("  RegisterReadByStr's Execute with a name:    %8.0f /s (%7.1f us each)\n", readsPerSecond,
                figures.byName);
    std::printf("  empty cross-process calls to CKavrel.exe:   %8.0f /s (%7.1f us each)\n", callsPerSecond, figures.call);
    std::printf("  reads / calls: %.2f (goal at least %.2f)\n", readsPerSecond / callsPerSecond, kGoal);
    std::printf("  the same request and reply on a plain socket to the simulator: %7.1f us\n", figures.socket);
    std::printf("  read / (empty call + socket request): %.2f (goal at most %.0f)\n",
                figures.byName / (figures.call + figures.socket), kGoalFactor);
    std::printf("  the component's RegisterReadByStr late-bound: %6.0f /s (%7.1f us each), reads / calls %.2f\n",
                dispatchPerSecond, figures.byDispatch, dispatchPerSecond / callsPerSecond);
    std::printf("  parts (us each): a call carrying the transaction's reference %.1f; RegisterReadByDBO with the "
                "server's object %.1f; the accessor's ReadRegister %.1f; RegisterReadByStr with a number (no cache, "
                "no accessor) %.1f\n",
                figures.transactionCall, figures.byDatabaseObject, figures.accessor, figures.byNumber);
    return 0;
}
