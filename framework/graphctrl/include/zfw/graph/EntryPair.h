#pragma once

#include "zfw/graph/Entry.h"

namespace Zfw::Graph {

// Holds one entry and keeps the pair's flag bits set on it (the focus, the up-selection).
// Letting go clears the bits on the entry held before; the destructor leaves them.
class ZFW_GRAPHCTRL_API EntryPair {
public:
    explicit EntryPair(unsigned long bits) : m_bits(bits) {}
    EntryPair(const EntryPair&) = delete;
    EntryPair& operator=(const EntryPair&) = delete;
    virtual ~EntryPair();
    virtual void setEntryAndValue(Entry::Ptr entry, long value);
    virtual void setEntry(Entry::Ptr entry);
    virtual void setValue(long value);

    const Entry::Ptr& getEntry() const { return m_entry; }
    long getValue() const { return m_value; }
    unsigned long getBits() const { return m_bits; }

private:
    Entry::Ptr m_entry;
    long m_value = 0;
    unsigned long m_bits;
};

} // namespace Zfw::Graph
