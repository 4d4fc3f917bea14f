// The AMD display library loaded at run time, its eight entry points bound and ADL started;
// destroying it ends ADL and frees the library.
#pragma once

#include <adl.h>

#include <windows.h>

namespace CKavrel {

class AdlLibrary {
public:
    // Throws kvp::StatusError with the status KVP_Initialize returns.
    AdlLibrary();
    ~AdlLibrary();
    AdlLibrary(const AdlLibrary&) = delete;
    AdlLibrary& operator=(const AdlLibrary&) = delete;

    ADL_ADAPTER_NUMBEROFADAPTERS_GET numberOfAdapters = nullptr;
    ADL_ADAPTER_ADAPTERINFO_GET adapterInfo = nullptr;
    ADL_DISPLAY_DISPLAYINFO_GET displayInfo = nullptr;
    ADL_ADAPTER_ACTIVE_GET active = nullptr;
    ADL_DISPLAY_NATIVEAUXCHANNEL_ACCESS auxAccess = nullptr;
    ADL_DISPLAY_DDCBLOCKACCESS_GET ddcBlockAccess = nullptr;

private:
    template <class Function>
    Function bind(const char* name) const
    {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    void release();

    HMODULE m_module = nullptr;
    ADL_MAIN_CONTROL_CREATE m_create = nullptr;
    ADL_MAIN_CONTROL_DESTROY m_destroy = nullptr;
    bool m_started = false;
};

// Memory that ADL allocates through the plug-in's callback, given back to the same heap.
struct AdlMemory {
    void* bytes = nullptr;
    AdlMemory() = default;
    ~AdlMemory();
    AdlMemory(const AdlMemory&) = delete;
    AdlMemory& operator=(const AdlMemory&) = delete;
};

} // namespace CKavrel
