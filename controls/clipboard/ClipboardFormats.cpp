#include "clipboard/ClipboardFormats.h"

#include <windows.h>

namespace KavrelCtrls {

unsigned int registersCopyFormat()
{
    static const unsigned int format = RegisterClipboardFormatA("Registers.xml-copy&paste.kavrelclip");
    return format;
}

unsigned int registersDragFormat()
{
    static const unsigned int format = RegisterClipboardFormatA("Registers.xml.-drag&drop.kavrelclip");
    return format;
}

unsigned int registerGroupsDragFormat()
{
    static const unsigned int format = RegisterClipboardFormatA("RegisterGroups.xml.-drag&drop.kavrelclip");
    return format;
}

} // namespace KavrelCtrls
