/*
 * Creates the shared ConsoleWindows on the first call and returns it.
 */
#include "ConsoleWindows.h"

namespace Console {

ConsoleWindows& consoleWindows()
{
    static ConsoleWindows windows;
    return windows;
}

} // namespace Console
