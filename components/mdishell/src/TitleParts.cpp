/*
 * Sorts the parts as they are added, so joining them is a single pass.
 */
#include "TitleParts.h"

#include <algorithm>

namespace Mdx {

void TitleParts::add(unsigned long order, const ztk::string& text)
{
    // Stops at the first strictly lower order, so equals stay in front: adding 5 to 9, 5, 1 puts
    // it before the 1.
    const auto lower = std::find_if(parts.begin(), parts.end(),
                                    [order](const std::pair<unsigned long, ztk::string>& part) { return part.first < order; });
    parts.insert(lower, std::make_pair(order, text));
}

ztk::string TitleParts::joined() const
{
    ztk::string title;
    for (size_t index = 0; index < parts.size(); ++index)
        title += (index ? " - " : "") + parts[index].second;
    return title;
}

} // namespace Mdx
