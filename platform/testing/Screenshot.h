// Screenshots of the Xvfb display for windowed tests.
#pragma once

#include <string>

namespace kvtest {

// Raises the window to the top, lets it paint, and saves the whole display as
// <build>/artifacts/<name>.png (a name with slashes makes its sub-folders; ImageMagick's import through /bin/sh). Returns the PNG's Unix
// path, or an empty text when no picture came within 20 s. Tests that take screenshots share
// the ctest resource lock "xvfb_screenshot".
std::string takeScreenshot(void* hWnd, const std::string& name);

} // namespace kvtest
