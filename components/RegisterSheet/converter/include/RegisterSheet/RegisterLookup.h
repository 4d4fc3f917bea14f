// The converter's index of one chip's registers by address. Of two registers at one address
// the first in the chip's "Registers" collection wins (the document load's own lookup lets
// the later one win; the two are kept apart on purpose).
#pragma once

#include "RegisterSheet/DocumentConverter.h"

#include <map>
#include <string>

namespace RegisterSheet {

class DocumentConverter::RegisterLookup {
public:
    // Takes every register with an "Address" and a "Name" whose address is a number. An element
    // of the collection that is no database object: _com_error E_POINTER.
    explicit RegisterLookup(const IKV_DatabaseObjectPtr& chip);
    virtual ~RegisterLookup() = default;

    // Null when absent.
    IKV_DatabaseObjectPtr findByAddress(unsigned address) const;
    // Null when absent, empty or no number.
    IKV_DatabaseObjectPtr findByAddressText(const std::string& address) const;
    // The first bit field of the register at the address whose name equals the name ignoring
    // case; null when none. With spacesAsUnderscores, a bit field's name is compared with its
    // spaces read as underscores (the form the ".kvd" writer gives names).
    IKV_DatabaseObjectPtr findBitfield(unsigned address, const std::string& name,
                                       bool spacesAsUnderscores = false) const;

private:
    std::map<unsigned, IKV_DatabaseObjectPtr> m_registers;
};

} // namespace RegisterSheet
