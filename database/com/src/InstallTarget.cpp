/*
 * Derives the path of an installed file from the repository folder and the last part of the source
 * path, and throws if that part is not a plain file name.
 */
#include "InstallTarget.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace dbo {

namespace {

constexpr std::string_view kForbiddenCharacters = "<>:\"/\\|?*";
constexpr std::array<std::string_view, 6> kDeviceNames = {"CON", "PRN", "AUX", "NUL", "COM", "LPT"};

bool isDeviceName(std::string_view name)
{
    // Only the part before the first dot counts, without trailing blanks and in upper case: "nul
    // .txt" becomes "NUL" and matches, while "COM10" matches nothing.
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (std::string_view device : kDeviceNames) {
        if (stem == device)
            return true;
        // COM1 to COM9, LPT1 to LPT9.
        if ((device == "COM" || device == "LPT") && stem.size() == 4 &&
            std::string_view(stem).substr(0, 3) == device && stem[3] >= '1' && stem[3] <= '9')
            return true;
    }
    return false;
}

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
        return false;
    // The unsigned type keeps bytes from 0x80 up out of the control character test.
    for (unsigned char c : name) {
        if (c < 0x20 || kForbiddenCharacters.find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return !isDeviceName(name);
}

} // namespace

std::string installTarget(const std::string& folder, const std::string& sourcePath)
{
    // "C:\in/db.xml" yields "db.xml". A path that ends in a separator yields an empty name, which
    // is refused.
    const size_t separator = sourcePath.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? sourcePath : sourcePath.substr(separator + 1);
    if (!isPlainFileName(name))
        throw std::runtime_error("invalid input database file name.");
    return folder + "\\" + name;
}

} // namespace dbo
