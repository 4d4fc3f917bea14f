#include "ModuleState.h"

#include "DumpDocumentTempl.h"
#include "DumpResources.h"

#include "FrameCommon/Project.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Dump {

namespace {

class CommandTarget : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandTarget, CCmdTarget)
END_MESSAGE_MAP()

constexpr unsigned long kMenuOrder = 10001;

ztk::auto_ptr<Zcm::CompMgrImp> g_componentManager;
std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>> g_menuButtons;
bool g_listsBuilt = false;
CommandTarget g_commandTarget;
ztk::auto_ptr<DumpDocumentTempl> g_template;

} // namespace

const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager()
{
    return g_componentManager;
}

void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    g_componentManager = manager;
}

IKV_ProjectPtr shellCoreProject()
{
    const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(+FrameCommon::IProject::ID);
    auto* project = dynamic_cast<FrameCommon::IProject*>(found.get());
    if (!project)
        _com_issue_error(E_NOINTERFACE);
    return project->getCoreProject();
}

void buildModuleLists()
{
    if (g_listsBuilt)
        return;
    const Zfw::Mfc::ResSwitcher resources;
    g_menuButtons.emplace_back(new Zfw::Mfc::MenuItem::ButtonPopUp(IDS_DUMP_MENU, kMenuOrder));
    g_listsBuilt = true;
}

const std::vector<ztk::auto_ptr<Zfw::Mfc::MenuItem::ButtonPopUp>>& menuButtons()
{
    return g_menuButtons;
}

CCmdTarget& commandTarget()
{
    return g_commandTarget;
}

DumpDocumentTempl& documentTemplate()
{
    if (!g_template)
        g_template = new DumpDocumentTempl;
    return *g_template;
}

} // namespace Dump
