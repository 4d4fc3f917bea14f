// The library's named clipboard formats, registered with the clipboard on first use.
#pragma once

#include "ControlsApi.h"

namespace KavrelCtrls {

inline constexpr const char* registersCopyFormatName = "Registers.xml-copy&paste.kavrelclip";
inline constexpr const char* registersDragFormatName = "Registers.xml.-drag&drop.kavrelclip";
inline constexpr const char* registerGroupsDragFormatName = "RegisterGroups.xml.-drag&drop.kavrelclip";

// Copy, cut and paste of registers.
KAVRELCTRLS_API unsigned int registersCopyFormat();
// Dragged register rows.
KAVRELCTRLS_API unsigned int registersDragFormat();
// Dragged group rows.
KAVRELCTRLS_API unsigned int registerGroupsDragFormat();

} // namespace KavrelCtrls
