// The register document module's entry points: the MFC extension library's attach and detach,
// and the component manager's CreateComponentInstance.
#include "Zfw/Mfc/ComponentModule.h"

#include "ClassFactory.h"

ZFW_MFC_COMPONENT_MODULE(RegisterDocument::createComponentInstance)
