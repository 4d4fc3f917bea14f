#pragma once

#include <stingray.h>

#include "Zfw/Stingray/ZfwStingrayExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"

namespace Zfw {
namespace Stingray {

// One bar's record of the dock layout, kept in a settings profile; it also carries whether the
// bar is pinned.
class ZFWSTINGRAY_API ControlBarInfo : public SECControlBarInfo {
public:
    ControlBarInfo(SECControlBarManager* manager, const ztk::auto_ptr<ztk::iprofile>& profile);
    ~ControlBarInfo() override;

    void setPinned(bool value) { pinned = value; }
    bool getPinned() const { return pinned; }

protected:
    ztk::auto_ptr<ztk::iprofile> profile;
    bool pinned;
};

} // namespace Stingray
} // namespace Zfw
