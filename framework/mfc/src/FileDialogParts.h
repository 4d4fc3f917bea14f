// The file dialog's pure parts: the system's filter text, the selection it leaves in the
// buffer, the extension a filter gives a typed name.
#pragma once

#include <string>
#include <vector>

#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

namespace filedialog {

// The system's filter text: description, NUL, pattern, NUL per filter with a description,
// and one NUL more at the end.
std::string filterText(const std::vector<std::pair<ztk::string, ztk::string>>& patternsAndDescriptions);

// The selection the system left in the buffer: one full path, or a folder then names.
struct Selection {
    ztk::string folder;
    std::vector<ztk::string> paths;
};
Selection parseSelection(const std::vector<char>& buffer);

// The extension a filter's pattern gives a typed name, or empty when it has wildcards.
ztk::string extensionOf(const ztk::string& pattern);

} // namespace filedialog

} // namespace Mfc
} // namespace Zfw
