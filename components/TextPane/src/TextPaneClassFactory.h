// The text editing module's class factory and the interfaces it serves: component information
// (3), the document component (5) and the menu handler (101). Every request makes a new
// interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "ModuleData.h"
#include "TextPaneResources.h"

#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ModuleFrame.h"

namespace TextPane {

struct TextPaneModule {
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        0xABCD0001, {4, 3, 9, 0}, IDS_TEXTPANE_NAME, IDS_TEXTPANE_DESCRIPTION};
    // The six command pictures.
    static const std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>>& currentBitmaps() { return moduleData().bitmaps; }
};

class ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<TextPaneModule> {};

class ImpIDocumentComponent : public Zfw::IDocumentComponent {
public:
    unsigned long getTemplatesNumber() override;
    ztk::auto_ptr<Zfw::DocumentTemplate> getTemplate(unsigned long index) override;
};

class TextPaneClassFactory : public Zcm::ClassFactory {
public:
    class ImpIMenuHandler;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

// The popups come from the templates, and the edit control handles the commands itself.
class TextPaneClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<TextPaneModule> {
public:
    // The "Editor" toolbar.
    void getToolBarList(Zfw::Mfc::ToolBarList& toolBars) override;
};

// What CreateComponentInstance does: keeps the manager, builds the module data and returns a
// new factory; a template that cannot be built throws.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace TextPane
