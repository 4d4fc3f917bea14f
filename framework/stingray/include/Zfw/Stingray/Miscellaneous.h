#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/TabCtrl.h"
#include "Zfw/Stingray/ZfwStingrayExport.h"

namespace Zfw {
namespace Stingray {

// Helpers of the framework's MFC binding: free bar ids and bitmaps whose grey shades follow the
// current system colours.
class ZFWSTINGRAY_API Miscellaneous {
public:
    Miscellaneous& operator=(const Miscellaneous&) { return *this; }

    // A control-bar id not used in the frame, from start on.
    static UINT getUniqueBarID(CFrameWnd* frame, UINT start);
    // record: the address of five 32-bit words, copied in order.
    static Mfc::TabInfo extractTabInfo(LPARAM record);
    // A bitmap resource (resource module first, then the libraries) with black, dark grey, light
    // grey and white replaced by the button text, shadow, face and highlight colours.
    static bool loadSysColorBitmap(CBitmap& bitmap, const char* resourceName);
    // The same for a .bmp file. False for an unreadable, short or malformed file (every size is
    // checked against the file) or when the bitmap cannot be made; bitmap may then hold a
    // created but empty bitmap.
    static bool loadSysColorBitmapFromFile(CBitmap& bitmap, const char* path);
};

} // namespace Stingray
} // namespace Zfw
