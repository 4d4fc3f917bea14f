#pragma once

#include <vector>

#include "Zcm/Interface.h"
#include "Zcm/ZcmExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/crit_sect.h"
#include "ztk/dyn_lib.h"
#include "ztk/string.h"

namespace Zcm {

// The component manager: class factories in load order (the application's own, added first,
// then the modules it found), asked for interfaces and notified in that order. The loaded
// modules stay loaded until the manager goes. Made with new and held by counted references:
// each module keeps one (until it unloads), so in practice the manager lives to process exit.
class ZCM_API CompMgrImp : public ztk::ref_obj {
public:
    CompMgrImp();
    ~CompMgrImp() override;

    // Factory index in load order; throws Exception(invalid_index) past the end.
    virtual ztk::auto_ptr<ClassFactory> getClassFactory(unsigned long index);
    virtual unsigned long getComponentsNumber();
    // The interface from the first factory in load order that serves id, else null.
    virtual ztk::auto_ptr<Interface> createInterface(unsigned long id);
    // Hands code and argument (may be null) to the INotifyRecipient (6) of every component,
    // in load order; the answers are not used. Throws Exception(component_not_found) when no
    // component serves interface 6 at all. A recipient's exception ends the broadcast.
    virtual void notify(unsigned long code, const char* argument);

    // Appends a factory; a null one is ignored.
    void addFactory(const ztk::auto_ptr<ClassFactory>& factory);
    // Loads every file of folder whose name matches mask (a wildcard such as "*.zcm" or one file
    // name; no path parts) in file-name order, each by its full path, calls its
    // CreateComponentInstance with this manager and appends the factory it returns. A file that
    // cannot be loaded, lacks the export, throws or returns no factory is skipped with a line
    // on the debugger output. Returns the number of factories appended.
    unsigned long findComponents(const ztk::string& folder, const ztk::string& mask);

private:
    struct Module;
    bool loadComponent(const ztk::string& fullPath);
    std::vector<ztk::auto_ptr<ClassFactory>> snapshot() const;

    mutable ztk::crit_sect m_lock;
    std::vector<ztk::auto_ptr<ClassFactory>> m_factories;
    std::vector<ztk::auto_ptr<ztk::dyn_lib>> m_modules;
};

} // namespace Zcm
