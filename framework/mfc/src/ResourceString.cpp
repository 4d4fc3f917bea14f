/*
 * Reads a string resource through MFC's CString and copies it into the framework's string type.
 */
#include "ResourceString.h"

#include <afxwin.h>

namespace Zfw {
namespace Mfc {

ztk::string loadResourceString(unsigned int stringId)
{
    CString text;
    if (!text.LoadString(stringId))
        return ztk::string();
    return ztk::string(static_cast<const char*>(text));
}

} // namespace Mfc
} // namespace Zfw
