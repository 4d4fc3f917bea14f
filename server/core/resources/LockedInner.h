// A link's counted pointer to its inner object, with a small lock of its own: a join reads it
// without the feature lock while Connect or Disconnect change it. The reference it gives up is
// released after the lock.
#pragma once

#include <ztk/crit_sect.h>
#include <ztk/single_lock.h>

#include <utility>

namespace CKavrel {

template <class Ptr>
class LockedInner {
public:
    Ptr get()
    {
        ztk::single_lock lock(m_lock, true);
        return m_pointer;
    }
    void set(Ptr pointer)
    {
        {
            ztk::single_lock lock(m_lock, true);
            std::swap(m_pointer, pointer);
        }
        // `pointer` now holds the previous reference and releases it here.
    }
    void clear() { set(Ptr()); }

private:
    ztk::crit_sect m_lock;
    Ptr m_pointer;
};

} // namespace CKavrel
