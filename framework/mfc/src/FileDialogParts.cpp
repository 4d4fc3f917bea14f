/*
 * Converts between the file dialog's NUL-separated buffers and ordinary strings.
 */
#include "FileDialogParts.h"

#include <windows.h>
#include <shlwapi.h>

#include "ztk/path.h"

namespace Zfw {
namespace Mfc {

namespace filedialog {

std::string filterText(const std::vector<std::pair<ztk::string, ztk::string>>& patternsAndDescriptions)
{
    std::string text;
    for (const auto& [pattern, description] : patternsAndDescriptions) {
        // An empty description would look like the end of the list and hide the filters after it.
        if (description.size() == 0)
            continue;
        text += description;
        text += '\0';
        text += pattern;
        text += '\0';
    }
    text += '\0';
    return text;
}

// For "C:\d", "a", "b" the paths are "C:\d\a" and "C:\d\b". A single text is already a full path,
// and its folder is cut from it. An empty buffer gives an empty selection.
Selection parseSelection(const std::vector<char>& buffer)
{
    std::vector<ztk::string> texts;
    size_t at = 0;
    while (at < buffer.size() && buffer[at] != '\0') {
        size_t end = at;
        // The size check also ends a text that fills the buffer without a NUL.
        while (end < buffer.size() && buffer[end] != '\0')
            ++end;
        texts.emplace_back(&buffer[at], end - at);
        at = end + 1;
    }
    Selection selection;
    if (texts.size() == 1) {
        ztk::path folder(texts[0]);
        folder.remove_file_spec();
        selection.folder = folder.c_str();
        selection.paths.push_back(texts[0]);
    } else if (texts.size() > 1) {
        selection.folder = texts[0];
        for (size_t i = 1; i < texts.size(); ++i)
            selection.paths.push_back(texts[0] + "\\" + texts[i]);
    }
    return selection;
}

ztk::string extensionOf(const ztk::string& pattern)
{
    // "*.txt" gives ".txt", while "*.*" gives ".*" and so an empty result. For "*.txt;*.log" the
    // last extension, ".log", counts.
    ztk::string extension(::PathFindExtensionA(pattern.c_str()));
    if (extension.find_first_of("*?") != std::string::npos)
        return ztk::string();
    return extension;
}

} // namespace filedialog

} // namespace Mfc
} // namespace Zfw
