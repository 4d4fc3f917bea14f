#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/ResSwitcher.h"

namespace Zfw {
namespace Mfc {
namespace App {

// A string of this library's own table (empty when missing).
inline CString ownString(UINT id)
{
    ResSwitcher ownResources;
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
