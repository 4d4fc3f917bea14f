#pragma once

// The library's own objects, made when it loads.
#include <windows.h>

namespace Zfw::Graph::Library {

UINT selChangedMessage();          // "WM_GRAPH_CTRL_SEL_CHANGED"
UINT repaintMessage();             // "WM_GRAPH_CTRL_REPAINT"
char* defaultToolText();           // "It is default TT text"
HINSTANCE module();                // the library's own module, for its resources

} // namespace Zfw::Graph::Library
