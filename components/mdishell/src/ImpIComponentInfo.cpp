#include "ImpIComponentInfo.h"

#include "ModuleStrings.h"
#include "Resource.h"

namespace Mdx {

ImpIComponentInfo::ImpIComponentInfo()
    : name(moduleString(IDS_COMPONENT_NAME)), description(moduleString(IDS_COMPONENT_DESCRIPTION))
{
}

} // namespace Mdx
