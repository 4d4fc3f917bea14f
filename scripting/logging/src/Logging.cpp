// The Logging library's module, its presence marker and its entry points.
#include <DllServerExports.h>

#include "FileLoggerImp.h"

namespace {

// {B5A7DBF8-99D0-45AB-94A7-1C6DADBDD2E7}
constexpr GUID kAppId = {0xb5a7dbf8, 0x99d0, 0x45ab, {0x94, 0xa7, 0x1c, 0x6d, 0xad, 0xbd, 0xd2, 0xe7}};
constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, L"Logging", L"Logging.DLL"};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_FileLogger, logger::FileLoggerImp)
END_OBJECT_MAP()

class CLoggingModule : public ATL::CAtlDllModuleT<CLoggingModule> {
public:
    CLoggingModule() : CAtlDllModuleT({ObjectMap, &LIBID_LoggingLib, &kAppIdRegistration}) {}
};

CLoggingModule _AtlModule;

// A named mutex, owned from the start and held while the library is loaded: it shows that the
// library is loaded in some process. Nothing waits on it.
class PresenceMarker {
public:
    PresenceMarker() : m_mutex(CreateMutexW(nullptr, TRUE, L"d7990277-f9c1-48e5-a45e-9c3c845c8321")) {}
    ~PresenceMarker()
    {
        if (m_mutex)
            CloseHandle(m_mutex);
    }
    PresenceMarker(const PresenceMarker&) = delete;
    PresenceMarker& operator=(const PresenceMarker&) = delete;

private:
    HANDLE m_mutex;
};

PresenceMarker g_presence;

} // namespace

SCRIPTING_DLL_SERVER_EXPORTS(_AtlModule)
