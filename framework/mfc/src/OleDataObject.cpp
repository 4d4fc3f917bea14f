/*
 * Reads data from an OLE data object by format name or number. getData keeps each block it fetched
 * locked in a list, and the destructor unlocks and frees them all. Callers may therefore use a
 * returned pointer as long as this object lives, but must not free it.
 */
#include "Zfw/Mfc/OleDragDrop.h"

namespace Zfw {
namespace Mfc {

OleDataObject::~OleDataObject()
{
    for (HGLOBAL handle : lockedHandles) {
        ::GlobalUnlock(handle);
        ::GlobalFree(handle);
    }
}

bool OleDataObject::isDataAvailable(const ztk::string& formatName)
{
    // Registering a known name again returns its existing number; 0 means the registration failed
    // and counts as no data.
    const UINT format = ::RegisterClipboardFormatA(formatName.c_str());
    return format != 0 && isDataAvailable(format);
}

bool OleDataObject::isDataAvailable(UINT format)
{
    return IsDataAvailable(static_cast<CLIPFORMAT>(format)) != FALSE;
}

const void* OleDataObject::getData(const ztk::string& formatName)
{
    const UINT format = ::RegisterClipboardFormatA(formatName.c_str());
    return format ? getData(format) : nullptr;
}

// Earlier blocks stay locked: their pointers are valid until the object goes.
const void* OleDataObject::getData(UINT format)
{
    // The fetched block belongs to the caller, so it must be freed here if it cannot be locked.
    HGLOBAL handle = GetGlobalData(static_cast<CLIPFORMAT>(format));
    if (!handle)
        return nullptr;
    const void* bytes = ::GlobalLock(handle);
    if (!bytes) {
        ::GlobalFree(handle);
        return nullptr;
    }
    lockedHandles.push_back(handle);
    return bytes;
}

} // namespace Mfc
} // namespace Zfw
