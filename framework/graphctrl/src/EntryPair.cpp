/*
 * Pairs an entry with a number and marks the held entry with the pair's flag bits.
 */
#include "zfw/graph/EntryPair.h"

namespace Zfw::Graph {

EntryPair::~EntryPair() = default;

void EntryPair::setEntryAndValue(Entry::Ptr entry, long value)
{
    EntryPair::setEntry(std::move(entry));
    m_value = value;
}

void EntryPair::setEntry(Entry::Ptr entry)
{
    // Clearing comes first, so setting the same entry again leaves its bits on.
    if (m_entry)
        m_entry->clearFlag(m_bits);
    m_entry = std::move(entry);
    if (m_entry)
        m_entry->setFlag(m_bits);
}

void EntryPair::setValue(long value) { m_value = value; }

} // namespace Zfw::Graph
