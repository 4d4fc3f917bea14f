/*
 * Offers a copy of the caller's bytes under a single clipboard format, for the clipboard or a
 * drag. The constructor fixes the format, and putData caches a block under it. Call putData before
 * doDragDrop, so that the drag has something to offer.
 */
#include <cstring>

#include "Zfw/Mfc/OleDragDrop.h"

namespace Zfw {
namespace Mfc {

namespace {

// Runs in the initialiser list, so an object with format 0 never comes into being. A failed name
// registration also gives 0 and ends here.
UINT validFormat(UINT format)
{
    if (format == 0)
        throw OleDataSource::Exception(OleDataSource::Exception::invalid_format);
    return format;
}

} // namespace

OleDataSource::OleDataSource(const ztk::string& formatName)
    : format(validFormat(::RegisterClipboardFormatA(formatName.c_str()))), valid(true)
{
}

OleDataSource::OleDataSource(UINT format) : format(validFormat(format)), valid(true) {}

void OleDataSource::putData(const void* data, size_t size)
{
    if (!valid)
        throw Exception(Exception::no_valid_format);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
    void* bytes = block ? ::GlobalLock(block) : nullptr;
    if (!bytes) {
        if (block)
            ::GlobalFree(block);
        throw ztk::memory_exception(ztk::memory_exception::allocation_failed, "");
    }
    if (size)
        std::memcpy(bytes, data, size);
    ::GlobalUnlock(block);
    // The data source takes over the block and frees it later, so it must be unlocked by now and
    // not be freed here.
    CacheGlobalData(static_cast<CLIPFORMAT>(format), block);
}

DROPEFFECT OleDataSource::doDragDrop(DWORD allowedEffects, LPCRECT startRect, COleDropSource* dropSource)
{
    return DoDragDrop(allowedEffects, startRect, dropSource);
}

} // namespace Mfc
} // namespace Zfw
