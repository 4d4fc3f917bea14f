#pragma once

#include <atomic>

#include "ztk/ztk_export.h"

namespace ztk {

// Copies are refused unless a derived class declares its own copy operations.
class ZTK_API object_non_copy {
public:
    object_non_copy(const object_non_copy&) = delete;
    object_non_copy& operator=(const object_non_copy&) = delete;

protected:
    object_non_copy() = default;
    ~object_non_copy() = default;
};

class ZTK_API object : public object_non_copy {
public:
    virtual ~object();

protected:
    object() = default;
};

// Intrusive reference count. A new object is owned by nobody (count 0); the last dec_ref
// deletes it, so counted objects must come from new.
class ZTK_API ref_obj : public object {
public:
    ref_obj() = default;
    ~ref_obj() override;

    unsigned long inc_ref();
    // Returns 0 when this call destroyed the object; any other value is informational only.
    unsigned long dec_ref();
    unsigned long ref_count() const;

private:
    std::atomic<unsigned long> m_ref_count{0};
};

} // namespace ztk
