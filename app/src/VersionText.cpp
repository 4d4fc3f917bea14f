/*
 * Compares and shortens dotted version texts, reads database numbers and writes out a full
 * version. Comparing and shortening share one splitter, but only comparing drops empty parts;
 * shortening keeps them so that the text joins back as it was.
 */
#include "VersionText.h"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace VersionText {
namespace {

constexpr size_t kComparedParts = 3;

std::vector<std::string> split(const std::string& text, bool keepEmpty)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The part after the last dot is added before returning, so "7." gives "7" and, with
    // keepEmpty, an empty part.
    for (;;) {
        const size_t dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (keepEmpty || !part.empty())
            parts.push_back(part);
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

unsigned long long numberOf(const std::string& part)
{
    // At most nine digits, so stoull cannot overflow.
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
        throw BadConversion();
    return std::stoull(part);
}

} // namespace

int compareVersions(const std::string& a, const std::string& b)
{
    const std::vector<std::string> left = split(a, false);
    const std::vector<std::string> right = split(b, false);
    if (left.size() != right.size())
        throw std::runtime_error("Version strings must have the same number of dots for comparison");
    std::vector<unsigned long long> x;
    std::vector<unsigned long long> y;
    // A fourth part counts towards the size check above but is never converted, so it may be any
    // text.
    for (size_t index = 0; index < left.size() && index < kComparedParts; ++index) {
        x.push_back(numberOf(left[index]));
        y.push_back(numberOf(right[index]));
    }
    // Vectors compare element by element: 7.10.0 is above 7.9.5 because 10 > 9.
    return x < y ? -1 : (y < x ? 1 : 0);
}

std::string shortVersion(const std::string& text)
{
    std::vector<std::string> parts = split(text, true);
    while (parts.size() > 1 && parts.back() == "0")
        parts.pop_back();
    std::string joined;
    // The address test marks the first part. Testing joined alone would lose the dot of ".5",
    // whose first part is empty.
    for (const std::string& part : parts)
        joined += (joined.empty() && &part == &parts.front() ? "" : ".") + part;
    return joined;
}

std::string databaseNumber(const std::string& text)
{
    std::istringstream stream(text);
    long number = 0;
    stream >> number;
    // A number out of range for long fails as well and gives an empty text.
    return stream.fail() ? std::string() : std::to_string(number);
}

std::string fullText(const Zcm::Version& version)
{
    return std::to_string(version.getMajor()) + "." + std::to_string(version.getMinor()) + "." +
           std::to_string(version.getRelease()) + "." + std::to_string(version.getBuild());
}

} // namespace VersionText
