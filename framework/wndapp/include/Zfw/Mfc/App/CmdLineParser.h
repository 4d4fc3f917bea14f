#pragma once

#include <afxwin.h>

#include <map>
#include <vector>

#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/exception.h"

namespace Zfw {
namespace Mfc {
namespace App {

// The program's command line as named commands: a switch ("-Name" or "/Name") selects a command,
// the plain arguments after it are its parameters. Names match case-insensitively; the first
// spelling given is kept. Also MFC's command-line info, so MFC's own fields are set as well.
class ZFWMFCWNDAPP_API CmdLineParser : public Zfw::ICmdLine, public CCommandLineInfo {
public:
    class ZFWMFCWNDAPP_API BaseCommand : public ztk::ref_obj {
    public:
        std::vector<ztk::string> params;
    };

    class ZFWMFCWNDAPP_API CmdLineParseError : public ztk::exception {
    public:
        explicit CmdLineParseError(const ztk::string& message);
    };

    CmdLineParser();
    ~CmdLineParser() override;

    bool isCommandSet(const ztk::string& name) const override;
    // Throws CmdLineParseError "unknown command." for a command that is not set.
    std::vector<ztk::string> getCommandParams(const ztk::string& name) override;
    void setCommand(const ztk::string& name) override;
    // Appends to the command's parameters; throws CmdLineParseError "unknown command." for a
    // command that is not set.
    void setCommandParams(const ztk::string& name, const std::vector<ztk::string>& params) override;
    void setDefaultCommand(const ztk::string& name) override;
    const ztk::string& getDefaultCommand() const { return defaultCommand; }

    // A plain argument before any switch throws CmdLineParseError; MFC's own parsing then does
    // not see that argument.
    void ParseParam(const char* param, BOOL isSwitch, BOOL isLast) override;

protected:
    ztk::auto_ptr<BaseCommand> findCommand(const ztk::string& name) const;
    void addCommand(const ztk::string& name, const ztk::auto_ptr<BaseCommand>& command);
    ztk::auto_ptr<BaseCommand> insertCommand(const ztk::string& name);

private:
    std::map<ztk::string, ztk::auto_ptr<BaseCommand>> commands;
    ztk::auto_ptr<BaseCommand> activeCommand;
    ztk::string defaultCommand;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
