/*
 * Shares text records between cells, keyed by text and style. The cache holds one counted
 * reference to each record it accepts, and a record points back to its cache so that its
 * destructor can remove the entry.
 */
#include "zfw/ctrl/TextCache.h"

namespace Zfw::Ctrl {

PureTextData::PureTextData(const string& text_, bool bold_, bool italic_)
    : text(text_), length(text_.size()), bold(bold_), italic(italic_)
{
}

PureTextData::~PureTextData()
{
    if (m_set)
        m_set->erase(this);
}

void PureTextData::release()
{
    if (--m_refCount == 0)
        delete this;
}

TextCache::~TextCache()
{
    // Cells may still share a record: the set lets go of its reference only.
    auto records = std::move(m_records);
    // The back pointer is cleared before release, so a record deleted here does not call erase on
    // the dying cache.
    for (auto& [key, record] : records) {
        record->m_set = nullptr;
        record->release();
    }
}

PureTextData* TextCache::find(const string& text, bool bold, bool italic) const
{
    // Style is 0 to 3: bold italic gives 1 + 2 = 3.
    auto found = m_records.find(Key(text, (bold ? 1 : 0) + (italic ? 2 : 0)));
    return found == m_records.end() ? nullptr : found->second;
}

void TextCache::insert(PureTextData* record)
{
    auto [place, added] = m_records.emplace(Key(record->text, record->styleIndex()), record);
    // A duplicate key leaves the new record uncached and its count unchanged.
    if (!added)
        return;
    record->m_set = this;
    record->cached = true;
    record->addRef();
}

void TextCache::erase(PureTextData* record)
{
    auto found = m_records.find(Key(record->text, record->styleIndex()));
    if (found != m_records.end() && found->second == record)
        m_records.erase(found);
    record->m_set = nullptr;
}

} // namespace Zfw::Ctrl
