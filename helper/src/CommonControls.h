// The common controls the helper's dialogs use (list views), registered before a dialog opens.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace CKavrel {

inline void ensureCommonControls()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

} // namespace CKavrel
