// Dotted version texts of the update check.
#pragma once

#include <string>
#include <typeinfo>

#include "Zcm/Version.h"

namespace VersionText {

// A part that is not an unsigned decimal number.
class BadConversion : public std::bad_cast {
public:
    const char* what() const noexcept override
    {
        return "bad lexical cast: source type value could not be interpreted as target";
    }
};

// -1, 0 or 1 by the first three parts (the build never counts), each compared as a whole
// number. Throws std::runtime_error when the part counts differ (empty parts dropped) and
// BadConversion for a part that is not a number.
int compareVersions(const std::string& a, const std::string& b);
// Trailing parts "0" dropped (7.4.0.0 gives 7.4, 7.0.0.1 stays); all zeros give "0".
std::string shortVersion(const std::string& text);
// A published database number read from its text: a signed decimal integer after optional
// white space, written back in decimal ("007x" gives "7"); empty when the text starts with none.
std::string databaseNumber(const std::string& text);
// The four parts in decimal, "."-joined.
std::string fullText(const Zcm::Version& version);

} // namespace VersionText
