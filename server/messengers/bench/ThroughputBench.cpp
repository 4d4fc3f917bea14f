// Throughput of "TcpIn": 1 MiB in 4 KiB writes through the link to boardsim.exe, against the
// TCP plug-in's stream object of this process writing the same pieces, with the board's byte
// pipe paced at one rate for both runs, then unpaced. A run ends when the board has every byte.
#include "PluginHostTestSupport.h"
#include "StreamFakes.h"

#include "MessengerCreationStrings.h"
#include "ServerTestSupport.h"
#include "StreamFactoryImp.h"

#include "boardsim/BoardSimProcess.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Has to be a multiple of kPiece: 1048576 / 4096 gives 256 writes. With a remainder the last whole
// piece would overshoot, and the wait for exactly this total would time out.
constexpr size_t kTotal = 1024 * 1024;
constexpr size_t kPiece = 4096;

// Throws instead of ending the program, so the COM pointers and the board process are cleaned up
// by unwinding before main prints the message.
void check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) {
        const std::wstring text = hosttest::lastErrorText();
        throw std::runtime_error(std::string(what) + " failed: 0x" + std::to_string(static_cast<unsigned long>(hr)) +
                                 " " + std::string(text.begin(), text.end()));
    }
}

// Asks before it looks at the clock, so the board gets at least one query. The reply must equal
// `wanted` as a whole. The 2 ms sleep also limits how finely timeWrites can see the end of a
// transfer.
void waitFor(boardsim::BoardSimProcess& board, const char* query, const std::string& wanted, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (board.query(query) != wanted) {
        if (Clock::now() > deadline)
            throw std::runtime_error(std::string("the board never answered ") + wanted + " to " + query);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Seconds until the board has every byte of 1 MiB written in 4 KiB pieces.
double timeWrites(IKV_Stream* stream, IKV_Transaction* transaction, boardsim::BoardSimProcess& board)
{
    std::vector<unsigned char> bytes(kPiece);
    for (size_t i = 0; i < kPiece; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    const hosttest::Array piece(hosttest::byteArray(bytes));
    // The clock starts once the piece is built and stops after the board's own count is reached,
    // since a Write may return with bytes still on their way. At 1000000 bytes/s the transfer
    // takes about 1.05 s.
    const auto start = Clock::now();
    for (size_t written = 0; written < kTotal; written += kPiece)
        check(stream->Write(transaction, 10000, piece.get()), "Write");
    // Both runs in measure wait for this same figure on one board, so it relies on the count
    // starting afresh with each connection. The 120 s begin after the last write.
    waitFor(board, "pipe total", std::to_string(kTotal), 120);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    double link;
    double plugin;
};

// Makes both runs against one board process, one after the other, each on its own connection. A
// rate of 0 means unpaced.
Figures measure(size_t rate)
{
    Figures figures{};
    boardsim::BoardSimProcess board;
    const std::wstring settings = L"address=127.0.0.1 port=" + std::to_wstring(board.dataPort());

    // The plug-in's own stream object.
    {
        const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::StreamFactoryImp>(0);
        ATL::CComPtr<IKV_Stream> stream;
        check(ATL::CComQIPtr<IKV_StreamFactory>(factory)->Create(hosttest::settings(settings), &stream), "Create");
        waitFor(board, "pipe connected", "1", 10);
        // Sent once the connection is up, and again for the second one, so both runs are paced
        // alike.
        board.query("pipe rate " + std::to_string(rate));
        const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(1);
        check(ATL::CComQIPtr<IKV_Resource>(stream)->JoinTransaction(transaction), "JoinTransaction");
        figures.plugin = timeWrites(stream, transaction, board);
    }
    // The stream was released at the end of the block above. Without this wait, the next check for
    // "1" could be answered by the old connection.
    waitFor(board, "pipe connected", "0", 10);

    // The same through "TcpIn", whose connect makes the plug-in's stream object.
    {
        streamtest::Board chip(L"TcpIn");
        const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::StreamFactoryImp>(0);
        chip.factory->delegate = IKV_StreamFactoryPtr(factory.p);
        // Address and port have to be set before Connect, which opens the connection with them.
        IKV_PropertiesPtr(chip.link)->SetProperty(_bstr_t(L"address"), _bstr_t(L"127.0.0.1"));
        IKV_PropertiesPtr(chip.link)->SetProperty(_bstr_t(L"port"), _bstr_t(std::to_wstring(board.dataPort()).c_str()));
        check(chip.link->Connect(), "Connect");
        waitFor(board, "pipe connected", "1", 10);
        board.query("pipe rate " + std::to_string(rate));
        const ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(2);
        check(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), "JoinTransaction");
        figures.link = timeWrites(IKV_StreamPtr(chip.link), transaction, board);
        check(chip.link->Disconnect(), "Disconnect");
    }
    return figures;
}

void print(const char* title, size_t rate, const Figures& figures, bool withGoal)
{
    const double megabyte = static_cast<double>(kTotal);
    std::printf("%s (%s):\n", title, rate ? (std::to_string(rate) + " bytes/s").c_str() : "unpaced");
    std::printf("  Ethernet.ckvp stream:  %8.3f s  %12.0f bytes/s\n", figures.plugin, megabyte / figures.plugin);
    std::printf("  TcpIn:                 %8.3f s  %12.0f bytes/s\n", figures.link, megabyte / figures.link);
    // Both runs move the same bytes, so the throughput ratio is the inverse ratio of the times:
    // 1.05 s for the plug-in and 1.10 s for the link give 0.955, which meets the goal. A missed
    // goal is only printed and doesn't change the exit code.
    std::printf("  TcpIn / plug-in throughput: %.3f%s\n", figures.plugin / figures.link,
                withGoal ? (figures.plugin / figures.link >= 0.9 ? " (goal at least 0.9: met)" : " (goal at least 0.9: missed)")
                         : "");
}

} // namespace

int main(int argc, char** argv)
{
    // Keeps Windows from showing an error box that would hold up an unattended run.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const size_t rate = argc > 1 ? std::stoul(argv[1]) : 1000000;
    try {
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings());
        CKavrel::PluginProxy::loadFiles({servertest::besideTestProgram(L"Ethernet.ckvp")});
        // The load result is judged by the plug-in count, so a missing DLL is reported here and
        // not as a failing Create later.
        if (CKavrel::PluginProxy::getNumberOfPlugins() == 0)
            throw std::runtime_error("Ethernet.ckvp did not load");
        std::printf("TcpIn throughput: 1 MiB in 4 KiB writes to boardsim.exe\n");
        print("paced", rate, measure(rate), true);
        print("unpaced", 0, measure(0), false);
        // Comes after both measure calls have released their streams and while COM is still
        // initialised.
        CKavrel::PluginProxy::unloadAll();
        CKavrel::setProgramCreationStrings({});
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "messengers_throughput_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
