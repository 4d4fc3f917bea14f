// FlashWrite and FastFlashWrite of a 64 kB Intel HEX image through CKavrel.exe from a client,
// against the floor of the link: boardsim.exe's byte pipe paced at 115200 baud, reached by
// "SerialOneMessenger" on "TcpIn" (the Ethernet plug-in). The client loads the file with the
// helper's parameter converter as a script would; the simulator counts the wire bytes. The raw
// figure is the link's plug-in alone: Ethernet.ckvp loaded in this process through the plug-in
// host, a connection of its own to the same port, the same number of bytes written through its
// stream-write export, timed until the simulator's "pipe total" has them all.
//   tools/wine-exec <build>/bin/commands_flash_bench.exe [kilobytes]
#include "boardsim/BoardSimProcess.h"

#include "DDCBench.h"
#include "PluginHostTestSupport.h"
#include "PluginProxy.h"
#include "ServerTestSupport.h"

#include <kcl/VariantArray.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using ddcbench::check;
using serverchip::entry;

constexpr unsigned long kBaud = 115200;
constexpr unsigned long kBytesPerSecond = kBaud / 10; // a start bit, 8 data bits, a stop bit
constexpr unsigned kImageAddress = 0x10000;

double seconds(std::chrono::steady_clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

unsigned long long pipeTotal(boardsim::BoardSimProcess& board)
{
    return std::stoull(board.query("pipe total"));
}

// An Intel HEX file of `size` bytes at kImageAddress (an extended linear address record first).
std::wstring writeHexFile(size_t size)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"flash-bench.hex";
    FILE* file = _wfopen(path.c_str(), L"w");
    if (!file) {
        std::fprintf(stderr, "cannot write the image file\n");
        std::exit(1);
    }
    std::fprintf(file, ":02000004%04X%02X\n", kImageAddress >> 16,
                 (0x100 - ((2 + 4 + (kImageAddress >> 24) + ((kImageAddress >> 16) & 0xFF)) & 0xFF)) & 0xFF);
    for (size_t offset = 0; offset < size; offset += 16) {
        const unsigned address = static_cast<unsigned>(offset & 0xFFFF);
        unsigned sum = 16 + (address >> 8) + (address & 0xFF);
        std::fprintf(file, ":10%04X00", address);
        for (size_t i = offset; i < offset + 16; ++i) {
            const unsigned byte = static_cast<unsigned>((i * 7 + (i >> 9)) & 0xFF);
            std::fprintf(file, "%02X", byte);
            sum += byte;
        }
        std::fprintf(file, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    }
    std::fprintf(file, ":00000001FF\n");
    std::fclose(file);
    return path;
}

struct FlashChip {
    serverchip::ServerChip chip;
    IKV_TransactionPtr transaction;
};

FlashChip connect(uint16_t port)
{
    FlashChip flash;
    flash.chip = serverchip::serverProject(L"TCP_PLUGIN-CONNECTOR-UID-0", L"bus-tcp");
    serverchip::ServerChip& chip = flash.chip;
    IKV_MutableDatabaseObjectPtr description(entry(L"bench-chip", nullptr, {{L"Name", L"Chip"}}));
    const std::vector<IKV_DatabaseObjectPtr> features{
        entry(L"chip-conn", L"Connector", {{L"BusId", L"bus-tcp"}}),
        entry(L"stream", L"TcpIn",
              {{L"PhysicalConnector", L"chip-conn"}, {L"address", L"127.0.0.1"}, {L"port", std::to_wstring(port)},
               {L"FeatureType", L"Stream"}, {L"ProtocolDirection", L"In"}}),
        entry(L"serial-one", L"SerialOneMessenger",
              {{L"Dependency", L"stream"}, {L"FeatureType", L"Messenger"}, {L"User", L"true"}, {L"Raw", L"stream"}}),
        entry(L"FlashWrite", L"FlashWrite", {}),
        entry(L"FastFlashWrite", L"FastFlashWrite", {})};
    serverchip::connectComponent(chip, description, features);
    check(IKV_TransactionManagerPtr(chip.project)->CreateTransaction(600000, &flash.transaction), "CreateTransaction");
    for (const wchar_t* uid : {L"FlashWrite", L"FastFlashWrite"})
        check(IKV_ResourcePtr(chip.feature(uid))->JoinTransaction(flash.transaction), "JoinTransaction");
    return flash;
}

struct WriteFigures {
    double seconds = 0;
    unsigned long long wire = 0;
};

// One write of the file by name, as a client does it: the converter loads it, the command runs.
WriteFigures write(boardsim::BoardSimProcess& board, const FlashChip& flash, const wchar_t* key, const std::wstring& file)
{
    const IKV_CommandPtr command(flash.chip.feature(key));
    IKV_ParameterConvertorPtr convertor;
    check(convertor.CreateInstance(L"CKavrelHelper7.ParameterConvertor"), "ParameterConvertor");
    kcl::detail::NewVariantArray given(1);
    V_VT(&given.elements()[0]) = VT_BSTR;
    V_BSTR(&given.elements()[0]) = SysAllocString(file.c_str());
    SAFEARRAY* arguments = given.release();
    SAFEARRAY* converted = nullptr;
    check(convertor->ConvertParameters(command, arguments, &converted), "ConvertParameters");
    const unsigned long long before = pipeTotal(board);
    const auto start = std::chrono::steady_clock::now();
    SAFEARRAY* results = nullptr;
    check(command->Execute(flash.transaction, converted, &results), "Execute");
    WriteFigures figures{seconds(std::chrono::steady_clock::now() - start), pipeTotal(board) - before};
    SafeArrayDestroy(results);
    SafeArrayDestroy(converted);
    SafeArrayDestroy(arguments);
    return figures;
}

// A connection of the TCP plug-in of this process (its exports through the plug-in host) to the
// simulator's data port, open while the object lives.
class PluginLink {
public:
    explicit PluginLink(boardsim::BoardSimProcess& board)
    {
        CKavrel::PluginProxy::loadFiles({servertest::besideTestProgram(L"Ethernet.ckvp")});
        if (CKavrel::PluginProxy::getNumberOfPlugins() == 0) {
            std::fprintf(stderr, "Ethernet.ckvp did not load\n");
            std::exit(1);
        }
        m_plugin = CKavrel::PluginProxy::getPlugin(0);
        m_connection = m_plugin->allocateConnection(0, 0);
        set(L"address", L"127.0.0.1");
        set(L"port", std::to_wstring(board.dataPort()));
        m_plugin->connect(m_connection);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (board.query("pipe connected") != "1") {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "the simulator never took the plug-in's connection\n");
                std::exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~PluginLink()
    {
        try {
            m_plugin->disconnect(m_connection);
            m_plugin->releaseConnection(m_connection);
        } catch (...) {
            // the figures are taken; the plug-in goes with the list
        }
        m_plugin = nullptr;
        CKavrel::PluginProxy::unloadAll();
    }
    PluginLink(const PluginLink&) = delete;
    PluginLink& operator=(const PluginLink&) = delete;

    void write(const std::string& bytes, int timeoutMs)
    {
        m_plugin->streamWrite(m_connection, reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()), timeoutMs);
    }

private:
    void set(const wchar_t* name, const std::wstring& value)
    {
        const int count = m_plugin->getPropertyCount(m_connection);
        for (int i = 0; i < count; ++i)
            if (m_plugin->getProperty(m_connection, i).first == name) {
                m_plugin->setProperty(m_connection, i, name, value.c_str());
                return;
            }
        std::fprintf(stderr, "the TCP plug-in has no property %ls\n", name);
        std::exit(1);
    }

    CKavrel::PluginPtr m_plugin;
    int m_connection = -1;
};

// The link's plug-in alone: `count` bytes in one write through its export, timed until the
// simulator has taken them.
double rawSeconds(boardsim::BoardSimProcess& board, PluginLink& link, unsigned long long count)
{
    const unsigned long long before = pipeTotal(board);
    const std::string bytes(static_cast<size_t>(count), '\0');
    const auto start = std::chrono::steady_clock::now();
    link.write(bytes, 30000);
    while (pipeTotal(board) - before < count)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return seconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const size_t kilobytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const size_t size = kilobytes * 1024;
    const std::wstring file = writeHexFile(size);
    std::printf("flash: a %zu-byte Intel HEX image through CKavrel.exe, the byte pipe paced at %lu baud\n", size, kBaud);
    WriteFigures figures[2];
    const wchar_t* const keys[] = {L"FlashWrite", L"FastFlashWrite"};
    double raw[2] = {0, 0};
    {
        boardsim::BoardSimProcess board;
        board.query("chip add 37");
        board.query("flash add 37");
        board.query("flash serial-one 37");
        board.query("pipe rate " + std::to_string(kBytesPerSecond));
        {
            const FlashChip flash = connect(board.dataPort());
            for (int i = 0; i < 2; ++i)
                figures[i] = write(board, flash, keys[i], file);
            flash.transaction->Close();
            flash.chip.project->Disconnect();
        }
        // The simulator serves one host connection at a time: the project has let go of it.
        board.query("flash serial-one 37");
        board.query("pipe echo off");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        try {
            PluginLink link(board);
            for (int i = 0; i < 2; ++i)
                raw[i] = rawSeconds(board, link, figures[i].wire);
        } catch (const kcl::Exception& failure) {
            std::fprintf(stderr, "the TCP plug-in failed: %ls\n", static_cast<const wchar_t*>(failure.message()));
            return 1;
        }
    }
    for (int i = 0; i < 2; ++i) {
        const double imageRate = static_cast<double>(size) / figures[i].seconds;
        const double wireRate = static_cast<double>(figures[i].wire) / figures[i].seconds;
        const double rawRate = static_cast<double>(figures[i].wire) / raw[i];
        std::printf("  %ls: %.2f s; image %.0f bytes/s, wire %.0f bytes/s (%llu bytes), raw %.0f bytes/s; "
                    "wire/raw %.2f (goal at least 0.9)\n",
                    keys[i], figures[i].seconds, imageRate, wireRate, figures[i].wire, rawRate, wireRate / rawRate);
    }
    CoUninitialize();
    return 0;
}
