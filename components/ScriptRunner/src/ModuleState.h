// The script runner module's description and its state: the component manager it was handed and
// the scripts whose validity function ran out of time (not run again in this process). GUI
// thread only.
#pragma once

#include <string>

#include "ScriptRunnerResources.h"

#include "Zfw/Mfc/ModuleFrame.h"

namespace ScriptRunner {

struct ScriptRunnerModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0xD91C27DC, {7, 4, 0, 0}, IDS_SCRIPTRUNNER_NAME, IDS_SCRIPTRUNNER_DESCRIPTION};
};

using ScriptRunnerState = Zfw::Mfc::ModuleState<ScriptRunnerModule>;

inline const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager() { return ScriptRunnerState::componentManager(); }

bool timedOutBefore(const std::wstring& scriptUid);
void rememberTimedOut(const std::wstring& scriptUid);

} // namespace ScriptRunner
