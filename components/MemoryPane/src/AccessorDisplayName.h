// The text under which a memory accessor is shown: its "Name", or "Memory", and its range.
#pragma once

#include "CKavrel7Pointers.h"
#include "ztk/string.h"

namespace MemoryPane {

// "<Name> (0x<start>-0x<end>)" in upper-case hexadecimal, or "Memory (0x0-0xFFFF)" without a
// "Name" property. A missing IKV_Properties or a failing call raises _com_error.
ztk::string getAccessorDisplayName(IKV_MemoryAccessor* accessor);

} // namespace MemoryPane
