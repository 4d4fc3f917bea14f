/*
 * Creates the named mutex once per process and lets Lock hold it for a scope.
 */
#include "LibraryMutex.h"

#include "cmn/SystemError.h"

#include <stdexcept>

namespace dbo {

namespace {

constexpr wchar_t kMutexName[] = L"4aaf11dd-a212-415f-9d6e-5a5c921c6463";

} // namespace

// FALSE leaves the new mutex unowned, so that creating it blocks nobody.
LibraryMutex::LibraryMutex() : m_handle(CreateMutexW(nullptr, FALSE, kMutexName)) {}

LibraryMutex::~LibraryMutex()
{
    if (m_handle)
        CloseHandle(m_handle);
}

LibraryMutex& LibraryMutex::instance()
{
    static LibraryMutex mutex;
    return mutex;
}

// When this constructor throws, the destructor does not run, so a mutex that was not obtained is
// never released.
LibraryMutex::Lock::Lock()
{
    const HANDLE handle = instance().m_handle;
    if (!handle)
        throw cmn::SystemError("the database files' mutex could not be created", ERROR_INVALID_HANDLE);
    switch (WaitForSingleObject(handle, kWaitLimitMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        return;
    case WAIT_TIMEOUT:
        throw std::runtime_error("timed out waiting for another process to write the database");
    default:
        cmn::throwLastError("waiting for the database files' mutex failed");
    }
}

// Windows lets only the owning thread release a mutex, so a Lock must end on the thread that made
// it.
LibraryMutex::Lock::~Lock()
{
    ReleaseMutex(instance().m_handle);
}

} // namespace dbo
