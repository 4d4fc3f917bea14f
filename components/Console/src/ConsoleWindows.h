// The console worksheets as the module's interfaces reach them: opening a component's console
// ("ViewConsole") and telling whether the MDI shell's active worksheet is a console (Save and
// Save As stay disabled then). The console frame installs both; until it does, "ViewConsole"
// opens nothing and no worksheet counts as a console.
#pragma once

#include <functional>

#include "CKavrel7Pointers.h"
#include "Zfw/Mfc/Worksheet.h"
#include "kcl/GIT_Ptr.h"

namespace Console {

struct ConsoleWindows {
    // Opens the component's console or brings it to the front; never throws.
    std::function<void(const kcl::GIT_Ptr<IKV_ElectronicComponent>& component)> open;
    // Whether the worksheet (the MDI shell's active one, never null) is a console.
    std::function<bool(Zfw::Mfc::Worksheet& worksheet)> isConsole;
};

ConsoleWindows& consoleWindows();

} // namespace Console
