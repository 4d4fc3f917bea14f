// The console worksheets as the module's interfaces reach them: opening a component's console
// ("ViewConsole") and telling whether the MDI shell's active worksheet is a console (Save and
// Save As stay disabled then). The console frame installs both; until it does, "ViewConsole"
// opens nothing and no worksheet counts as a console. The MDI shell's interface (0xA00015)
// reaches isActive as the component manager gives it.
#pragma once

#include <functional>

#include "CKavrel7Pointers.h"
#include "Zcm/Interface.h"
#include "kcl/GIT_Ptr.h"

namespace Console {

inline constexpr unsigned long kMdiShellInterfaceId = 0xA00015;

struct ConsoleWindows {
    // Opens the component's console or brings it to the front; never throws.
    std::function<void(const kcl::GIT_Ptr<IKV_ElectronicComponent>& component)> open;
    // Whether the shell's active worksheet is a console.
    std::function<bool(Zcm::Interface& mdiShell)> isActive;
};

ConsoleWindows& consoleWindows();

} // namespace Console
