/*
 * Replaces environment tokens in place until no percent sign is left. Each token's value comes
 * from variableValue, and every failure ends in the same EExpandFilename.
 */
#include "support/ExpandFilename.h"

#include <windows.h>

#include <vector>

namespace Kavrel {
namespace {

constexpr DWORD kValueBuffer = 2048;
// A value that holds its own token (directly or through others) would expand for ever.
constexpr int kMostReplacements = 256;

std::string variableValue(const std::string& name)
{
    std::vector<char> buffer(kValueBuffer, '\0');
    const DWORD length = GetEnvironmentVariableA(name.c_str(), buffer.data(), kValueBuffer);
    // On success the length excludes the terminator; for a buffer too small it is the size
    // required, so it reaches 2048 or more.
    if (length == 0 || length >= kValueBuffer)
        throw EExpandFilename();
    return std::string(buffer.data(), length);
}

} // namespace

EExpandFilename::EExpandFilename()
    : kcl::Exception(L"Expansion token can either not be found or is not specified properly.(Error Code:00030009)",
                     E_FAIL)
{
}

std::string expandFilename(const std::string& text)
{
    std::string result = text;
    int replacements = 0;
    for (auto open = result.find('%'); open != std::string::npos; open = result.find('%')) {
        const auto close = result.find('%', open + 1);
        if (close == std::string::npos || close == open + 1 || ++replacements > kMostReplacements)
            throw EExpandFilename();
        // In "a%TMP%b" open is 1 and close is 5: the name is the 3 characters from 2, and 5
        // characters are replaced.
        result.replace(open, close - open + 1, variableValue(result.substr(open + 1, close - open - 1)));
    }
    return result;
}

} // namespace Kavrel
