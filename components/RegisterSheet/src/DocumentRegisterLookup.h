// One chip's registers as the document load finds them: by address and by exact name. Of two
// registers with one address or one name the later in the chip's "Registers" collection wins
// (the converter's own lookup keeps the first; the two are apart on purpose).
#pragma once

#include "RegisterSheet.h"

#include "CKavrel7Pointers.h"

#include <map>
#include <string>

namespace RegisterDocument {

class RegisterSheet::RegisterLookup : public ztk::ref_obj {
public:
    // The component's database object by its "DBObjectUID"; a missing property or an unknown
    // UID raises the COM error. Addresses that are no number are left out.
    explicit RegisterLookup(const IKV_ElectronicComponentPtr& component);

    // Null when absent.
    IKV_DatabaseObjectPtr findByName(const std::string& name) const;
    IKV_DatabaseObjectPtr findByAddress(unsigned long address) const;
    // Decimal, or hexadecimal after "0x"/"0X", the whole text; null for any other text.
    IKV_DatabaseObjectPtr findByAddressText(const std::string& address) const;

private:
    std::map<unsigned long, IKV_DatabaseObjectPtr> m_byAddress;
    std::map<std::string, IKV_DatabaseObjectPtr> m_byName;
};

} // namespace RegisterDocument
