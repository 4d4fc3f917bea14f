// A string of the resources of the module that calls it (the editors link this library each).
#pragma once

#include "Zfw/Mfc/ResSwitcher.h"
#include "ztk/string.h"

namespace EditPanes {

inline ztk::string moduleString(unsigned int id)
{
    const Zfw::Mfc::ResSwitcher resources;
    CString text;
    text.LoadString(id);
    return ztk::string(static_cast<const char*>(text));
}

} // namespace EditPanes
