/*
 * Decides which folders and file names from a start-up file may be used to look for components.
 * componentFolder first rejects a path by its form, then resolves both the program's folder and
 * the joined path and requires the second to lie within the first.
 */
#include "ComponentFolder.h"

#include <windows.h>

#include <mbstring.h>

#include "ztk/path.h"

namespace Zfw {
namespace Mfc {
namespace App {

namespace {

bool isSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

// Splits at either kind of slash and tests each part. In "a\.. \b" the middle part loses its blank
// and is found; a part such as "v1." becomes "v1" and passes.
bool hasParentComponent(const ztk::string& text)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        ztk::string component = text.substr(start, end - start);
        // The system drops trailing dots and blanks of a component: ".. " and "..." name the
        // parent as well.
        while (!component.empty() && (component.back() == ' ' || component.back() == '.') && component != "..")
            component.pop_back();
        if (component == "..")
            return true;
        start = end + 1;
    }
    return false;
}

ztk::string fullPath(const ztk::string& path)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // With too small a buffer GetFullPathNameA returns the size it needs, not the length written,
    // so a value of MAX_PATH or more is a failure too. Callers see failure as an empty string.
    if (length == 0 || length >= MAX_PATH)
        return ztk::string();
    return ztk::string(full, length);
}

bool startsWithFolded(const ztk::string& text, const ztk::string& prefix)
{
    return text.size() >= prefix.size() &&
           _mbsnicmp(reinterpret_cast<const unsigned char*>(text.c_str()),
                     reinterpret_cast<const unsigned char*>(prefix.c_str()), prefix.size()) == 0;
}

} // namespace

bool componentFolder(const ztk::string& appFolder, const ztk::string& relative, ztk::string& folder)
{
    if (relative.empty() || isSeparator(relative[0]) || relative.find(':') != ztk::string::npos ||
        hasParentComponent(relative))
        return false;
    ztk::path joined(appFolder);
    if (!joined.append(relative.c_str(), false))
        return false;
    ztk::string root = fullPath(appFolder);
    const ztk::string resolved = fullPath(joined.c_str());
    if (root.empty() || resolved.empty())
        return false;
    if (!isSeparator(root.back()))
        root += '\\';
    if (!startsWithFolded(resolved + "\\", root))
        return false;
    folder = joined.c_str();
    return true;
}

bool isComponentFileName(const ztk::string& name)
{
    // "*.zcm" passes; "sub\a.zcm" and ".." do not.
    return !name.empty() && name.find_first_of("\\/:") == ztk::string::npos && !hasParentComponent(name);
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
