/*
 * Keeps the state that the module's parts share: the factory flag, the listening event handlers,
 * the document template and the open frames. It also fetches the shell's interfaces by their ids.
 * Handlers join and leave only while the factory lives, and forwardEvent passes the shell's events
 * on to them.
 */
#include "ModuleState.h"

#include "DatabaseRegisterSheetTempl.h"
#include "RegisterTableResources.h"

#include "ControlsIds.h"
#include "ztk/exception.h"

namespace RegisterTable {

namespace {

bool g_factoryAlive = false;
// Plain pointers that the set does not own, so a handler must unregister before it is destroyed.
// Registering one twice still delivers each event once.
std::set<FrameCommon::IEventHandler*> g_eventHandlers;
ztk::auto_ptr<DatabaseRegisterSheetTempl> g_template;
std::set<DatabaseRegisterFrame*> g_openFrames;

void requireFactory()
{
    if (!g_factoryAlive)
        throw ztk::memory_exception(ztk::memory_exception::null_pointer, "auto_ptr::operator->");
}

} // namespace

const Zfw::Mfc::CommandPicture RegisterTableModule::pictures[8] = {
    {&KavrelCtrls::MID_REGISTER_READ_SELECTED, IDS_READ_SELECTED, IDB_READ_SELECTED, 7051},
    {&KavrelCtrls::MID_REGISTER_WRITE_SELECTED, IDS_WRITE_SELECTED, IDB_WRITE_SELECTED, 7052},
    {&KavrelCtrls::MID_REGISTER_READ_ALL, IDS_READ_ALL, IDB_READ_ALL, 7053},
    {&KavrelCtrls::MID_REGISTER_WRITE_ALL, IDS_WRITE_ALL, IDB_WRITE_ALL, 7054},
    {&KavrelCtrls::MID_REGISTER_DELETE, IDS_REGISTER_DELETE, IDB_REGISTER_DELETE, 7055},
    {&KavrelCtrls::MID_REGISTER_GROUP_CATEGORIES, IDS_GROUP_CATEGORY, IDB_GROUP_CATEGORY, 7058},
    {&KavrelCtrls::MID_REGISTER_EXPAND_ALL_CATEGORIES, IDS_EXPAND_ALL, IDB_EXPAND_ALL, 7059},
    {&KavrelCtrls::MID_REGISTER_COLLAPSE_ALL_CATEGORIES, IDS_COLLAPSE_ALL, IDB_COLLAPSE_ALL, 7060},
};

ztk::auto_ptr<FrameCommon::IProject> shellProject()
{
    return served<FrameCommon::IProject>(FrameCommon::IProject::ID);
}

ztk::auto_ptr<FrameCommon::IAppSettings> appSettings()
{
    return served<FrameCommon::IAppSettings>(FrameCommon::IAppSettings::ID);
}

ztk::auto_ptr<Mdx::IMdiShell> mdiShell()
{
    return served<Mdx::IMdiShell>(Mdx::IMdiShell::ID);
}

void registerEventHandler(FrameCommon::IEventHandler* handler)
{
    requireFactory();
    g_eventHandlers.insert(handler);
}

void unregisterEventHandler(FrameCommon::IEventHandler* handler)
{
    // Throws before the erase, so a call without a living factory leaves the handler in the set.
    requireFactory();
    g_eventHandlers.erase(handler);
}

void forwardEvent(const ztk::auto_ptr<FrameCommon::Event>& event)
{
    // A handler may leave while it handles the event: walk a copy.
    const std::set<FrameCommon::IEventHandler*> handlers = g_eventHandlers;
    for (FrameCommon::IEventHandler* handler : handlers) {
        // An earlier handler may have removed a later one. If A unregisters B during its call, B
        // is still in the copy but no longer in the live set, and must not be called. A handler
        // added meanwhile first gets the next event.
        if (g_eventHandlers.count(handler))
            handler->onEvent(event);
    }
}

void setFactoryAlive(bool alive)
{
    g_factoryAlive = alive;
}

DatabaseRegisterSheetTempl& documentTemplate()
{
    // Made on the first call and kept, so all callers share one template.
    if (!g_template)
        g_template = new DatabaseRegisterSheetTempl;
    return *g_template;
}

std::set<DatabaseRegisterFrame*>& openListingFrames()
{
    // This is the live set, from which each frame's destructor erases itself. A loop that may
    // destroy frames must walk a copy, or its iterator becomes invalid.
    return g_openFrames;
}

} // namespace RegisterTable
