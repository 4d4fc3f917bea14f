/*
 * Finds the AMD display library, binds its entry points and starts ADL. The constructor collects
 * the first failure as a status, gives back what it had loaded and throws, so an existing object
 * is always a started one. The destructor and a failed construction share release(), and m_started
 * tells it whether ADL has to be ended first.
 */
#include "AdlLibrary.h"

#include "AmdStatus.h"
#include "kvp/Status.h"

#include <cstdlib>

namespace CKavrel {

namespace {

void* allocate(int size)
{
    return std::malloc(static_cast<size_t>(size));
}

} // namespace

AdlLibrary::AdlLibrary()
{
    m_module = LoadLibraryW(L"atiadlxx.dll");
    if (m_module == nullptr)
        m_module = LoadLibraryW(L"atiadlxy.dll");
    if (m_module == nullptr)
        throw kvp::StatusError(amd_status::LibraryMissing);
    m_create = bind<ADL_MAIN_CONTROL_CREATE>("ADL_Main_Control_Create");
    m_destroy = bind<ADL_MAIN_CONTROL_DESTROY>("ADL_Main_Control_Destroy");
    numberOfAdapters = bind<ADL_ADAPTER_NUMBEROFADAPTERS_GET>("ADL_Adapter_NumberOfAdapters_Get");
    adapterInfo = bind<ADL_ADAPTER_ADAPTERINFO_GET>("ADL_Adapter_AdapterInfo_Get");
    displayInfo = bind<ADL_DISPLAY_DISPLAYINFO_GET>("ADL_Display_DisplayInfo_Get");
    active = bind<ADL_ADAPTER_ACTIVE_GET>("ADL_Adapter_Active_Get");
    auxAccess = bind<ADL_DISPLAY_NATIVEAUXCHANNEL_ACCESS>("ADL_Display_NativeAUXChannel_Access");
    ddcBlockAccess = bind<ADL_DISPLAY_DDCBLOCKACCESS_GET>("ADL_Display_DDCBlockAccess_Get");
    // The order of the checks decides which status is reported, and ADL is started only after
    // every entry point has been found.
    int status = kvp::Success;
    if (!m_create || !m_destroy || !numberOfAdapters || !adapterInfo || !displayInfo || !active)
        status = amd_status::InterfaceMissing;
    else if (!auxAccess)
        status = amd_status::AuxAccessMissing;
    else if (!ddcBlockAccess)
        status = amd_status::DdcAccessMissing;
    else if (m_create(allocate, 1) != adl::ok)
        status = amd_status::NotInitialized;
    if (status != kvp::Success) {
        // The destructor does not run for an object whose constructor throws, so the module is
        // freed here.
        release();
        throw kvp::StatusError(status);
    }
    m_started = true;
}

AdlLibrary::~AdlLibrary()
{
    release();
}

void AdlLibrary::release()
{
    // ADL must end before FreeLibrary, because m_destroy points into the module.
    if (m_started)
        m_destroy();
    m_started = false;
    if (m_module != nullptr)
        FreeLibrary(m_module);
    m_module = nullptr;
}

AdlMemory::~AdlMemory()
{
    std::free(bytes);
}

} // namespace CKavrel
