/*
 * Keeps a log of print output from chosen components of a project and switches that logging on and
 * off. Capturing a component creates a sink and stores it with the component's instance ID; the
 * sink is registered with the component's print filter only while logging is enabled. Prints then
 * arrive through print(), which appends them to the log file between a start marker and an end
 * marker. initialize() has to come before enabling or capturing, and uninitialize() undoes
 * everything, after which the object can be initialized again. Operations hold m_operations
 * throughout and take m_lock only briefly for the flags and the log file.
 */
#include "PrintLoggerImp.h"

#include "HelperErrors.h"
#include "HelperExceptions.h"
#include "PrintListener.h"

#include <KavrelUtil/Components.h>
#include <KavrelUtil/Properties.h>

#include <ctime>
#include <stdexcept>

namespace CKavrel {
namespace {

constexpr wchar_t kInstanceId[] = L"OBJECT_INSTANCE_ID";

// The length is passed explicitly, so embedded null characters survive, and a null string becomes
// an empty one without its pointer being read.
std::wstring textOf(const _bstr_t& text)
{
    return text.length() ? std::wstring(static_cast<const wchar_t*>(text), text.length()) : std::wstring();
}

// A missing property reads as the empty default, which addListener relies on to skip components
// without an ID.
std::wstring propertyOr(const IKV_ElectronicComponentPtr& component, const wchar_t* name)
{
    return textOf(KavrelUtil::GetProperty(IKV_PropertiesPtr(component), name, L""));
}

// The name and value form a one-pair filter. When several components match, the first one returned
// wins; when none does, the result is null.
IKV_ElectronicComponentPtr firstComponent(const IKV_ProjectPtr& project, const wchar_t* name, const std::wstring& value)
{
    std::vector<IKV_ElectronicComponentPtr> found;
    KavrelUtil::GetElectronicComponents(project, {_bstr_t(name), _bstr_t(value.c_str())}, found);
    return found.empty() ? nullptr : found.front();
}

// The component's print-capable messenger; null when it has none.
IKV_PrintFilterPtr printFilterOf(const IKV_ElectronicComponentPtr& component)
{
    // The filter array belongs to this function. It is destroyed before the result is examined, so
    // the early return cannot leak it.
    SAFEARRAY* filter = KavrelUtil::CreateProperties({L"FeatureType", L"Messenger", L"SupportsPrints", L"true"});
    IKV_ElectronicComponentFeaturePtr feature;
    const HRESULT hr = component->FindFeature(filter, &feature);
    SafeArrayDestroy(filter);
    if (FAILED(hr) || !feature)
        return nullptr;
    return IKV_PrintFilterPtr(feature);
}

// The local time as ctime writes it, without its line feed.
std::wstring markerTime()
{
    const std::time_t now = std::time(nullptr);
    // ctime returns a shared static buffer, so its text is copied at once. "Wed Jun 30 21:49:08
    // 1993\n" loses its line feed here and keeps 24 characters.
    std::string text = std::ctime(&now);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return std::wstring(text.begin(), text.end());
}

} // namespace

PrintLoggerImp::~PrintLoggerImp()
{
    // A destructor must not let an exception escape, and both writing the end marker and closing
    // the log can throw.
    try {
        uninitialize();
    } catch (...) {
    }
}

void PrintLoggerImp::uninitialize()
{
    const std::lock_guard<std::mutex> operations(m_operations);
    bool initialized;
    {
        // The flag is copied out and the lock released because switchOff() takes m_lock itself and
        // the mutex is not recursive.
        const std::lock_guard<std::mutex> state(m_lock);
        initialized = m_initialized;
    }
    if (initialized) {
        // Logging ends first, while the listeners and the project still exist: unregistering looks
        // each component up through m_project.
        switchOff();
        removeAllListeners();
    }
    const std::lock_guard<std::mutex> state(m_lock);
    m_project = nullptr;
    m_hasProject = false;
    m_logFile.reset();
    m_initialized = false;
    m_enabled = false;
}

void PrintLoggerImp::initialize(IKV_Project* project)
{
    const std::lock_guard<std::mutex> operations(m_operations);
    const std::lock_guard<std::mutex> state(m_lock);
    // All checks precede the first assignment, so a refused call leaves the state untouched.
    if (m_initialized)
        throw ELogger::invalidState(L"Print logger is already initialized.");
    if (m_enabled)
        throw ELogger::invalidState(L"Print logger is already enabled.");
    if (m_project || m_logFile)
        throw ELogger::invalidState(L"Logger is already initialized.");
    // A null project is accepted: the logger then counts as initialized but has no log file, so
    // enabling it throws from logFile() and isInitialized() stays false.
    if (project) {
        m_project = project;
        m_logFile = new LogFile;
        m_hasProject = true;
    }
    m_initialized = true;
}

bool PrintLoggerImp::isEnabled() const
{
    const std::lock_guard<std::mutex> state(m_lock);
    return m_enabled;
}

void PrintLoggerImp::setEnabled(bool on)
{
    const std::lock_guard<std::mutex> operations(m_operations);
    requireInitialized();
    // Asking for the current state does nothing, so no second start or end marker is written.
    if (isEnabled() == on)
        return;
    if (!on) {
        switchOff();
        return;
    }
    {
        const std::lock_guard<std::mutex> state(m_lock);
        // The file is opened and the flag set before any sink is registered; otherwise the first
        // print could arrive while print() still refuses it. If startLogging() throws, the flag
        // stays false and no sink is registered.
        startLogging();
        m_enabled = true;
    }
    // Runs after m_lock is released, since registering calls into the core and prints need that
    // lock. A component that fails to register is skipped and shows as false in
    // componentCaptureStates().
    setAllRegistered(true);
}

void PrintLoggerImp::switchOff()
{
    if (!isEnabled())
        return;
    // Unregistered while still enabled: a print in flight is written before the end marker.
    setAllRegistered(false);
    const std::lock_guard<std::mutex> state(m_lock);
    // Cleared before the end marker is written, so the logger is off even if that write throws.
    m_enabled = false;
    stopLogging();
}

void PrintLoggerImp::print(const std::wstring& text)
{
    // Takes only m_lock. Waiting for m_operations here would deadlock with an unregistration that
    // holds it until the print in flight is done.
    const std::lock_guard<std::mutex> state(m_lock);
    if (!m_initialized)
        throw ELogger::invalidState(L"Print logger is not initialized.");
    if (!m_enabled)
        throw ELogger::invalidState(L"Print logger is not enabled.");
    logFile().write(text);
}

void PrintLoggerImp::setLogPath(const std::wstring& path)
{
    const std::lock_guard<std::mutex> operations(m_operations);
    requireInitialized();
    const std::lock_guard<std::mutex> state(m_lock);
    logFile().setPath(path);
}

std::wstring PrintLoggerImp::getLogPath() const
{
    const std::lock_guard<std::mutex> state(m_lock);
    return logFile().getPath();
}

void PrintLoggerImp::captureComponent(const std::wstring& name, bool on)
{
    const std::lock_guard<std::mutex> operations(m_operations);
    requireInitialized();
    // The name serves only to find the component; listeners are stored and removed by instance ID.
    const IKV_ElectronicComponentPtr component = firstComponent(m_project, L"Name", name);
    if (!component)
        throw ELogger::unknownComponent(name);
    if (on)
        addListener(component);
    else
        removeListener(propertyOr(component, kInstanceId));
}

void PrintLoggerImp::captureAll(bool on)
{
    const std::lock_guard<std::mutex> operations(m_operations);
    requireInitialized();
    if (!on) {
        removeAllListeners();
        return;
    }
    std::vector<IKV_ElectronicComponentPtr> components;
    KavrelUtil::GetAllElectronicComponents(m_project, components);
    // Components captured earlier keep their listener and registration. addListener() passes over
    // those without an ID or a print filter.
    for (const IKV_ElectronicComponentPtr& component : components)
        if (!hasListener(propertyOr(component, kInstanceId)))
            addListener(component);
}

std::map<std::wstring, bool> PrintLoggerImp::componentCaptureStates()
{
    const std::lock_guard<std::mutex> operations(m_operations);
    requireInitialized();
    std::map<std::wstring, bool> states;
    for (const Listener& listener : m_listeners) {
        const IKV_ElectronicComponentPtr component = componentWithId(listener.instanceId);
        if (!component)
            _com_issue_error(E_POINTER);
        // Components sharing a name share one entry, and the one captured last decides its value.
        states[propertyOr(component, L"Name")] = listener.registered;
    }
    return states;
}

IKV_ProjectPtr PrintLoggerImp::project()
{
    const std::lock_guard<std::mutex> operations(m_operations);
    return m_project;
}

void PrintLoggerImp::requireInitialized() const
{
    // Takes m_lock itself, so the caller must not hold it. The answer stays valid afterwards
    // because m_initialized changes only under m_operations, which the caller holds.
    const std::lock_guard<std::mutex> state(m_lock);
    if (!m_initialized)
        throw ELogger::invalidState(L"Print logger is not initialized.");
}

void PrintLoggerImp::addListener(const IKV_ElectronicComponentPtr& component)
{
    const std::wstring id = propertyOr(component, kInstanceId);
    if (id.empty() || hasListener(id))
        return;
    if (!printFilterOf(component))
        return;
    IKV_PrintListenerPtr sink;
    try {
        sink = PrintListener::create(this);
    } catch (...) {
    }
    if (!sink)
        throw ELogger::internalError(L"Couldn't instantiate listener object.");
    // Starts as unregistered, so with logging off setRegistered(false) returns at once and the
    // sink waits for setEnabled(true). With logging on it is registered now, and if that throws,
    // the listener is not stored.
    Listener listener{id, sink, false};
    setRegistered(isEnabled(), listener);
    m_listeners.push_back(std::move(listener));
}

void PrintLoggerImp::removeListener(const std::wstring& instanceId)
{
    for (auto listener = m_listeners.begin(); listener != m_listeners.end(); ++listener) {
        if (listener->instanceId != instanceId)
            continue;
        // A failed unregistration, for instance because the component has left the project, must
        // not keep the entry in the list.
        try {
            setRegistered(false, *listener);
        } catch (...) {
        }
        m_listeners.erase(listener);
        // Erasing invalidates the iterator, so the loop has to end here; addListener() keeps IDs
        // unique, so there is no second match.
        return;
    }
}

void PrintLoggerImp::removeAllListeners()
{
    setAllRegistered(false);
    m_listeners.clear();
}

void PrintLoggerImp::setRegistered(bool on, Listener& listener)
{
    if (listener.registered == on)
        return;
    // The component and its filter are looked up anew each time, as the listener stores only the
    // ID.
    const IKV_ElectronicComponentPtr component = componentWithId(listener.instanceId);
    const IKV_PrintFilterPtr filter = component ? printFilterOf(component) : nullptr;
    if (!filter)
        _com_issue_error(E_POINTER);
    const HRESULT hr = on ? filter->AddListener(listener.sink) : filter->RemoveListener(listener.sink);
    if (FAILED(hr))
        _com_issue_errorex(hr, filter, IID_IKV_PrintFilter);
    // Reached only when the core accepted the call, so the flag reflects the last successful
    // change.
    listener.registered = on;
}

void PrintLoggerImp::setAllRegistered(bool on)
{
    for (Listener& listener : m_listeners) {
        // Each listener has its own try block, so one failure does not stop the rest from being
        // switched.
        try {
            setRegistered(on, listener);
        } catch (...) {
        }
    }
}

bool PrintLoggerImp::hasListener(const std::wstring& instanceId) const
{
    for (const Listener& listener : m_listeners)
        if (listener.instanceId == instanceId)
            return true;
    return false;
}

IKV_ElectronicComponentPtr PrintLoggerImp::componentWithId(const std::wstring& instanceId)
{
    return firstComponent(m_project, kInstanceId, instanceId);
}

LogFile& PrintLoggerImp::logFile() const
{
    // The toolkit's empty-reference error, in its bare words.
    if (!m_logFile)
        throw std::runtime_error("auto_ptr::operator->");
    return *m_logFile;
}

void PrintLoggerImp::startLogging()
{
    logFile().open();
    try {
        logFile().write(markerTime() + L" Print logging started.\n");
    } catch (...) {
        // Closes the file again when the marker cannot be written, since m_enabled stays false and
        // no later switchOff() would close it.
        logFile().close();
        throw;
    }
}

void PrintLoggerImp::stopLogging()
{
    try {
        // The second line feed leaves a blank line between two logging sessions in the same file.
        logFile().write(markerTime() + L" Print logging ended.\n\n");
    } catch (...) {
        logFile().close();
        throw;
    }
    logFile().close();
}

} // namespace CKavrel
