#include "UpdateCheck.h"

namespace UpdateCheck {

// No published versions are asked for yet.
void run(Zcm::Version) {}

} // namespace UpdateCheck
