/*
 * Holds the module's class factory and looks up the shell's interfaces through the component
 * manager. Event handlers are passed on to whichever factory is current, and the menu command
 * reaches the import through a single command target.
 */
#include "ModuleState.h"

#include "ClassFactory.h"
#include "ImportCommand.h"
#include "RegisterSheetIds.h"

#include "Mdx/IMdiShell.h"

namespace RegisterDocument {

namespace {

// Exists to give the message map an object; the work is done by importDocument.
class CommandTarget : public CCmdTarget {
public:
    void OnImportDocument() { importDocument(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandTarget, CCmdTarget)
    ON_COMMAND(MID_REGISTER_IMPORT_DOCUMENT, OnImportDocument)
END_MESSAGE_MAP()

ztk::auto_ptr<ImpClassFactory> g_factory;

template <class Wanted>
ztk::auto_ptr<Wanted> servedInterface(unsigned long id)
{
    return RegisterSheetState::served<Wanted>(id);
}

} // namespace

CCmdTarget& RegisterSheetModule::commandTarget()
{
    // Built on the first call and kept until the module unloads, so the returned reference stays
    // valid meanwhile.
    static CommandTarget target;
    return target;
}

const ztk::auto_ptr<ImpClassFactory>& classFactory()
{
    return g_factory;
}

void setClassFactory(const ztk::auto_ptr<ImpClassFactory>& factory)
{
    // Later registrations and removals go to the new factory; handlers are not carried over here.
    g_factory = factory;
}

void registerEventHandler(const ztk::auto_ptr<FrameCommon::IEventHandler>& handler)
{
    (*g_factory).registerHandler(handler);
}

void unregisterEventHandler(const ztk::auto_ptr<FrameCommon::IEventHandler>& handler)
{
    (*g_factory).unregisterHandler(handler);
}

ztk::auto_ptr<FrameCommon::IProject> shellProject()
{
    return servedInterface<FrameCommon::IProject>(FrameCommon::IProject::ID);
}

ztk::auto_ptr<FrameCommon::IAppSettings> appSettings()
{
    return servedInterface<FrameCommon::IAppSettings>(FrameCommon::IAppSettings::ID);
}

IKV_ProjectPtr coreProject()
{
    // shellProject throws without a component manager; here that becomes null, so callers need
    // just one test.
    try {
        const ztk::auto_ptr<FrameCommon::IProject> project = shellProject();
        return project ? project->getCoreProject() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

ztk::auto_ptr<Mdx::IMdiShell> mdiShell()
{
    // This check turns a lacking manager into an empty result, where docManager below lets the
    // lookup throw.
    if (!componentManager())
        return {};
    return servedInterface<Mdx::IMdiShell>(Mdx::IMdiShell::ID);
}

ztk::auto_ptr<Zfw::IDocManager> docManager()
{
    return servedInterface<Zfw::IDocManager>(Zfw::IDocManager::ID);
}

} // namespace RegisterDocument
