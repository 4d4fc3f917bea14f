// The update check: on a thread of its own from the end of start-up until exit.
#pragma once

#include "Zcm/Version.h"

namespace UpdateCheck {

// The whole check for the running version; returns when it is done.
void run(Zcm::Version version);

} // namespace UpdateCheck
