// The check of an argument or result array against a command's description list: the count
// rule (optional and repeatable descriptions) and the value rule of each description's type.
#pragma once

#include "CommandImp.h"

namespace CKavrel {

// Throws ECommonCommandImp "Invalid number of parameters" or "Invalid parameter value"; a
// missing or malformed array throws a failure of no library kind ("Unknown reason." at the
// boundary); a failed conversion to an object keeps its COM error.
void checkValues(SAFEARRAY* values, const CommandImp::Descriptions& descriptions);

} // namespace CKavrel
