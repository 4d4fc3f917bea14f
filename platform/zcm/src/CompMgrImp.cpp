/*
 * Loads component modules, keeps their class factories in load order and passes interface requests
 * and notifications to them. findComponents loads each listed file through loadComponent, which
 * stores module and factory together. Requests work on a snapshot of the factory list, so the lock
 * protects the lists but is not held while component code runs.
 */
#include "Zcm/CompMgrImp.h"

#include <windows.h>

#include <exception>

#include "ModuleFiles.h"
#include "Zcm/Component.h"
#include "Zcm/Exception.h"
#include "Zcm/Interfaces.h"
#include "ztk/single_lock.h"

namespace Zcm {

namespace {

const char entry_name[] = "CreateComponentInstance";

void debugLine(const ztk::string& path, const ztk::string& reason)
{
    OutputDebugStringA(("Zcm: component skipped: " + path + ": " + reason + "\n").c_str());
}

// At process exit the system unloads every module itself; unloading from here then would run
// module code whose statics are gone.
bool processIsEnding()
{
    typedef BOOLEAN(WINAPI * Query)();
    // Looked up once at run time; if the function is not found, the process is taken as not
    // ending.
    static const Query query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
    return query && query();
}

} // namespace

CompMgrImp::CompMgrImp() = default;

// The factories (whose code lives in the modules) go first, last loaded first; then the modules.
CompMgrImp::~CompMgrImp()
{
    while (!m_factories.empty())
        m_factories.pop_back();
    // Asked after the factories are gone and once for all modules.
    const bool unload = !processIsEnding();
    while (!m_modules.empty()) {
        if (unload)
            m_modules.back()->unload();
        m_modules.pop_back();
    }
}

ztk::auto_ptr<ClassFactory> CompMgrImp::getClassFactory(unsigned long index)
{
    ztk::single_lock guard(m_lock, true);
    // With three factories, index 3 throws with the text "3 of 3".
    if (index >= m_factories.size()) {
        ztk::string text;
        text.format("%lu of %lu", index, static_cast<unsigned long>(m_factories.size()));
        throw Exception(Exception::invalid_index, text.c_str());
    }
    return m_factories[index];
}

unsigned long CompMgrImp::getComponentsNumber()
{
    ztk::single_lock guard(m_lock, true);
    return static_cast<unsigned long>(m_factories.size());
}

// Copies counted pointers, so the factories stay alive for the caller's loop and additions made
// meanwhile do not disturb it.
std::vector<ztk::auto_ptr<ClassFactory>> CompMgrImp::snapshot() const
{
    ztk::single_lock guard(m_lock, true);
    return m_factories;
}

// Factories are asked outside the lock: a factory may ask the manager in turn.
ztk::auto_ptr<Interface> CompMgrImp::createInterface(unsigned long id)
{
    for (const auto& factory : snapshot()) {
        ztk::auto_ptr<Interface> found = factory->createInterface(id);
        if (found)
            return found;
    }
    return ztk::auto_ptr<Interface>();
}

void CompMgrImp::notify(unsigned long code, const char* argument)
{
    bool anyRecipient = false;
    for (const auto& factory : snapshot()) {
        const ztk::auto_ptr<Interface> found = factory->createInterface(INotifyRecipient::ID);
        // A null answer or an object of another type gives null here and is passed over.
        if (INotifyRecipient* recipient = dynamic_cast<INotifyRecipient*>(found.get())) {
            anyRecipient = true;
            recipient->notify(code, argument);
        }
    }
    // Thrown only after all factories were asked; a recipient that returns false still counts as
    // one.
    if (!anyRecipient) {
        ztk::string text;
        text.format("(no notify recipient for 0x%08lX)", code);
        throw Exception(Exception::component_not_found, text.c_str());
    }
}

void CompMgrImp::addFactory(const ztk::auto_ptr<ClassFactory>& factory)
{
    if (!factory)
        return;
    ztk::single_lock guard(m_lock, true);
    m_factories.push_back(factory);
}

unsigned long CompMgrImp::findComponents(const ztk::string& folder, const ztk::string& mask)
{
    unsigned long loaded = 0;
    for (const ztk::string& file : listModuleFiles(folder, mask)) {
        if (loadComponent(file))
            ++loaded;
    }
    return loaded;
}

// Failures end in a debug line and false, so one bad file does not stop the search.
bool CompMgrImp::loadComponent(const ztk::string& fullPath)
{
    ztk::auto_ptr<ztk::dyn_lib> module(new ztk::dyn_lib(fullPath, false));
    ztk::auto_ptr<ClassFactory> factory;
    try {
        module->load();
        const CreateComponentInstanceProc entry =
            reinterpret_cast<CreateComponentInstanceProc>(module->get_proc_addr(entry_name));
        // Gives the module its own counted reference to this manager.
        factory = entry(ztk::auto_ptr<CompMgrImp>(this));
    } catch (const ztk::exception& e) {
        debugLine(fullPath, e.get_message());
    } catch (const std::exception& e) {
        debugLine(fullPath, e.what());
    }
    if (!factory) {
        // A module that loaded but whose entry lookup or call threw gets this line in addition to
        // the one from the catch.
        if (module->loaded())
            debugLine(fullPath, "no class factory");
        module->unload();
        return false;
    }
    // Locked only now, so the module's entry can call the manager while it is being loaded. The
    // module is stored along with its factory because the factory's code lives in it.
    ztk::single_lock guard(m_lock, true);
    m_modules.push_back(module);
    m_factories.push_back(factory);
    return true;
}

} // namespace Zcm
