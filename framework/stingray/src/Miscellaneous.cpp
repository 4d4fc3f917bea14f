/*
 * Provides small helpers around the Stingray toolkit: a bar id for a frame, a copy of a tab
 * record, and bitmaps mapped to the system colours, taken from a resource or a file. For a file,
 * the data is read into memory, its layout is worked out, the colours are mapped and the bitmap is
 * created, and the first step that fails ends the work with false.
 */
#include "Zfw/Stingray/Miscellaneous.h"

#include <stingray.h>

#include <cstring>
#include <vector>

#include "SysColorDib.h"

namespace Zfw {
namespace Stingray {

namespace {

bool loadMappedDib(CBitmap& bitmap, std::vector<BYTE>& block)
{
    DibLayout layout;
    if (!describeDib(block, layout))
        return false;
    mapSysColors(block, layout);
    return createDibBitmap(bitmap, block, layout);
}

bool readFile(const char* path, std::vector<BYTE>& block)
{
    CFile file;
    try {
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
            return false;
        BITMAPFILEHEADER fileHeader;
        // 0x4D42 is "BM" read as a little-endian word, the mark at the start of a bitmap file.
        if (file.Read(&fileHeader, sizeof fileHeader) != sizeof fileHeader || fileHeader.bfType != 0x4D42)
            return false;
        const ULONGLONG length = file.GetLength();
        // The first test keeps the unsigned subtraction from wrapping around. What follows the
        // header may be up to 64 MiB.
        if (length < sizeof fileHeader || length - sizeof fileHeader > 64u * 1024 * 1024)
            return false;
        block.resize(size_t(length - sizeof fileHeader));
        return file.Read(block.data(), UINT(block.size())) == block.size();
    } catch (CException* error) {
        error->Delete();
        return false;
    }
}

} // namespace

UINT Miscellaneous::getUniqueBarID(CFrameWnd* frame, UINT start)
{
    return SECControlBar::GetUniqueBarID(frame, start);
}

// A zero record gives a zeroed result; any other value must be the address of at least sizeof
// info.words readable bytes.
Mfc::TabInfo Miscellaneous::extractTabInfo(LPARAM record)
{
    Mfc::TabInfo info{};
    if (record)
        std::memcpy(info.words, reinterpret_cast<const void*>(record), sizeof info.words);
    return info;
}

bool Miscellaneous::loadSysColorBitmap(CBitmap& bitmap, const char* resourceName)
{
    return stingray::foundation::SECLoadSysColorBitmap(bitmap, resourceName) != FALSE;
}

bool Miscellaneous::loadSysColorBitmapFromFile(CBitmap& bitmap, const char* path)
{
    std::vector<BYTE> block;
    return readFile(path, block) && loadMappedDib(bitmap, block);
}

} // namespace Stingray
} // namespace Zfw
