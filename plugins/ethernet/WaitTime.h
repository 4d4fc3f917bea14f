// A transfer's time-out as the wait of one select: whole seconds from one second up (the rest
// is dropped), milliseconds below.
#pragma once

#include <winsock2.h>

namespace CKavrel {

timeval waitTimeFor(int timeoutMs);

} // namespace CKavrel
