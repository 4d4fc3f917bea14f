/*
 * Keeps timed-out scripts' UIDs in an unlocked set that only grows; adding one twice changes
 * nothing.
 */
#include "ModuleState.h"

#include <set>

namespace ScriptRunner {

namespace {

std::set<std::wstring> g_timedOut;

} // namespace

bool timedOutBefore(const std::wstring& scriptUid)
{
    return g_timedOut.count(scriptUid) != 0;
}

void rememberTimedOut(const std::wstring& scriptUid)
{
    g_timedOut.insert(scriptUid);
}

} // namespace ScriptRunner
