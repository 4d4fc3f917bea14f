// The script runner module's state: the component manager it was handed and the scripts whose
// validity function ran out of time (not run again in this process). GUI thread only.
#pragma once

#include <string>

#include "Zcm/CompMgrImp.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace ScriptRunner {

const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager();
void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);

bool timedOutBefore(const std::wstring& scriptUid);
void rememberTimedOut(const std::wstring& scriptUid);

ztk::string moduleString(unsigned int id);

} // namespace ScriptRunner
