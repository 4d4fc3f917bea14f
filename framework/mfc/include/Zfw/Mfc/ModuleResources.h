// The strings and icons of the module whose code calls these (inline: compiled into each module,
// so ResSwitcher makes that module's resources current).
#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/ResSwitcher.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// A string of the module's own resources.
inline ztk::string moduleString(unsigned int id)
{
    const ResSwitcher resources;
    CString text;
    text.LoadString(id);
    return ztk::string(static_cast<const char*>(text));
}

// A 16 x 16 icon of the module's own resources; a shared image, never destroyed.
inline HICON moduleIcon(unsigned int id)
{
    const ResSwitcher resources;
    return static_cast<HICON>(LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, LR_SHARED));
}

} // namespace Mfc
} // namespace Zfw
