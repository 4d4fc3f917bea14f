// Screenshots of the Xvfb display for windowed tests.
#pragma once

#include <string>

namespace kvtest {

// Raises the window to the top, lets it paint, and saves the whole display as
// <build>/artifacts/<name>.png (a name with slashes makes its sub-folders; ImageMagick's import through /bin/sh). Returns the PNG's Unix
// path, or an empty text when no picture came within 20 s. Under tools/test the display is the
// test's own (its slot's Xvfb).
std::string takeScreenshot(void* hWnd, const std::string& name);

} // namespace kvtest
