// The text editing module's class factory and the interfaces it serves: component information
// (3), the document component (5) and the menu handler (101). Every request makes a new
// interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "Zcm/CompMgrImp.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/Interfaces.h"

namespace TextPane {

class ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    ImpIComponentInfo();

    const char* getName() override { return m_name.c_str(); }
    const char* getDescription() override { return m_description.c_str(); }
    Zcm::Version getVersion() override { return Zcm::Version(4, 3, 9, 0); }
    unsigned long getId() override { return 0xABCD0001; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }

private:
    ztk::string m_name;
    ztk::string m_description;
};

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

class TextPaneClassFactory::ImpIMenuHandler : public Zfw::Mfc::IMenuHandler {
public:
    // The popups come from the templates.
    unsigned long getMenuButtonNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long) override { return {}; }
    unsigned long getBitmapsNumber() override;
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long index) override;
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    // The edit control handles the commands itself.
    bool onCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) override { return false; }
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) override {}
    // The "Editor" toolbar.
    void getToolBarList(Zfw::Mfc::ToolBarList& toolBars) override;
};

// What CreateComponentInstance does: keeps the manager, builds the module data and returns a
// new factory; a template that cannot be built throws.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace TextPane
