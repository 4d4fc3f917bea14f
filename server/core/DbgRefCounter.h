// The process-wide registry of live COM objects, which can print every object still alive to
// the debugger output (what "Force shutdown" shows before it ends the process).
#pragma once

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <windows.h>

#include <set>

namespace Debug {

// A base of the server's COM classes: the object is in the registry for its whole life.
class DbgRefCounter {
public:
    DbgRefCounter();
    ~DbgRefCounter();
    DbgRefCounter(const DbgRefCounter&) = delete;
    DbgRefCounter& operator=(const DbgRefCounter&) = delete;

    // The object's report: its address and most-derived class.
    virtual void dump();
};

class ComObjectsCollection : public ztk::ref_obj {
public:
    ComObjectsCollection();
    ~ComObjectsCollection() override;

    void insert(DbgRefCounter* object);
    void remove(DbgRefCounter* object);
    // The count, then every registered object's report in address order.
    void dump();
    size_t count();

private:
    class Guard;

    CRITICAL_SECTION m_lock;
    std::set<DbgRefCounter*> m_objects;
};

// The one registry of the process, made on first use.
ztk::auto_ptr<ComObjectsCollection> comObjects();

} // namespace Debug
