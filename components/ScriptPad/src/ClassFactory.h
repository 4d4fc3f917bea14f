// The script editing module's class factory and the interfaces it serves: component
// information (3), the document component (5) and the menu handler (101). Every request makes a
// new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "Zcm/CompMgrImp.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/Interfaces.h"

namespace ScriptPad {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpIDocumentComponent;
    class ImpIMenuHandler;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    ImpIComponentInfo();

    const char* getName() override { return m_name.c_str(); }
    const char* getDescription() override { return m_description.c_str(); }
    Zcm::Version getVersion() override { return Zcm::Version(7, 4, 0, 0); }
    unsigned long getId() override { return 0x4C8CD9E0; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }

private:
    ztk::string m_name;
    ztk::string m_description;
};

class ImpClassFactory::ImpIDocumentComponent : public Zfw::IDocumentComponent {
public:
    unsigned long getTemplatesNumber() override;
    ztk::auto_ptr<Zfw::DocumentTemplate> getTemplate(unsigned long index) override;
};

class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override;
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long index) override;
    // The entries of "&Script" come from the script frame.
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) override {}
    void getToolBarList(Zfw::Mfc::ToolBarList&) override {}
};

// What CreateComponentInstance does: keeps the manager, builds the module's lists once and
// returns a new factory; a template that cannot be built throws.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace ScriptPad
