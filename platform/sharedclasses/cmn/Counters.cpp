/*
 * Keeps a process-wide list of named counts and reports them through a callback. A counter enters
 * the list in its constructor and leaves it in its destructor; one mutex covers every walk and
 * change of the list, while the counts themselves move by interlocked operations. A reset does not
 * zero a count but remembers it as a baseline, which the report subtracts.
 */
#include "cmn/Counters.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct CounterList {
    std::mutex lock;
    std::vector<cmn::ObjectCounter*> counters;
};

// Never destroyed: counters of other static objects may leave after it would have.
CounterList& counterList()
{
    static CounterList* list = new CounterList;
    return *list;
}

} // namespace

namespace cmn {

ObjectCounter::ObjectCounter(const char* name) : m_name(name)
{
    CounterList& list = counterList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.counters.push_back(this);
}

ObjectCounter::~ObjectCounter()
{
    CounterList& list = counterList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.counters.erase(std::remove(list.counters.begin(), list.counters.end(), this), list.counters.end());
}

void ObjectCounter::increment()
{
    InterlockedIncrement(&m_value);
}

void ObjectCounter::decrement()
{
    InterlockedDecrement(&m_value);
}

long ObjectCounter::value() const
{
    // Exchanging 0 for 0 leaves the value as it is and returns it: an atomic read.
    return InterlockedCompareExchange(const_cast<volatile long*>(&m_value), 0, 0);
}

long ObjectCounter::sinceReset() const
{
    // Can be negative: a reset at 5 followed by three decrements gives 2 - 5 = -3.
    return value() - InterlockedCompareExchange(const_cast<volatile long*>(&m_baseline), 0, 0);
}

void ObjectCounter::reset()
{
    InterlockedExchange(&m_baseline, value());
}

namespace counters {

ObjectCounter& memoryMappedFiles()
{
    static ObjectCounter counter("cmn::MemoryMappedFile");
    return counter;
}

ObjectCounter& threads()
{
    static ObjectCounter counter("cmn::Thread");
    return counter;
}

} // namespace counters

} // namespace cmn

namespace {

// Made during static initialisation of every program that links the report.
[[maybe_unused]] cmn::ObjectCounter* const g_ownCounters[] = {&cmn::counters::memoryMappedFiles(),
                                                              &cmn::counters::threads()};

} // namespace

void PrintCounters(cmn::CounterCallback callback, void* context)
{
    if (!callback)
        return;
    CounterList& list = counterList();
    // The counts are copied under the lock and the callback runs after its release, so a callback
    // may create a counter or call ResetCounters without deadlocking on the mutex, which is not
    // recursive.
    std::vector<std::pair<const char*, long>> values;
    {
        std::lock_guard<std::mutex> guard(list.lock);
        for (const cmn::ObjectCounter* counter : list.counters)
            values.emplace_back(counter->name(), counter->sinceReset());
    }
    for (const auto& [name, count] : values)
        callback(context, name, count);
}

void ResetCounters()
{
    CounterList& list = counterList();
    std::lock_guard<std::mutex> guard(list.lock);
    for (cmn::ObjectCounter* counter : list.counters)
        counter->reset();
}
