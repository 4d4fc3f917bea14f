/*
 * Switches plug-in support on and off by pairing the plug-in list with the PC component's feature
 * build.
 */
#include "PluginHost.h"

#include "PcPluginFeatures.h"
#include "PluginProxy.h"

#include "project/PcElectronicComponent.h"

namespace CKavrel {

void startPluginHost() noexcept
{
    PluginProxy::loadAll();
    setPcFeatureBuild(&buildPluginFeatures);
}

void stopPluginHost() noexcept
{
    PluginProxy::unloadAll();
    setPcFeatureBuild(nullptr);
}

} // namespace CKavrel
