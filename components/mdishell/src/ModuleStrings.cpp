/*
 * Loads a string resource by id with a ResSwitcher in scope; a failed load gives an empty string.
 */
#include "ModuleStrings.h"

#include <afxwin.h>

#include "Zfw/Mfc/ResSwitcher.h"

namespace Mdx {

ztk::string moduleString(unsigned int id)
{
    Zfw::Mfc::ResSwitcher resources;
    CString text;
    if (!text.LoadString(id))
        return ztk::string();
    return ztk::string(static_cast<LPCSTR>(text));
}

} // namespace Mdx
