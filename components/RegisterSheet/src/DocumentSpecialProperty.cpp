/*
 * Computes the text of two grid columns that no plain property holds: one asks the entry's
 * electronic component over COM, the other formats two database properties. The result tells
 * whether the column is handled here, so true with an empty text is a valid answer.
 */
#include "DocumentSpecialProperty.h"

#include "CKavrel7Pointers.h"

#include <boost/format.hpp>

namespace RegisterDocument {

namespace {

// The component's "Name"; empty without a component or name.
ztk::string chipName(const KavrelCtrls::Register& entry)
{
    try {
        // The false attaches the pointer without a further AddRef. A null component leaves the
        // properties pointer null too, which the check below catches.
        const IKV_ElectronicComponentPtr component(entry.getElectronicComponent().get(), false);
        const IKV_PropertiesPtr properties(component);
        BSTR name = nullptr;
        if (!properties || FAILED(properties->GetProperty(_bstr_t(L"Name"), &name)))
            return {};
        // Attaching hands the BSTR to _bstr_t, which frees it on each way out.
        const _bstr_t held(name, false);
        return held.length() ? ztk::string(static_cast<const char*>(held)) : ztk::string();
    } catch (const _com_error&) {
        return {};
    }
}

ztk::string bitRange(const KavrelCtrls::Register& entry)
{
    if (!entry.isBitfield())
        return {};
    const unsigned long start = entry.getDatabaseProperty("StartBit", 0ul);
    const unsigned long end = entry.getDatabaseProperty("EndBit", 0ul);
    // Start 5 and end 5 give "5"; start 0 and end 7 give "0-7".
    const std::string text = start == end ? (boost::format("%1%") % start).str()
                                          : (boost::format("%1%-%2%") % start % end).str();
    return ztk::string(text.c_str());
}

} // namespace

bool documentSpecialProperty(const std::string& column, ztk::string& text,
                             const ztk::auto_ptr<KavrelCtrls::Register>& entry)
{
    if (column == "ChipID") {
        text = chipName(*entry);
        return true;
    }
    if (column == "Bitfield") {
        text = bitRange(*entry);
        return true;
    }
    return false;
}

} // namespace RegisterDocument
