// The register document's computed columns, shared by its grid and its CSV file: "ChipID" (the
// "Name" of the entry's electronic component) and "Bitfield" (a bit field's range, "5" or
// "0-7"; empty for a register).
#pragma once

#include "model/Register.h"

#include <string>

namespace RegisterDocument {

// True with the cell text for "ChipID" and "Bitfield"; false for any other column.
bool documentSpecialProperty(const std::string& column, ztk::string& text,
                             const ztk::auto_ptr<KavrelCtrls::Register>& entry);

} // namespace RegisterDocument
