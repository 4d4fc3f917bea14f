/*
 * Answers a console's questions by asking the core again each time: the model remembers the names
 * of its project and component, not the objects. A lookup starts at the calling thread's
 * repository, goes on to the project, its component and that component's print filter, and each
 * step builds on the one before, so an object missing early leaves the later results empty. The
 * current names and the repositories share m_namesLock, which is held for string and map access
 * but not across the core's property, list and search calls. A listener must be set before
 * attachListener can add it, and detachListener works on the filter that the last attach stored.
 */
#include "TerminalData.h"

#include "CoreRepository.h"

#include "kcl/Conversions.h"
#include "kcl/PropertyHelper.h"
#include "ztk/single_lock.h"

#include <stdexcept>

namespace Console {

namespace {

// The names this module gave to projects that have none, by the project's instance uid: every
// console of the process sees the same name for a project, and the core's project stays unnamed.
class GeneratedProjectNames {
public:
    _bstr_t nameOf(const _bstr_t& instanceUid)
    {
        // Held over search and insertion together, so that two threads asking for one new uid
        // cannot generate two names for it.
        const ztk::single_lock guard(m_lock, true);
        auto found = m_names.find(instanceUid);
        if (found == m_names.end())
            found = m_names.emplace(instanceUid, _bstr_t((L"Project_" + kcl::createGuidString()).c_str())).first;
        // Built from the raw characters: a plain _bstr_t copy would share the map entry's
        // reference-counted buffer beyond the lock.
        return _bstr_t(static_cast<const wchar_t*>(found->second));
    }

private:
    ztk::crit_sect m_lock;
    std::map<_bstr_t, _bstr_t, OrdinalLess> m_names;
};

GeneratedProjectNames& generatedNames()
{
    static GeneratedProjectNames names;
    return names;
}

// The array's objects as `Pointer`, in order; a failure ends the list with what it held so far.
template <class Pointer>
std::vector<Pointer> objectsOf(SAFEARRAY* array)
{
    std::vector<Pointer> objects;
    try {
        forEachObject(array, [&](IUnknown* object) {
            // The conversion queries for the interface and gives an empty pointer when the object
            // lacks it. Raising then ends the list: of A, B and C with B unsuitable, only A is
            // returned, not A and C.
            const Pointer typed(object);
            if (!typed)
                _com_issue_error(E_NOINTERFACE);
            objects.push_back(typed);
        });
    } catch (...) {
    }
    return objects;
}

// The objects that the owner's search finds for the filter; empty without an owner and on failure.
template <class Pointer, class Owner, class Search>
std::vector<Pointer> foundObjects(const Owner& owner, std::initializer_list<const wchar_t*> filter, Search search)
{
    SAFEARRAY* found = nullptr;
    try {
        const SafeArrayHolder texts = textArray(filter);
        // `search` points to an interface method, which lets one body serve both
        // FindElectronicComponents and FindFeatures. The owner is tested first because the call
        // goes through its raw pointer.
        if (!owner || FAILED((owner.GetInterfacePtr()->*search)(texts.get(), &found)))
            return {};
    } catch (...) {
        return {};
    }
    return objectsOf<Pointer>(found);
}

// A fresh copy, so that the caller's text shares nothing with the member it came from.
_bstr_t copyOf(const _bstr_t& text)
{
    return _bstr_t(static_cast<const wchar_t*>(text));
}

std::runtime_error systemError(const _com_error& error)
{
    // The message buffer belongs to the _com_error; runtime_error copies the text, so it outlives
    // the error.
    return std::runtime_error(error.ErrorMessage());
}

} // namespace

TerminalData::TerminalData() = default;
// Members go in reverse order of declaration, so the repositories, the print filter and the
// listener are released before m_mtaUsage gives up the apartment.
TerminalData::~TerminalData() = default;

std::vector<IKV_ProjectPtr> TerminalData::listProjects(const IKV_ProjectRepositoryPtr& repository)
{
    SAFEARRAY* projects = nullptr;
    // A missing or refusing repository gives the same empty list as one without projects;
    // coreProjects makes its first call itself because it must tell these apart.
    if (!repository || FAILED(repository->GetProjects(&projects)))
        return {};
    return objectsOf<IKV_ProjectPtr>(projects);
}

std::vector<IKV_ElectronicComponentPtr> TerminalData::listComponents(const IKV_ProjectPtr& project)
{
    // An array of no elements matches every component.
    return foundObjects<IKV_ElectronicComponentPtr>(project, {}, &IKV_Project::FindElectronicComponents);
}

std::vector<IKV_CommandPtr> TerminalData::listConsoleCommands(const IKV_ElectronicComponentPtr& component)
{
    // The filter alternates names and values, here FeatureType=Command, Connected=true and
    // ConsoleCommand=true, so texts must be added or removed in pairs.
    return foundObjects<IKV_CommandPtr>(
        component, {L"FeatureType", L"Command", L"Connected", L"true", L"ConsoleCommand", L"true"},
        &IKV_ElectronicComponent::FindFeatures);
}

_bstr_t TerminalData::readProperty(const IKV_PropertiesPtr& object, const _bstr_t& name)
{
    try {
        SAFEARRAY* pairs = nullptr;
        if (!object || FAILED(object->GetProperties(&pairs)))
            return _bstr_t();
        // Declared before the helper, so that the array outlives the helper reading it on every
        // way out.
        const SafeArrayHolder held(pairs);
        const kcl::PropertyHelper properties(pairs);
        return properties.hasProperty(name) ? properties.getProperty(name) : _bstr_t();
    } catch (...) {
        return _bstr_t();
    }
}

_bstr_t TerminalData::projectName(const IKV_ProjectPtr& project)
{
    const IKV_PropertiesPtr properties(project);
    // Unlike readProperty, this method raises: a null project or one without properties ends here,
    // and callers must expect _com_error.
    if (!properties)
        _com_issue_error(E_NOINTERFACE);
    _bstr_t name;
    VARIANT_BOOL has = VARIANT_FALSE;
    checkCall(properties->HasProperty(_bstr_t(L"ProjectName"), &has), properties, IID_IKV_Properties);
    if (has) {
        BSTR value = nullptr;
        checkCall(properties->GetProperty(_bstr_t(L"ProjectName"), &value), properties, IID_IKV_Properties);
        // Attach takes over the returned BSTR without copying it; the _bstr_t frees it.
        name.Attach(value);
    }
    // A "ProjectName" that is present but empty counts as none and leads to the generated name
    // too.
    if (name.length() > 0)
        return name;
    BSTR uid = nullptr;
    checkCall(project->get_InstanceUid(&uid), project, IID_IKV_Project);
    return generatedNames().nameOf(_bstr_t(uid, false));
}

_bstr_t TerminalData::componentName(const IKV_ElectronicComponentPtr& component)
{
    // The conversion runs outside readProperty's try: a missing interface gives an empty name, but
    // another QueryInterface failure raises from here.
    return readProperty(IKV_PropertiesPtr(component), L"Name");
}

_bstr_t TerminalData::commandName(const IKV_CommandPtr& command)
{
    return readProperty(IKV_PropertiesPtr(command), L"Name");
}

_bstr_t TerminalData::commandUsage(const IKV_CommandPtr& command)
{
    // A command "read" with inputs "Address" and "Length" becomes "read Address Length"; a null
    // command ends with the empty name.
    _bstr_t usage = commandName(command);
    if (!command)
        return usage;
    SAFEARRAY* inputs = nullptr;
    checkCall(command->GetInputDescriptions(&inputs), command, IID_IKV_Command);
    forEachObject(inputs, [&](IUnknown* object) {
        const IKV_ValueDescriptionPtr description(object);
        if (!description)
            _com_issue_error(E_NOINTERFACE);
        BSTR name = nullptr;
        checkCall(description->get_Name(&name), description, IID_IKV_ValueDescription);
        usage += L" ";
        usage += _bstr_t(name, false);
    });
    return usage;
}

void TerminalData::setCurrentProject(const IKV_ProjectPtr& project)
{
    // Read before locking, since projectName calls the core and may take the generated names' own
    // lock. If it raises, the previous name stays.
    const _bstr_t name = projectName(project);
    const ztk::single_lock guard(m_namesLock, true);
    m_currentProjectName = name;
}

void TerminalData::setCurrentComponent(const IKV_ElectronicComponentPtr& component)
{
    // A name that readProperty cannot read comes back empty and still replaces the previous one.
    const _bstr_t name = componentName(component);
    const ztk::single_lock guard(m_namesLock, true);
    m_currentComponentName = name;
}

_bstr_t TerminalData::currentProjectName() const
{
    const ztk::single_lock guard(m_namesLock, true);
    return copyOf(m_currentProjectName);
}

_bstr_t TerminalData::currentComponentName() const
{
    const ztk::single_lock guard(m_namesLock, true);
    return copyOf(m_currentComponentName);
}

std::vector<IKV_ProjectPtr> TerminalData::coreProjects()
{
    const DWORD thread = GetCurrentThreadId();
    IKV_ProjectRepositoryPtr repository;
    {
        const ztk::single_lock guard(m_namesLock, true);
        if (const auto kept = m_repositories.find(thread); kept != m_repositories.end())
            repository = kept->second;
    }
    // A successful call ends here even with no projects; only a failed one leads to a new
    // repository.
    if (repository) {
        SAFEARRAY* projects = nullptr;
        if (SUCCEEDED(repository->GetProjects(&projects)))
            return objectsOf<IKV_ProjectPtr>(projects);
    }
    repository = getCoreRepository();
    // After the swap this holds the thread's old proxy, if there was one. Being declared outside
    // the locked block, it is released only once the lock is free.
    IKV_ProjectRepositoryPtr replaced = repository;
    {
        const ztk::single_lock guard(m_namesLock, true);
        std::swap(m_repositories[thread], replaced);
    }
    // The new repository gets one attempt: if it fails as well, the list is empty and nothing is
    // retried.
    return listProjects(repository);
}

void TerminalData::releaseRepository()
{
    // Outlives the lock below, so the proxy's release does not run under it. Erasing the entry
    // also matters because Windows reuses thread ids: a later thread must not find this one's
    // proxy.
    IKV_ProjectRepositoryPtr released;
    {
        const ztk::single_lock guard(m_namesLock, true);
        if (const auto kept = m_repositories.find(GetCurrentThreadId()); kept != m_repositories.end()) {
            released = kept->second;
            m_repositories.erase(kept);
        }
    }
}

IKV_ProjectPtr TerminalData::currentProject()
{
    const _bstr_t wanted = currentProjectName();
    // projectName does not return an empty name for a project, so no project could match; the core
    // is not asked.
    if (wanted.length() == 0)
        return nullptr;
    IKV_ProjectPtr found;
    for (const IKV_ProjectPtr& project : coreProjects()) {
        try {
            // The search goes on after a match, so of two projects named "Demo" the later one
            // wins. Generated names are compared as well, which is how an unnamed project is found
            // again.
            if (ordinalEqual(projectName(project), wanted))
                found = project;
        } catch (const _com_error&) {
            // A project that cannot tell its name is none of the console's.
        }
    }
    return found;
}

IKV_ElectronicComponentPtr TerminalData::currentComponent()
{
    try {
        const _bstr_t wanted = currentComponentName();
        // Here the first match wins. Without a current project the list is empty, and what
        // currentProject raises ends in the catch below.
        for (const IKV_ElectronicComponentPtr& component : listComponents(currentProject())) {
            if (ordinalEqual(componentName(component), wanted))
                return component;
        }
    } catch (...) {
    }
    return nullptr;
}

IKV_PrintFilterPtr TerminalData::currentPrintFilter()
{
    try {
        const IKV_ElectronicComponentPtr component = currentComponent();
        if (!component)
            return nullptr;
        const SafeArrayHolder filter = textArray({L"FeatureType", L"Messenger", L"SupportsPrints", L"true"});
        IKV_ElectronicComponentFeaturePtr feature;
        // Success with no feature is treated like a failure. The conversion after it gives an
        // empty pointer if the feature is no print filter.
        if (FAILED(component->FindFeature(filter.get(), &feature)) || !feature)
            return nullptr;
        return IKV_PrintFilterPtr(feature);
    } catch (...) {
        return nullptr;
    }
}

void TerminalData::setListener(const IKV_PrintListenerPtr& listener)
{
    // Registers nothing with the filter. detachListener removes whichever listener is held at that
    // time, so detach before replacing one that is attached.
    m_listener = listener;
}

namespace {

// Adds or removes the listener from the multithreaded apartment: the core gets the listener as
// that apartment serves it. The filter's refusal raises std::runtime_error.
void changeListener(const IKV_PrintFilterPtr& filter, const IKV_PrintListenerPtr& listener, bool add)
{
    try {
        // Both pointers are packed in the calling apartment and taken out inside the call, where
        // Attach adopts each reference without adding another.
        MarshalledInterface filterThere(filter, IID_IKV_PrintFilter);
        MarshalledInterface listenerThere(listener, IID_IKV_PrintListener);
        callInMultithreadedApartment([&] {
            IKV_PrintFilterPtr target;
            target.Attach(static_cast<IKV_PrintFilter*>(filterThere.take()));
            IKV_PrintListenerPtr changed;
            changed.Attach(static_cast<IKV_PrintListener*>(listenerThere.take()));
            const HRESULT hr = add ? target->AddListener(changed) : target->RemoveListener(changed);
            checkCall(hr, target, IID_IKV_PrintFilter);
        });
    } catch (const _com_error& error) {
        throw systemError(error);
    }
}

} // namespace

void TerminalData::attachListener()
{
    // Overwrites the stored filter, so an earlier attachment must be removed first; afterwards the
    // old filter can no longer be reached from here.
    m_printFilter = currentPrintFilter();
    if (!m_printFilter || !m_listener)
        return;
    // Taken before the listener is added and kept through later detaches, so repeated attaches use
    // the same one.
    if (!m_mtaUsage)
        m_mtaUsage = std::make_unique<MtaUsage>();
    changeListener(m_printFilter, m_listener, true);
}

void TerminalData::detachListener()
{
    if (!m_printFilter || !m_listener)
        return;
    changeListener(m_printFilter, m_listener, false);
}

void TerminalData::addWord(const _bstr_t& word)
{
    for (const _bstr_t& held : m_words) {
        if (ordinalEqual(held, word))
            return;
    }
    // Words stay in the order of their first adding: "run", "stop", "run" leaves "run", "stop".
    m_words.push_back(word);
}

} // namespace Console
