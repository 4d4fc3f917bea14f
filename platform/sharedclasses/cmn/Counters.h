// Object counters: named counts of live objects, reported on request (a program writes them to
// its log at exit, so a leak shows as a count above zero).
#pragma once

namespace cmn {

// A named count, listed for PrintCounters from construction to destruction. The name must live
// as long as the counter (a string literal). Thread-safe.
class ObjectCounter {
public:
    explicit ObjectCounter(const char* name);
    ~ObjectCounter();
    ObjectCounter(const ObjectCounter&) = delete;
    ObjectCounter& operator=(const ObjectCounter&) = delete;

    void increment();
    void decrement();
    long value() const;
    const char* name() const { return m_name; }
    // The count less the count at the last reset: what was made since then and still lives.
    long sinceReset() const;
    void reset();

private:
    const char* m_name;
    volatile long m_value = 0;
    volatile long m_baseline = 0;
};

// A member that counts its owner: one more while it lives.
class CountedInstance {
public:
    explicit CountedInstance(ObjectCounter& counter) : m_counter(counter) { m_counter.increment(); }
    ~CountedInstance() { m_counter.decrement(); }
    CountedInstance(const CountedInstance&) = delete;
    CountedInstance& operator=(const CountedInstance&) = delete;

private:
    ObjectCounter& m_counter;
};

using CounterCallback = void (*)(void* context, const char* name, long count);

// The shared classes' own counters: their live instances. Listed in every program that
// reports counters, also before the first instance.
namespace counters {
ObjectCounter& memoryMappedFiles();
ObjectCounter& threads();
} // namespace counters

} // namespace cmn

// Calls the callback once per listed counter, in the order the counters were made, with the
// context as given: the count since the last ResetCounters (the live count before any).
void PrintCounters(cmn::CounterCallback callback, void* context);

// Starts a new count period for every listed counter: what lives now is no longer reported.
void ResetCounters();
