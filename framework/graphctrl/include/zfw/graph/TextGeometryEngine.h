#pragma once

#include <afxwin.h>

#include "zfw/graph/String.h"

namespace Zfw::Graph::TextSize {

// Measures texts for the diagram items' labels.
class ZFW_GRAPHCTRL_API TextGeometryEngine {
public:
    TextGeometryEngine() = default;
    TextGeometryEngine(const TextGeometryEngine&) = default;
    TextGeometryEngine& operator=(const TextGeometryEngine&) = default;
    virtual ~TextGeometryEngine();

    // The text's extent with the font on the context; without a context on the library's own
    // measuring context; without a font with the context's current (or default) font.
    static CSize getTextSize(CDC* dc, CFont* font, const string& text);
};

} // namespace Zfw::Graph::TextSize
