#include "Zfw/Stingray/DockState.h"

namespace Zfw {
namespace Stingray {

ControlBarInfo::ControlBarInfo(SECControlBarManager* manager, const ztk::auto_ptr<ztk::iprofile>& profile)
    : SECControlBarInfo(manager), profile(profile), pinned(false)
{
}

ControlBarInfo::~ControlBarInfo() = default;

} // namespace Stingray
} // namespace Zfw
