// Whether the chip database's scripts are offered at all, and how long one validity check may
// run: the start-up profile's [ScriptRunner] "DatabaseScripts" (1, 0 turns them off) and
// "ValidityTimeLimit" (milliseconds, 5000).
#pragma once

#include "Zcm/CompMgrImp.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"

namespace ScriptRunner {

struct ScriptRunnerSettings {
    bool databaseScripts = true;
    unsigned long validityTimeLimitMs = 5000;
};

// The defaults without a start-up profile.
ScriptRunnerSettings settingsFrom(ztk::iprofile* startup);
// The application's (interface 69) start-up profile's.
ScriptRunnerSettings readSettings(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

} // namespace ScriptRunner
