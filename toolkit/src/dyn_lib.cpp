/*
 * Loads a DLL on request, looks up its exports and can free it on destruction; a lookup before
 * load throws.
 */
#include "ztk/dyn_lib.h"

#include <windows.h>

namespace ztk {

dyn_lib::dyn_lib(const string& file_name, bool unload_on_destruction)
    : m_file_name(file_name), m_module(nullptr), m_unload_on_destruction(unload_on_destruction)
{
}

dyn_lib::~dyn_lib()
{
    // Without the flag the module stays loaded, so addresses taken from it outlive this object.
    if (m_unload_on_destruction)
        unload();
}

void dyn_lib::load()
{
    // Windows counts loads, so a second LoadLibraryA would need a second FreeLibrary.
    if (m_module)
        return;
    m_module = LoadLibraryA(m_file_name.c_str());
    if (!m_module)
        throw exception(exception::cannot_load, m_file_name.c_str());
}

void dyn_lib::unload()
{
    if (m_module) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
}

void* dyn_lib::get_proc_addr(const string& name) const
{
    if (!m_module)
        throw exception(exception::cannot_load, m_file_name.c_str());
    FARPROC address = GetProcAddress(m_module, name.c_str());
    if (!address)
        throw exception(exception::procedure_not_found, m_file_name.c_str());
    return reinterpret_cast<void*>(address);
}

} // namespace ztk
