/*
 * Turns clipped text fragments into stored records and finds the furthest right highlight edge
 * among a view's entries.
 */
#include "zfw/ctrl/OutputRecords.h"

#include <algorithm>

namespace Zfw::Ctrl {

// A null character pointer or a negative length gives an empty text; a length of -1 would
// otherwise become a huge unsigned count.
StoredTextFragment::StoredTextFragment(const TextFragment& fragment)
    : chars(fragment.chars, fragment.chars ? static_cast<unsigned long>(std::max(fragment.length, 0)) : 0),
      visible(fragment.visible), offsetX(fragment.offsetX), widthPx(fragment.widthPx),
      firstGlyph(fragment.firstGlyph), lastGlyph(fragment.lastGlyph)
{
}

void SubitemSubstringOutputData::storeFragments(const ClipOutput& clip)
{
    for (int i = 0; i < 3; ++i)
        fragments[i] = StoredTextFragment(clip.fragments[i]);
}

// Starting at 0 means that no entries, or just negative edges, yield 0.
int ViewOutputData::maxTextWidth() const
{
    int widest = 0;
    for (const auto& entry : entries)
        widest = std::max(widest, entry->highlightRight);
    return widest;
}

} // namespace Zfw::Ctrl
