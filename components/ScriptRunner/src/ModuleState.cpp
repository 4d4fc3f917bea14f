#include "ModuleState.h"

#include <set>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace ScriptRunner {

namespace {

ztk::auto_ptr<Zcm::CompMgrImp> g_componentManager;
std::set<std::wstring> g_timedOut;

} // namespace

const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager()
{
    return g_componentManager;
}

void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    g_componentManager = manager;
}

bool timedOutBefore(const std::wstring& scriptUid)
{
    return g_timedOut.count(scriptUid) != 0;
}

void rememberTimedOut(const std::wstring& scriptUid)
{
    g_timedOut.insert(scriptUid);
}

ztk::string moduleString(unsigned int id)
{
    char text[256] = {};
    ::LoadStringA(reinterpret_cast<HINSTANCE>(&__ImageBase), id, text, sizeof text);
    return text;
}

} // namespace ScriptRunner
