// The module's entry points: the extension-module attach and CreateComponentInstance.
#include "Zfw/Mfc/ComponentModule.h"

#include "ShellModule.h"

ZFW_MFC_COMPONENT_MODULE(Mdx::ShellModule::createComponentInstance)
