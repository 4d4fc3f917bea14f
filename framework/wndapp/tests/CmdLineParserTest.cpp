/*
 * Feeds command lines through MFC's parsing into CmdLineParser and checks which commands and
 * arguments it has collected. A switch opens a command, and the arguments after it belong to that
 * command until the next switch. Names are matched without regard to case. A refused argument
 * surfaces as an exception, which the parse helper turns into text so that the tests can look at
 * the parser's state afterwards.
 */
#include <gtest/gtest.h>

#include "Zfw/Mfc/App/CmdLineParser.h"

using Zfw::Mfc::App::CmdLineParser;

namespace {

using Params = std::vector<ztk::string>;

// An empty error means that the parse went through. The parser is kept in either case, with
// whatever it had collected before an exception.
struct Parsed {
    ztk::auto_ptr<CmdLineParser> parser{new CmdLineParser};
    ztk::string error;
};

Parsed parse(const char* commandLine)
{
    Parsed result;
    try {
        CWinApp::ParseCommandLineText(commandLine, *result.parser);
    } catch (const CmdLineParser::CmdLineParseError& e) {
        result.error = e.get_message();
    }
    return result;
}

} // namespace

TEST(CmdLineParser, SwitchesCollectTheArgumentsAfterThem)
{
    struct Case {
        const char* line;
        std::vector<std::pair<const char*, Params>> commands;
        std::vector<const char*> absent;
    } cases[] = {
        {"-Document a.txt b.txt -Project p.prj", {{"Document", {"a.txt", "b.txt"}}, {"Project", {"p.prj"}}}, {"Other"}},
        {"-document x -DOCUMENT y", {{"Document", {"x", "y"}}, {"document", {"x", "y"}}}, {"Project"}},
        {"/Project", {{"Project", {}}, {"project", {}}}, {"Document"}},
        {"-Document a -Project p -Document b", {{"Document", {"a", "b"}}, {"Project", {"p"}}}, {}},
        {"-Document \"C:\\my files\\a b.txt\"", {{"Document", {"C:\\my files\\a b.txt"}}}, {}},
        {"", {}, {"Document", "Project"}},
    };
    // A repeated switch adds to its command: "-Document a -Project p -Document b" gives Document a
    // and b, and Project p. A switch without arguments, such as "/Project", is set but has an
    // empty list.
    for (const Case& c : cases) {
        Parsed parsed = parse(c.line);
        EXPECT_EQ(parsed.error, "") << c.line;
        for (const auto& [name, params] : c.commands) {
            EXPECT_TRUE(parsed.parser->isCommandSet(name)) << c.line << " / " << name;
            EXPECT_EQ(parsed.parser->getCommandParams(name), params) << c.line << " / " << name;
        }
        for (const char* name : c.absent)
            EXPECT_FALSE(parsed.parser->isCommandSet(name)) << c.line << " / " << name;
    }
}

TEST(CmdLineParser, PlainArgumentBeforeAnySwitchStopsTheParse)
{
    // The exception ends the parse at a.txt, so the -Document switch behind it is never reached.
    Parsed parsed = parse("a.txt -Document b.txt");
    EXPECT_EQ(parsed.error, "Bad command line syntax. NoActiveComand");
    EXPECT_FALSE(parsed.parser->isCommandSet("Document"));
    // MFC's own parsing did not see the refused argument.
    EXPECT_TRUE(parsed.parser->m_strFileName.IsEmpty());
}

TEST(CmdLineParser, UnknownCommandsAndLaterChanges)
{
    Parsed parsed = parse("-Document a");
    CmdLineParser& parser = *parsed.parser;
    // The unary plus turns each lambda into a plain function pointer, giving both the one type
    // that the braced list needs.
    for (auto call : {+[](CmdLineParser& p) { p.getCommandParams("Project"); },
                      +[](CmdLineParser& p) { p.setCommandParams("Project", {"x"}); }}) {
        try {
            call(parser);
            ADD_FAILURE() << "no error for an unknown command";
        } catch (const CmdLineParser::CmdLineParseError& e) {
            EXPECT_EQ(e.get_message(), "unknown command.");
        }
    }

    parser.setCommand("DOCUMENT"); // an existing command stays as it is
    EXPECT_EQ(parser.getCommandParams("Document"), Params{"a"});
    // Adds to the existing arguments instead of replacing them: a becomes a, b, c.
    parser.setCommandParams("document", {"b", "c"});
    EXPECT_EQ(parser.getCommandParams("Document"), (Params{"a", "b", "c"}));
    parser.setCommand("Project");
    EXPECT_TRUE(parser.isCommandSet("Project"));
    EXPECT_TRUE(parser.getCommandParams("Project").empty());

    parser.setDefaultCommand("Document");
    EXPECT_EQ(parser.getDefaultCommand(), "Document");
}

// The automation and embedding switches also turn the splash off, in any case and after other
// switches.
TEST(CmdLineParser, MfcFieldsAreSetAsMfcSetsThem)
{
    struct Case {
        const char* line;
        BOOL showSplash, embedded, automated;
    } cases[] = {
        {"-Document a.txt", TRUE, FALSE, FALSE},
        {"/Automation", FALSE, FALSE, TRUE},
        {"-Embedding", FALSE, TRUE, FALSE},
        {"-Project p /automation", FALSE, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(c.line);
        EXPECT_EQ(parsed.parser->m_bShowSplash, c.showSplash) << c.line;
        EXPECT_EQ(parsed.parser->m_bRunEmbedded, c.embedded) << c.line;
        EXPECT_EQ(parsed.parser->m_bRunAutomated, c.automated) << c.line;
    }
    // The argument after a switch is both stored for the command and taken by MFC as the file
    // name.
    EXPECT_EQ(parse("-Document a.txt").parser->m_strFileName, "a.txt");
    EXPECT_TRUE(parse("-Automation").parser->isCommandSet("Automation"));
}
