// The registration switches of a server's command line, and the LocalServer32 command.
#include <gtest/gtest.h>

#include <atlcom.h>

namespace atltest {
namespace {

using ATL::ServerCommand;

// A switch counts only as a whole word right after '-' or '/', in any case: "/RegServer\tmore"
// matches because the tab ends the word, while "/RegServerX" and "/Reg" do not.
TEST(AtlCommandLine, SwitchesAreWordsAfterADashOrSlash)
{
    struct Case {
        const wchar_t* commandLine;
        ServerCommand expected;
    };
    // Inputs that hold no switch, including the empty and the null command line, are expected to
    // mean an ordinary run. The later rows show that a dash inside the path does not stop the
    // scan, and that an unknown switch is passed over until a known one follows.
    const Case cases[] = {
        {L"server.exe /regserver", ServerCommand::registerServer},
        {L"server.exe -REGSERVER and more", ServerCommand::registerServer},
        {L"server.exe /RegServer\tmore", ServerCommand::registerServer},
        {L"server.exe -UnregServer", ServerCommand::unregisterServer},
        {L"server.exe regserver", ServerCommand::run},
        {L"server.exe /RegServerX", ServerCommand::run},
        {L"server.exe /Reg", ServerCommand::run},
        {L"server.exe -Embedding", ServerCommand::run},
        {L"server.exe /", ServerCommand::run},
        {L"", ServerCommand::run},
        {nullptr, ServerCommand::run},
        // A '-' or '/' in the program path is scanned like any other.
        {L"C:\\my-tools/server.exe /RegServer", ServerCommand::registerServer},
        {L"C:\\regserver-x\\server.exe", ServerCommand::run},
        // The first word found decides.
        {L"server.exe /UnregServer /RegServer", ServerCommand::unregisterServer},
        {L"server.exe -RegServer -UnregServer", ServerCommand::registerServer},
        {L"server.exe -Embedding /RegServerX -unregserver", ServerCommand::unregisterServer},
    };
    for (const Case& c : cases) {
        // Only the trace text replaces the null; the scan below still receives the null pointer
        // itself.
        SCOPED_TRACE(c.commandLine ? c.commandLine : L"(null)");
        EXPECT_EQ(c.expected, ATL::scanServerCommandLine(c.commandLine));
    }
}

// The three cases are a path without blanks, which stays bare, one with a blank, which gains
// quotes, and one already quoted, which must not gain a second pair.
TEST(AtlCommandLine, LocalServerCommandQuotesAPathWithBlanks)
{
    EXPECT_EQ(L"C:\\bin\\server.exe", ATL::localServerCommand(L"C:\\bin\\server.exe"));
    EXPECT_EQ(L"\"C:\\Program Files\\Kit\\server.exe\"", ATL::localServerCommand(L"C:\\Program Files\\Kit\\server.exe"));
    EXPECT_EQ(L"\"C:\\Kit Two\\server.exe\"", ATL::localServerCommand(L"\"C:\\Kit Two\\server.exe\""));
}

} // namespace
} // namespace atltest
