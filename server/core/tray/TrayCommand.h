// The tray menu's commands: the log settings and the server's log file, the dialogs and the
// forced end of the process.
#pragma once

#include "LogSettings.h"
#include "ObjectModelView.h"

#include <kcl/Log.h>
#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <windows.h>

#include <memory>

namespace CKavrel {

class CKTrayIconWindow;

class TrayCommand : public ztk::ref_obj {
public:
    // Loads the log settings and opens the log when it is enabled.
    TrayCommand(CKTrayIconWindow* window, info::ObjectModelSources sources);
    // Closes the log (its closing line is written).
    ~TrayCommand() override;

    // Creates the log folder (one level) and (re)opens the log with the current settings;
    // a log that cannot be opened leaves none until the next open.
    void openLog();
    void closeLog();
    bool logOpen() const { return m_log != nullptr; }

    // Sets the "Log" popup of the tray menu from the settings: "Enable" and the checked level
    // of each level popup, which are grayed while logging is off.
    void showLogState(HMENU logPopup) const;

    // Carries out a command of the tray menu; unknown ids (0: the menu was dismissed) do nothing.
    void execute(UINT command);

    const Settings& settings() const { return *m_settings; }

private:
    void toggleLog();
    // `level` is the trace or error level; a change reopens the log and is saved.
    void changeLevel(int& level, int value);
    [[noreturn]] void forceShutdown();

    CKTrayIconWindow* m_window;
    info::ObjectModelSources m_sources;
    ztk::auto_ptr<Settings> m_settings;
    std::unique_ptr<kcl::FileLog> m_log;
};

} // namespace CKavrel
