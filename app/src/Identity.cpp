/*
 * Supplies the application's version, names, web address and icon, and answers whether the shell
 * may close. The texts and the icon are read from the shell's resources during construction, so
 * those must be available before either object is made.
 */
#include "Identity.h"

#include <afxwin.h>

#include "Resource.h"
#include "ShellServices.h"

namespace Identity {

Zcm::Version version()
{
    return Zcm::Version(7, 4, 0, 0);
}

} // namespace Identity

ImpIAppLogo::ImpIAppLogo()
    : appName(ShellServices::shellString(IDS_APP_NAME)), companyName(ShellServices::shellString(IDS_COMPANY_NAME)),
      webLink(ShellServices::shellString(IDS_WEB_ADDRESS)),
      icon(LoadIconA(ShellServices::resourceInstance(), MAKEINTRESOURCEA(IDI_APPLICATION_ICON)))
{
}

ImpIComponentInfo::ImpIComponentInfo()
    : name(ShellServices::shellString(IDS_COMPONENT_NAME)),
      description(ShellServices::shellString(IDS_COMPONENT_DESCRIPTION)), moduleValue(0)
{
}

bool ImpIComponentInfo::queryClose()
{
    const ztk::auto_ptr<FrameCommon::IProject> project = ShellServices::shellProject();
    // The frames are asked first; if that fails, the short-circuit keeps closeFrames from being
    // called.
    return project->queryCloseFrames() && project->closeFrames();
}
