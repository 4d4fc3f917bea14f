/*
 * Keeps the set of live DbgRefCounter objects and prints it to the debugger output. An object
 * enters the set in its base constructor and leaves it in the base destructor, both through the
 * shared registry that comObjects() returns. Each method of the registry that touches the set
 * holds the one critical section through a Guard until it returns.
 */
#include "DbgRefCounter.h"

#include "TypeName.h"

#include <cwchar>
#include <string>

namespace Debug {

class ComObjectsCollection::Guard {
public:
    explicit Guard(CRITICAL_SECTION& lock) noexcept : m_lock(lock) { EnterCriticalSection(&m_lock); }
    ~Guard() { LeaveCriticalSection(&m_lock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CRITICAL_SECTION& m_lock;
};

ComObjectsCollection::ComObjectsCollection()
{
    InitializeCriticalSection(&m_lock);
}

ComObjectsCollection::~ComObjectsCollection()
{
    DeleteCriticalSection(&m_lock);
}

void ComObjectsCollection::insert(DbgRefCounter* object)
{
    Guard guard(m_lock);
    m_objects.insert(object);
}

void ComObjectsCollection::remove(DbgRefCounter* object)
{
    Guard guard(m_lock);
    m_objects.erase(object);
}

size_t ComObjectsCollection::count()
{
    Guard guard(m_lock);
    return m_objects.size();
}

void ComObjectsCollection::dump()
{
    Guard guard(m_lock);
    OutputDebugStringW(L"\n");
    wchar_t line[64];
    std::swprintf(line, 64, L"Objects count = %d\n", static_cast<int>(m_objects.size()));
    OutputDebugStringW(line);
    OutputDebugStringW(L"******************\n");
    // The lock stays held while the objects report. The same thread can enter a critical section
    // again, so a dump() that created or destroyed a registered object would change the set under
    // this loop.
    for (DbgRefCounter* object : m_objects)
        object->dump();
}

ztk::auto_ptr<ComObjectsCollection> comObjects()
{
    // A function-local static is made once even when the first calls race.
    static ztk::auto_ptr<ComObjectsCollection> registry(new ComObjectsCollection);
    return registry;
}

DbgRefCounter::DbgRefCounter()
{
    comObjects()->insert(this);
}

DbgRefCounter::~DbgRefCounter()
{
    comObjects()->remove(this);
}

void DbgRefCounter::dump()
{
    OutputDebugStringW(L"====================================\n");
    const std::string name = readableTypeName(typeid(*this));
    std::wstring wideName(name.begin(), name.end());
    // The fixed text, 16 address digits and the newline take 58 characters, so a name of 1000 fits
    // the 1100-character line.
    if (wideName.size() > 1000)
        wideName.resize(1000);
    // The full pointer width: the address of a 64-bit process does not fit 32 bits.
    wchar_t line[1100];
    std::swprintf(line, 1100, L"Debug information for object 0x%llx of class %ls\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)), wideName.c_str());
    OutputDebugStringW(line);
}

} // namespace Debug
