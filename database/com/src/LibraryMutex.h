// The library's named mutex "4aaf11dd-a212-415f-9d6e-5a5c921c6463". It exists while the library
// is loaded in some process, and it serialises, across processes and threads, everything that
// writes the repository folder's database files: the check and regeneration of the compiled
// file before it is mapped, rebuilds and installations.
#pragma once

#include <windows.h>

namespace dbo {

class LibraryMutex {
public:
    // Holds the mutex for a scope. Waits for another holder at most kWaitLimitMs; a holder that
    // ended without releasing it leaves files that are whole (the compiler moves a complete file
    // into place), so the wait then succeeds.
    class Lock {
    public:
        Lock();
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    };

    static constexpr DWORD kWaitLimitMs = 10 * 60 * 1000;

    // Created by the library's static initialisation.
    static LibraryMutex& instance();

    ~LibraryMutex();
    LibraryMutex(const LibraryMutex&) = delete;
    LibraryMutex& operator=(const LibraryMutex&) = delete;

private:
    LibraryMutex();

    HANDLE m_handle;
};

} // namespace dbo
