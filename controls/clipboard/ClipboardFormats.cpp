/*
 * Registers three clipboard formats by name, each on the first call of its function; later calls
 * return the number kept in the function's static.
 */
#include "clipboard/ClipboardFormats.h"

#include <windows.h>

namespace KavrelCtrls {

unsigned int registersCopyFormat()
{
    static const unsigned int format = RegisterClipboardFormatA(registersCopyFormatName);
    return format;
}

unsigned int registersDragFormat()
{
    static const unsigned int format = RegisterClipboardFormatA(registersDragFormatName);
    return format;
}

unsigned int registerGroupsDragFormat()
{
    static const unsigned int format = RegisterClipboardFormatA(registerGroupsDragFormatName);
    return format;
}

} // namespace KavrelCtrls
