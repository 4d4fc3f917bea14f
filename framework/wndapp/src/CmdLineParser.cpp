/*
 * Turns command line arguments into named commands with parameter lists. MFC feeds the arguments
 * in one at a time through ParseParam: a switch selects or creates the active command, and the
 * plain arguments after it are appended to that command. Lookups go through findCommand, which
 * ignores case. Asking for the parameters of a command that was not set throws, so callers check
 * isCommandSet first.
 */
#include "Zfw/Mfc/App/CmdLineParser.h"

#include <mbstring.h>

namespace Zfw {
namespace Mfc {
namespace App {

namespace {

const char* const kUnknownCommand = "unknown command.";
const char* const kNoActiveCommand = "Bad command line syntax. NoActiveComand";

bool sameName(const ztk::string& a, const ztk::string& b)
{
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a.c_str()),
                    reinterpret_cast<const unsigned char*>(b.c_str())) == 0;
}

} // namespace

CmdLineParser::CmdLineParseError::CmdLineParseError(const ztk::string& message) : ztk::exception(message)
{
}

CmdLineParser::CmdLineParser() = default;

CmdLineParser::~CmdLineParser() = default;

ztk::auto_ptr<CmdLineParser::BaseCommand> CmdLineParser::findCommand(const ztk::string& name) const
{
    for (const auto& [key, command] : commands)
        if (sameName(key, name))
            return command;
    return {};
}

void CmdLineParser::addCommand(const ztk::string& name, const ztk::auto_ptr<BaseCommand>& command)
{
    commands[name] = command;
}

// Looking up before adding keeps an existing command and its parameters when the same switch comes
// again in another case.
ztk::auto_ptr<CmdLineParser::BaseCommand> CmdLineParser::insertCommand(const ztk::string& name)
{
    ztk::auto_ptr<BaseCommand> command = findCommand(name);
    if (!command) {
        command = new BaseCommand;
        addCommand(name, command);
    }
    return command;
}

bool CmdLineParser::isCommandSet(const ztk::string& name) const
{
    return static_cast<bool>(findCommand(name));
}

std::vector<ztk::string> CmdLineParser::getCommandParams(const ztk::string& name)
{
    ztk::auto_ptr<BaseCommand> command = findCommand(name);
    if (!command)
        throw CmdLineParseError(kUnknownCommand);
    return command->params;
}

void CmdLineParser::setCommand(const ztk::string& name)
{
    insertCommand(name);
}

// Appends to the list instead of replacing it: a command holding a, given b, then holds a and b.
void CmdLineParser::setCommandParams(const ztk::string& name, const std::vector<ztk::string>& params)
{
    ztk::auto_ptr<BaseCommand> command = findCommand(name);
    if (!command)
        throw CmdLineParseError(kUnknownCommand);
    command->params.insert(command->params.end(), params.begin(), params.end());
}

void CmdLineParser::setDefaultCommand(const ztk::string& name)
{
    defaultCommand = name;
}

void CmdLineParser::ParseParam(const char* param, BOOL isSwitch, BOOL isLast)
{
    if (isSwitch) {
        // A repeated switch makes the earlier command active again, so "/Document a /document b"
        // leaves a and b in one list.
        activeCommand = insertCommand(param);
    } else {
        if (!activeCommand)
            throw CmdLineParseError(kNoActiveCommand);
        activeCommand->params.push_back(param);
    }
    // The base class must see the argument too: it maintains m_bShowSplash, which InitInstance
    // reads.
    CCommandLineInfo::ParseParam(param, isSwitch, isLast);
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
