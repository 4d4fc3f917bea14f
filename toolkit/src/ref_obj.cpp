/*
 * Counts references atomically and deletes the object when dec_ref reaches zero, so counted
 * objects must come from new.
 */
#include "ztk/ref_obj.h"

namespace ztk {

object::~object() = default;

ref_obj::~ref_obj() = default;

unsigned long ref_obj::inc_ref()
{
    return ++m_ref_count;
}

unsigned long ref_obj::dec_ref()
{
    const unsigned long count = --m_ref_count;
    if (count == 0)
        delete this;
    // Returns the local copy because the member may be gone after the delete.
    return count;
}

unsigned long ref_obj::ref_count() const
{
    return m_ref_count.load();
}

} // namespace ztk
