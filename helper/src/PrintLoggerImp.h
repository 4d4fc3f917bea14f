// The print logger's state: the attached project, the log file and one listener per captured
// component, whose sink the component's print filter calls with each print.
//
// Two locks. `m_operations` serialises the operations (they call into the core, and an
// unregistration waits there until the sink's print thread has ended); `m_lock` guards only
// what a print needs (the flags and the log file) and is never held across a call into the
// core, so a print in flight while its sink is unregistered completes. Lock order: operations,
// state, log file.
#pragma once

#include "CKavrel7Pointers.h"
#include "LogFile.h"

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace CKavrel {

class PrintLoggerImp : public ztk::ref_obj {
public:
    // Ends logging and unregisters every sink when still initialised.
    ~PrintLoggerImp() override;

    // Whether a project is attached; reads without a lock.
    bool isInitialized() const { return m_hasProject.load(); }
    // Ends logging (with its end marker), removes every listener, forgets project and log file.
    void uninitialize();
    // "Print logger is already initialized." and the like; a project gets a new log file.
    void initialize(IKV_Project* project);

    bool isEnabled() const;
    void setEnabled(bool on);
    // The text appended whole, as received; "Print logger is not enabled." while off.
    void print(const std::wstring& text);

    void setLogPath(const std::wstring& path);
    std::wstring getLogPath() const;

    // The component named `name` (its "Name" property) captured or released.
    void captureComponent(const std::wstring& name, bool on);
    void captureAll(bool on);
    // Name of each captured component to whether its sink is registered, in name order.
    std::map<std::wstring, bool> componentCaptureStates();

    IKV_ProjectPtr project();

private:
    struct Listener {
        std::wstring instanceId;
        IKV_PrintListenerPtr sink;
        bool registered = false;
    };

    // Under m_operations.
    void requireInitialized() const;
    void switchOff();
    void addListener(const IKV_ElectronicComponentPtr& component);
    void removeListener(const std::wstring& instanceId);
    void removeAllListeners();
    void setRegistered(bool on, Listener& listener);
    void setAllRegistered(bool on);
    bool hasListener(const std::wstring& instanceId) const;
    IKV_ElectronicComponentPtr componentWithId(const std::wstring& instanceId);

    // Under m_lock.
    LogFile& logFile() const;
    void startLogging();
    void stopLogging();

    std::mutex m_operations;
    IKV_ProjectPtr m_project;
    std::vector<Listener> m_listeners; // in the order of capture

    mutable std::mutex m_lock;
    ztk::auto_ptr<LogFile> m_logFile;
    bool m_initialized = false;
    bool m_enabled = false;
    std::atomic<bool> m_hasProject{false};
};

} // namespace CKavrel
