#pragma once

#include <utility>
#include <vector>

#include "ztk/string.h"

namespace Mdx {

// The parts of the main window's title: highest order first, equal orders in the order added,
// joined by " - ".
class TitleParts {
public:
    void add(unsigned long order, const ztk::string& text);
    void clear() { parts.clear(); }
    ztk::string joined() const;

private:
    std::vector<std::pair<unsigned long, ztk::string>> parts;
};

} // namespace Mdx
