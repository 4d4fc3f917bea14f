// The creation strings of the messengers and protocol streams, which the server adds to the
// object model's own when it starts.
#pragma once

#include "factory/CreationStrings.h"

namespace CKavrel {

std::span<const CreationString> messengerCreationStrings();

} // namespace CKavrel
