// The script editing module's class factory and the interfaces it serves: component
// information (3), the document component (5) and the menu handler (101). Every request makes a
// new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "ModuleState.h"
#include "Zfw/Interfaces.h"

namespace ScriptPad {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpIDocumentComponent;
    class ImpIMenuHandler;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<ScriptPadModule> {};

class ImpClassFactory::ImpIDocumentComponent : public Zfw::IDocumentComponent {
public:
    unsigned long getTemplatesNumber() override;
    ztk::auto_ptr<Zfw::DocumentTemplate> getTemplate(unsigned long index) override;
};

// The "&Script" popup and the "Execute Script" picture; the entries of "&Script" come from the
// script frame.
class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<ScriptPadModule> {};

// What CreateComponentInstance does: keeps the manager, builds the module's lists once and
// returns a new factory; a template that cannot be built throws.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace ScriptPad
