/*
 * Reduces the two-argument unlock to the plain one, ignoring both arguments.
 */
#include "ztk/sync_obj.h"

namespace ztk {

sync_obj::~sync_obj() = default;

bool sync_obj::unlock(unsigned long, unsigned long*)
{
    return unlock();
}

} // namespace ztk
