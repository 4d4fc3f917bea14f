/*
 * Defines the constructor and destructor out of line, both defaulted.
 */
#include "ztk/process.h"

namespace ztk {

process::process() = default;

process::~process() = default;

} // namespace ztk
