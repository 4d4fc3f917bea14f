#pragma once

#include "Zcm/ZcmExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace Zcm {

// Counted base of every component interface; callers reach the concrete interface with
// dynamic_cast, which holds across modules because this class lives in one DLL.
class ZCM_API Interface : public ztk::ref_obj {
public:
    ~Interface() override;
    // A hook for the interface object; the manager never calls it. The object goes with its
    // last reference (dec_ref), whatever the hook does.
    virtual void release();
};

// A component's class factory: one per loaded module (or added by the application).
class ZCM_API ClassFactory : public ztk::ref_obj {
public:
    ~ClassFactory() override;
    // A new counted interface object for a 32-bit id, or null when the id is not served.
    virtual ztk::auto_ptr<Interface> createInterface(unsigned long id) = 0;
};

} // namespace Zcm
