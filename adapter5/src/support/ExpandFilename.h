// %NAME% environment tokens in file names.
#pragma once

#include "kcl/Exception.h"

#include <string>

namespace Kavrel {

// "Expansion token can either not be found or is not specified properly.(Error Code:00030009)"
class EExpandFilename : public kcl::Exception {
public:
    EExpandFilename();
};

// Each %NAME% replaced by the variable's value, searching again from the start after each
// replacement. A lone or empty token, an unset or empty variable, a value of 2048 characters
// or more, and a value that keeps bringing tokens back, throw EExpandFilename.
std::string expandFilename(const std::string& text);

} // namespace Kavrel
