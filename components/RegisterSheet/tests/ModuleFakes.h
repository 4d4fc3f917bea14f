// The shell as the register document module sees it, in the test's process: a component that
// serves the shell project (its core project counted per thread) and the application settings
// (a map), registered with a real component manager.
#pragma once

#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Project.h"
#include "Zcm/CompMgrImp.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <string>

namespace sheettest {

class FakeShell : public Zcm::ClassFactory {
public:
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;

    bool servesSettings = true;
    std::map<std::string, std::string> settings;
    // Calls of getCoreProject and of them those not on the thread that built the shell.
    std::atomic<int> coreProjectCalls{0};
    std::atomic<int> foreignThreadCalls{0};
    DWORD guiThread = GetCurrentThreadId();
};

} // namespace sheettest
