// Registers by name through CKavrel.exe over serial-one on "TcpIn" to boardsim.exe, through a
// seeded, bounded run of the line's and the chip's faults: a frame ahead of the reply, frames
// and noise left waiting before the request, noise ahead of the reply, corrupted and dropped bytes,
// a late reply, a slow line, NAK and wrong replies, a connection the board closes. Each case
// runs one read or write by name, then three reads checked against the simulated chip's
// register file: no value is ever wrong with S_OK, and after every case (a closed connection
// once connected again) each read gets its own reply. The chain runs with the serial-one
// messenger as the user messenger and with a print filter over it, whose listener in this
// process hears every print the chip sent.
//   KV_ROAD_FAULT_SEED, KV_ROAD_FAULT_ROUNDS: another seed, more rounds (each round runs every
//   fault once; default 2117 and 2).
#include "boardsim/ServerChip.h"
#include "InboxFakes.h"

#include "ServerTestSupport.h"

#include "boardsim/BoardSimProcess.h"
#include "cmn/testing/TempFolder.h"

#include <ErrorInfoHook.h>
#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using serverchip::entry;

constexpr char kChipUid[] = "road-chip";
// Short, so that a run of time-outs stays quick; the faults' times are set against it.
constexpr long kCommandTimeout = 300;

struct ChipRegister {
    const wchar_t* name;
    unsigned address;
};
// 16-bit registers read and written with the 16-bit requests.
const ChipRegister kRegisters[] = {{L"CTRL", 0x1234}, {L"LEVEL", 0x1236}, {L"STATUS", 0x0020}};

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::string hexOf(const Bytes& bytes)
{
    std::string text;
    for (unsigned char value : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, text.empty() ? "%02x" : " %02x", value);
        text += part;
    }
    return text;
}

Bytes frameOf(const Bytes& payload)
{
    Bytes frame{static_cast<unsigned char>(payload.size() + 2)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    unsigned sum = 0;
    for (unsigned char value : frame)
        sum += value;
    frame.push_back(static_cast<unsigned char>(0x100 - (sum & 0xFF)));
    return frame;
}

// A 16-bit read's reply: the request's byte, the address echoed, the value.
Bytes readReply(unsigned address, unsigned value)
{
    return {0x06, static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value)};
}

unsigned long environmentNumber(const char* name, unsigned long otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 0) : otherwise;
}

// The chip database of the server's repository: the chip and its registers.
void writeChipDatabase(const std::string& repository)
{
    std::string body = std::string("<object uid=\"") + kChipUid +
                       "\"><property name=\"ObjectType\">ElectronicComponent</property>"
                       "<property name=\"Name\">RoadChip</property><collection name=\"Registers\">";
    for (const ChipRegister& r : kRegisters)
        body += "<object_ref uid=\"" + narrow(r.name) + "\"/>";
    body += "</collection></object>";
    for (const ChipRegister& r : kRegisters) {
        char address[16];
        std::snprintf(address, sizeof address, "0x%X", r.address);
        body += "<object uid=\"" + narrow(r.name) + "\"><property name=\"ObjectType\">Register</property>"
                "<property name=\"Name\">" + narrow(r.name) + "</property><property name=\"Address\">" + address +
                "</property><property name=\"BitSize\">16</property></object>";
    }
    CreateDirectoryA(repository.c_str(), nullptr);
    std::ofstream(repository + "\\RoadChips.xml", std::ios::binary)
        << "<database uid=\"RoadChips\" version=\"1\" file_version=\"2\" ckavrel_version=\"7\">" << body
        << "</database>";
}

IKV_DatabaseObjectPtr commandEntry(const wchar_t* uid, const wchar_t* coClass, serverchip::Properties more = {})
{
    IKV_MutableDatabaseObjectPtr command(entry(uid, coClass, {{L"Name", coClass}, {L"FeatureType", L"Command"}}));
    for (const auto& [name, value] : more)
        command->SetProperty(_bstr_t(name), _bstr_t(value.c_str()));
    return IKV_DatabaseObjectPtr(command);
}

// What a call by name gave: its code (the command's own, not DISP_E_EXCEPTION) and the value
// read, if it gave one.
struct Outcome {
    HRESULT hr = E_FAIL;
    unsigned long value = 0;
    std::wstring description; // of a failure
};

// The component's command called late-bound, as a script calls it: the server converts the
// arguments and runs the command under a transaction of its own.
Outcome callByName(IKV_ElectronicComponent* component, const wchar_t* name, std::vector<_variant_t> arguments)
{
    const IDispatchPtr dispatch(component);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    Outcome outcome;
    outcome.hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(outcome.hr))
        return outcome;
    std::vector<VARIANTARG> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    _variant_t result;
    EXCEPINFO exception{};
    outcome.hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception, nullptr);
    if (outcome.hr == DISP_E_EXCEPTION) {
        outcome.hr = exception.scode ? exception.scode : E_FAIL;
        if (exception.bstrDescription)
            outcome.description = exception.bstrDescription;
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    if (FAILED(outcome.hr) || !(V_VT(&result) & VT_ARRAY))
        return outcome;
    const kcl::detail::VariantArrayReader values(V_ARRAY(&result));
    _variant_t value;
    if (values.count() > 1 ||
        (values.count() == 1 && FAILED(VariantChangeType(&value, const_cast<VARIANT*>(&values.at(0)), 0, VT_UI4))))
        outcome.hr = E_UNEXPECTED;
    else if (values.count() == 1)
        outcome.value = V_UI4(&value);
    return outcome;
}

// A server that died or a call that never reached it is no clean failure.
bool reachedTheServer(HRESULT hr)
{
    return hr != RPC_E_DISCONNECTED && hr != RPC_E_SERVERFAULT && hr != HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) &&
           hr != HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) && hr != E_UNEXPECTED;
}

enum class Fault {
    printAhead,     // a frame of the chip's ahead of its reply
    staleFrame,     // a reply or print of an earlier time waiting before the request
    unaskedReply,   // a well-formed read reply nobody asked for, waiting
    noiseBefore,    // bytes of no frame waiting
    noiseAhead,     // bytes of no frame right ahead of the reply
    corrupt,        // bytes of the reply inverted
    drop,           // bytes of the reply lost, up to all of them
    nak,
    wrongLength,
    wrongFirst,
    wrongEcho,
    late,           // the reply comes after its receive gave up
    slowLine,       // every reply late while the case runs
    close,          // the board closes the connection before the request
    closeMidReply,  // the board closes it while the reply goes out
    count
};

const char* nameOf(Fault fault)
{
    static const char* const names[] = {"print ahead", "stale frame", "unasked reply", "noise before", "noise ahead",
                                        "corrupt",     "drop",        "nak",           "wrong length", "wrong first",
                                        "wrong echo",  "late",        "slow line",     "close",        "close mid-reply"};
    return names[static_cast<int>(fault)];
}

// A project of CKavrel.exe whose chip reaches boardsim.exe's byte pipe in serial-one over
// "TcpIn", its registers by name through the register cache, accessor and commands.
class RoadFaults : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite()
    {
        // The server compiles the chip database of the folder it inherits; one already running has another.
        s_appData = new cmn::testing::TempFolder;
        writeChipDatabase(s_appData->file("Repository"));
        // The C runtime's copy too: this process reads the same chip database.
        _putenv_s("KAVREL_APPDATA_FOLDER", s_appData->path().c_str());
        servertest::waitUntilNoServerRuns();
    }
    static void TearDownTestSuite()
    {
        // The folder goes once the server that maps its database has left.
        servertest::waitUntilNoServerRuns();
        delete s_appData;
        s_appData = nullptr;
    }

    void SetUp() override
    {
        m_board.query("chip add 37");
        m_board.query("chip serial-one 37 on");
        const bool filtered = GetParam();
        m_chip = serverchip::serverProject(L"TCP_PLUGIN-CONNECTOR-UID-0", L"bus-tcp");
        const std::wstring port = std::to_wstring(m_board.dataPort());
        const wchar_t* const user = filtered ? L"false" : L"true";
        std::vector<IKV_DatabaseObjectPtr> features = {
            entry(L"chip-conn", L"Connector", {{L"BusId", L"bus-tcp"}}),
            entry(L"stream", L"TcpIn", {{L"PhysicalConnector", L"chip-conn"}, {L"address", L"127.0.0.1"}, {L"port", port}}),
            entry(L"serial-one", L"SerialOneMessenger", {{L"Dependency", L"stream"}, {L"FeatureType", L"Messenger"}, {L"User", user}}),
            commandEntry(L"registerreadbydbo", L"RegisterReadByDBO", {{L"WorkingMode", L"16bit"}}),
            commandEntry(L"registerwritebydbo", L"RegisterWriteByDBO", {{L"WorkingMode", L"16bit"}}),
            entry(L"cache", L"RegisterCache", {{L"FeatureType", L"RegisterCache"}, {L"CacheAllRegisters", L"true"}}),
            entry(L"accessor", L"RegisterAccessor",
                  {{L"FeatureType", L"RegisterAccessor"}, {L"Read", L"RegisterReadByDBO"}, {L"Write", L"RegisterWriteByDBO"}}),
            commandEntry(L"registerreadbystr", L"RegisterReadByStr"),
            commandEntry(L"registerwritebystr", L"RegisterWriteByStr")};
        if (filtered)
            features.push_back(entry(L"prints", L"PrintFilterMessenger",
                                     {{L"Dependency", L"serial-one"}, {L"FeatureType", L"Messenger"}, {L"User", L"true"}}));
        const std::wstring uid(kChipUid, kChipUid + sizeof kChipUid - 1);
        IKV_MutableDatabaseObjectPtr description(entry(uid.c_str(), nullptr, {{L"Name", L"RoadChip"}}));
        serverchip::connectComponent(m_chip, description, features);
        ASSERT_EQ(IKV_PropertiesPtr(m_chip.component)
                      ->SetProperty(_bstr_t(L"CommandTimeout"), _bstr_t(std::to_wstring(kCommandTimeout).c_str())),
                  S_OK);
        if (filtered) {
            m_listener = inboxtest::PrintRecorder::create();
            ASSERT_EQ(IKV_PrintFilterPtr(m_chip.feature(L"prints"))->AddListener(m_listener), S_OK);
        }
    }
    void TearDown() override
    {
        if (m_listener)
            IKV_PrintFilterPtr(m_chip.feature(L"prints"))->RemoveListener(m_listener);
        m_listener = nullptr;
        if (m_chip.project)
            m_chip.project->Disconnect();
        m_chip = {};
    }

    unsigned truth(unsigned address)
    {
        char command[40];
        std::snprintf(command, sizeof command, "chip get 37 %x 2", address);
        const std::string bytes = m_board.query(command); // "hh ll"
        return static_cast<unsigned>(std::strtoul(bytes.substr(0, 2).c_str(), nullptr, 16) << 8 |
                                     std::strtoul(bytes.substr(3, 2).c_str(), nullptr, 16));
    }
    void setTruth(unsigned address, unsigned value)
    {
        char command[48];
        std::snprintf(command, sizeof command, "chip set 37 %x %02x %02x", address, (value >> 8) & 0xFF, value & 0xFF);
        m_board.query(command);
    }
    Outcome read(const ChipRegister& r) { return callByName(m_chip.component, L"RegisterReadByStr", {_variant_t(r.name)}); }
    Outcome write(const ChipRegister& r, unsigned value)
    {
        return callByName(m_chip.component, L"RegisterWriteByStr", {_variant_t(r.name), _variant_t(static_cast<long>(value))});
    }
    void reconnect()
    {
        ASSERT_EQ(m_chip.project->Disconnect(), S_OK);
        ASSERT_EQ(m_chip.project->Connect(), S_OK);
    }

    // The three reads after a case: each its own reply, with the value the chip holds.
    void expectInStep(const char* after)
    {
        for (int i = 0; i < 3; ++i) {
            const ChipRegister& r = kRegisters[m_random() % std::size(kRegisters)];
            const unsigned expected = truth(r.address);
            const Outcome got = read(r);
            ASSERT_EQ(got.hr, S_OK) << "read " << i + 1 << " of " << narrow(r.name) << " after " << after;
            ASSERT_EQ(got.value, expected) << "read " << i + 1 << " of " << narrow(r.name) << " after " << after;
        }
    }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    std::mt19937 m_random{static_cast<std::mt19937::result_type>(environmentNumber("KV_ROAD_FAULT_SEED", 2117))};
    boardsim::BoardSimProcess m_board;
    serverchip::ServerChip m_chip;
    ATL::CComPtr<IKV_PrintListener> m_listener;
    static cmn::testing::TempFolder* s_appData;
};

cmn::testing::TempFolder* RoadFaults::s_appData = nullptr;

// What the case arms on the board before its request, and what it puts back after.
struct Armed {
    std::vector<std::string> before;
    std::vector<std::string> after;
    // The bytes armed wait on the line before the request: they ride behind the reply of a read
    // made first, as a board's bytes in flight are not on the host's socket at once under Wine.
    bool waiting = false;
    std::wstring printLine; // the line the print filter's listener hears, if any
};

TEST_P(RoadFaults, EveryReplyIsTheRequestsOwnThroughEachFault)
{
    const bool filtered = GetParam();
    const unsigned long rounds = std::min(environmentNumber("KV_ROAD_FAULT_ROUNDS", 2), 200ul);
    std::uniform_int_distribution<unsigned> word(0, 0xFFFF);
    const auto number = [&](unsigned low, unsigned high) { return low + m_random() % (high - low + 1); };
    const auto randomBytes = [&](size_t low, size_t high) {
        Bytes bytes(number(static_cast<unsigned>(low), static_cast<unsigned>(high)));
        for (unsigned char& value : bytes)
            value = static_cast<unsigned char>(m_random());
        return bytes;
    };
    std::map<std::string, std::map<std::string, int>> outcomes;
    std::vector<std::wstring> printsSent;
    expectInStep("connecting");

    for (unsigned long round = 0; round < rounds; ++round) {
        for (int kind = 0; kind < static_cast<int>(Fault::count); ++kind) {
            const Fault fault = static_cast<Fault>(kind);
            std::string name = std::string(nameOf(fault)) + " (round " + std::to_string(round + 1) + ")";
            // The chip's registers change on their own between the cases.
            std::map<unsigned, unsigned> earlier;
            for (const ChipRegister& r : kRegisters) {
                earlier[r.address] = truth(r.address);
                if (m_random() % 2)
                    setTruth(r.address, word(m_random));
            }
            const ChipRegister& target = kRegisters[m_random() % std::size(kRegisters)];
            const bool writing = m_random() % 3 == 0;
            const unsigned written = word(m_random);
            const unsigned replyFrame = writing ? 3 : 7; // the bytes of the reply's frame

            Armed armed;
            switch (fault) {
            case Fault::printAhead: {
                Bytes message;
                if (m_random() % 2) {
                    const unsigned tick = number(0, 999);
                    message = inboxtest::printMessage("tick %d", {static_cast<unsigned char>(tick), static_cast<unsigned char>(tick >> 8)});
                    armed.printLine = L"tick " + std::to_wstring(tick) + L"\r\n";
                } else {
                    // Any frame but one that is this very request's reply in all but its value: no
                    // link can tell that one from the reply that follows it.
                    message = randomBytes(1, 6);
                    if (message[0] == 0x0D || message.size() == 5)
                        message[0] ^= 0x80;
                }
                armed.before = {"chip print 37 " + hexOf(message)};
                break;
            }
            case Fault::staleFrame: {
                Bytes stale;
                switch (m_random() % 3) {
                case 0: stale = frameOf(readReply(target.address, earlier[target.address])); break;
                case 1: stale = frameOf({0x0C}); break;
                default: {
                    const unsigned tick = number(0, 999);
                    stale = frameOf(inboxtest::printMessage("stale %d", {static_cast<unsigned char>(tick), static_cast<unsigned char>(tick >> 8)}));
                    armed.printLine = L"stale " + std::to_wstring(tick) + L"\r\n";
                }
                }
                armed.before = {"pipe behind " + hexOf(stale)};
                armed.waiting = true;
                break;
            }
            case Fault::unaskedReply:
                armed.before = {"pipe behind " + hexOf(frameOf(readReply(target.address, 0xDEAD)))};
                armed.waiting = true;
                break;
            case Fault::noiseBefore:
                armed.before = {"pipe behind " + hexOf(randomBytes(1, 8))};
                armed.waiting = true;
                break;
            case Fault::noiseAhead:
                armed.before = {"pipe ahead " + hexOf(randomBytes(1, 8))};
                break;
            case Fault::corrupt:
                armed.before = {"pipe corrupt " + std::to_string(number(1, replyFrame))};
                break;
            case Fault::drop:
                armed.before = {"pipe drop " + std::to_string(number(1, replyFrame))};
                break;
            case Fault::nak: armed.before = {"chip fault 37 nak 1"}; break;
            case Fault::wrongLength: armed.before = {"chip fault 37 wronglength 1"}; break;
            case Fault::wrongFirst: armed.before = {"chip fault 37 wrongfirst 1"}; break;
            case Fault::wrongEcho: armed.before = {"chip fault 37 wrongecho 1"}; break;
            case Fault::late:
                armed.before = {"pipe late " + std::to_string(number(kCommandTimeout + 50, 2 * kCommandTimeout - 80))};
                break;
            case Fault::slowLine:
                armed.before = {"pipe delay " + std::to_string(number(kCommandTimeout + 20, kCommandTimeout + 100))};
                armed.after = {"pipe delay 0"};
                break;
            case Fault::close: armed.before = {"pipe close"}; break;
            case Fault::closeMidReply:
                armed.before = {"pipe close-after " + std::to_string(number(1, replyFrame - 1))};
                break;
            case Fault::count: break;
            }
            for (const std::string& command : armed.before)
                name += ", " + command;
            name += writing ? ", a write of " : ", a read of ";
            name += narrow(target.name);
            SCOPED_TRACE(name);
            for (const std::string& command : armed.before)
                m_board.query(command);
            if (armed.waiting) {
                const ChipRegister& carrier = kRegisters[m_random() % std::size(kRegisters)];
                const unsigned expected = truth(carrier.address);
                const Outcome carried = read(carrier);
                ASSERT_EQ(carried.hr, S_OK) << "the read the bytes ride behind";
                ASSERT_EQ(carried.value, expected) << "the read the bytes ride behind";
            }
            const Outcome got = writing ? write(target, written) : read(target);
            for (const std::string& command : armed.after)
                m_board.query(command);
            if (filtered && !armed.printLine.empty())
                printsSent.push_back(armed.printLine);

            char code[16];
            std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(got.hr));
            ++outcomes[nameOf(fault)][std::string(writing ? "write " : "read ") + (SUCCEEDED(got.hr) ? "ok" : code)];
            EXPECT_TRUE(reachedTheServer(got.hr)) << code;
            if (SUCCEEDED(got.hr)) {
                if (writing)
                    EXPECT_EQ(truth(target.address), written) << "written with S_OK";
                else
                    EXPECT_EQ(got.value, truth(target.address)) << "read with S_OK";
            }
            if (fault == Fault::close || fault == Fault::closeMidReply) {
                // Until connected again, requests may fail, but only cleanly.
                const Outcome meanwhile = read(target);
                EXPECT_TRUE(reachedTheServer(meanwhile.hr));
                if (SUCCEEDED(meanwhile.hr))
                    EXPECT_EQ(meanwhile.value, truth(target.address));
                reconnect();
            }
            expectInStep(name.c_str());
            if (HasFatalFailure())
                return;
        }
    }

    if (filtered)
        EXPECT_EQ(inboxtest::PrintRecorder::of(m_listener).waitFor(printsSent.size()), printsSent);
    std::printf("%s: seed %lu, %lu rounds of %d faults\n", filtered ? "print filter over serial-one" : "serial-one",
                environmentNumber("KV_ROAD_FAULT_SEED", 2117), rounds, static_cast<int>(Fault::count));
    for (const auto& [fault, counts] : outcomes) {
        std::printf("  %-16s", fault.c_str());
        for (const auto& [outcome, count] : counts)
            std::printf(" %s x%d;", outcome.c_str(), count);
        std::printf("\n");
    }
}

// A connection the board closes is a lost link: the read that meets it (the board hangs up as it
// answers) fails with the plug-in's text of the closed connection, the project disconnects
// itself, and reads fail as on any disconnected project until a Connect makes the link again.
TEST_P(RoadFaults, AConnectionTheBoardClosesDisconnectsTheProjectUntilItConnectsAgain)
{
    expectInStep("connecting");
    m_board.query("pipe close-after 1");
    const Outcome lost = read(kRegisters[0]);
    EXPECT_TRUE(FAILED(lost.hr) && reachedTheServer(lost.hr)) << std::hex << lost.hr;
    // The plug-in's own text of the closure follows the call that met it.
    const std::wstring call = L"Error calling plugin function KVP_StreamRead: ";
    EXPECT_EQ(lost.description.substr(0, call.size()), call) << narrow(lost.description);
    EXPECT_GT(lost.description.size(), call.size() + 3) << narrow(lost.description);
    const auto connected = [&] {
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(m_chip.project->IsConnected(&answer), S_OK);
        return answer != VARIANT_FALSE;
    };
    const DWORD start = GetTickCount();
    while (connected() && GetTickCount() - start < 20000)
        Sleep(50);
    ASSERT_FALSE(connected()) << "the project still says connected";
    const Outcome meanwhile = read(kRegisters[0]);
    EXPECT_TRUE(FAILED(meanwhile.hr) && reachedTheServer(meanwhile.hr)) << std::hex << meanwhile.hr;
    EXPECT_EQ(meanwhile.description, L"Command exists but is not connected.");
    ASSERT_EQ(m_chip.project->Connect(), S_OK);
    EXPECT_EQ(m_board.query("pipe connected"), "1");
    expectInStep("connecting again");
}

// The chip database's objects cross between the processes by value: the server's cache hands out
// objects that answer here as this process's own objects of the same uids do, and this
// process's objects read in the server as the registers they describe.
TEST_P(RoadFaults, DatabaseObjectsCrossByValueAndAnswerAsTheOriginals)
{
    IKV_DatabasePtr database;
    ASSERT_EQ(database.CreateInstance(L"CKavrelDatabase7.Database"), S_OK);
    const IKV_RegisterCachePtr cache(m_chip.feature(L"cache"));
    const IKV_RegisterAccessorPtr accessor(m_chip.feature(L"accessor"));
    IKV_TransactionPtr transaction;
    ASSERT_EQ(IKV_TransactionManagerPtr(m_chip.project)->CreateTransaction(60000, &transaction), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(accessor)->JoinTransaction(transaction), S_OK);
    const auto taken = [](BSTR text) {
        const _bstr_t held(text, false);
        return std::wstring(held.length() ? static_cast<const wchar_t*>(held) : L"");
    };
    const auto texts = [](SAFEARRAY* array) {
        std::vector<std::wstring> all;
        const kcl::detail::VariantArrayReader list(array);
        for (long i = 0; i < list.count(); ++i)
            all.push_back(static_cast<const wchar_t*>(_bstr_t(list.at(i))));
        SafeArrayDestroy(array);
        return all;
    };
    // Every answer of an object that the server reads or a script may ask.
    const auto answers = [&](IKV_DatabaseObject* object) {
        std::vector<std::wstring> all;
        BSTR uid = nullptr;
        EXPECT_EQ(object->get_Uid(&uid), S_OK);
        all.push_back(taken(uid));
        SAFEARRAY* array = nullptr;
        EXPECT_EQ(object->GetProperties(&array), S_OK);
        for (const std::wstring& text : texts(array))
            all.push_back(text);
        EXPECT_EQ(object->GetReferences(&array), S_OK);
        for (const std::wstring& text : texts(array))
            all.push_back(text);
        EXPECT_EQ(object->GetCollectionNames(&array), S_OK);
        for (const std::wstring& text : texts(array))
            all.push_back(text);
        for (const wchar_t* name : {L"Name", L"Address", L"BitSize", L"ObjectType", L"Missing"}) {
            BSTR value = nullptr;
            VARIANT_BOOL present = VARIANT_FALSE;
            EXPECT_EQ(object->GetProperty(_bstr_t(name), &value), S_OK);
            EXPECT_EQ(object->HasProperty(_bstr_t(name), &present), S_OK);
            all.push_back(std::wstring(name) + L"=" + taken(value) + (present ? L" present" : L" absent"));
        }
        return all;
    };
    for (const ChipRegister& r : kRegisters) {
        IKV_DatabaseObjectPtr own;
        ASSERT_EQ(database->GetObject(_bstr_t(r.name), &own), S_OK);
        SAFEARRAY* found = nullptr;
        ASSERT_EQ(cache->RegisterDatabaseObjectsByName(_bstr_t(r.name), &found), S_OK);
        const kcl::detail::VariantArrayReader list(found);
        ASSERT_EQ(list.count(), 1);
        const IKV_DatabaseObjectPtr arrived(V_DISPATCH(&list.at(0)));
        SafeArrayDestroy(found);
        ASSERT_TRUE(arrived);
        // An in-process copy: no proxy of an object in CKavrel.exe.
        IUnknown* multiQI = nullptr;
        EXPECT_EQ(arrived->QueryInterface(IID_IMultiQI, reinterpret_cast<void**>(&multiQI)), E_NOINTERFACE);
        EXPECT_EQ(answers(arrived), answers(own)) << narrow(r.name);

        setTruth(r.address, (r.address * 7 + 0x5A) & 0xFFFF);
        _variant_t value;
        ASSERT_EQ(accessor->ReadRegister(transaction, own, &value), S_OK) << narrow(r.name);
        ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_UI4), S_OK);
        EXPECT_EQ(V_UI4(&value), truth(r.address)) << narrow(r.name);
    }
    transaction->Close();
}

INSTANTIATE_TEST_SUITE_P(Chains, RoadFaults, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "PrintFilterOverSerialOne" : "SerialOne";
                         });

} // namespace
