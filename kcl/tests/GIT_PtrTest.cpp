// Interface pointers registered in one apartment and used from a worker of another, through
// the real Global Interface Table.
#include "kcl/GIT_Ptr.h"
#include "kcl/ScopedCoInitialize.h"
#include "kcl/TaskGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// An object that lives in the apartment that made it and notes the thread of every call.
class ApartmentObject : public IDispatch {
public:
    // Answers for IUnknown and IDispatch alone. IMarshal is refused here, so COM falls back to its
    // standard marshalling and other apartments get a proxy.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_references; }
    // Notes the thread on which the call really runs and returns the recognisable value 42, so a
    // test can check both the route of the call and its result.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        m_callingThread = GetCurrentThreadId();
        *count = 42;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // Stack objects: the count only tells who still holds the object.
    ULONG references() const { return m_references; }
    DWORD callingThread() const { return m_callingThread; }

private:
    // Starts at 1 for the test that owns the object, so a count of 1 means nobody else holds it.
    // Release never deletes, and the counter is atomic because workers may change it.
    std::atomic<ULONG> m_references{1};
    std::atomic<DWORD> m_callingThread{0};
};

// Fetches the interface on a worker thread and records what it got. The task keeps its own copy of
// the GIT_Ptr. The public fields are written in run(), so a test may read them only once the task
// is finished.
class UseFromWorker : public kcl::Task {
public:
    explicit UseFromWorker(const kcl::GIT_Ptr<IDispatch>& pointer) : m_pointer(pointer) {}

    void run() override
    {
        // get() returns a reference that belongs to the caller, which is why run() ends with a
        // Release.
        IDispatch* dispatch = m_pointer.get();
        if (!dispatch)
            return;
        // Kept only so that its address can be compared later. The reference is given back below,
        // so nothing may be called through it afterwards.
        fetched = dispatch;
        UINT count = 0;
        result = dispatch->GetTypeInfoCount(&count);
        this->count = count;
        IUnknown* unknown = nullptr;
        gotUnknown = SUCCEEDED(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
        if (unknown)
            unknown->Release();
        dispatch->Release();
    }

    IDispatch* fetched = nullptr;
    HRESULT result = E_FAIL;
    UINT count = 0;
    bool gotUnknown = false;

private:
    kcl::GIT_Ptr<IDispatch> m_pointer;
};

// Waits for the task while serving the calls the worker makes into this apartment.
void pumpUntilFinished(kcl::Task& task)
{
    // At most 2000 waits of 5 ms, about ten seconds, so a stuck worker leads to failed
    // expectations instead of a test that never ends.
    for (int i = 0; i < 2000 && !task.isFinished(); ++i) {
        // Calls into a single-threaded apartment arrive as messages to its thread. If this thread
        // only blocked, the worker's call would never be served and both would wait for each
        // other.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

} // namespace

TEST(GIT_Ptr, APointerFromThisApartmentIsCalledThroughAProxyOnAWorker)
{
    // Declared first so that COM is closed last, after the objects that depend on it. The inner
    // block makes the pointer, task and workers go away before the final count is checked.
    kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    ApartmentObject object;
    {
        kcl::GIT_Ptr<IDispatch> pointer(&object);
        EXPECT_GT(object.references(), 1u);  // the table holds it
        // The worker joins the multithreaded apartment while the object belongs to this
        // single-threaded one, so the worker has to go through a proxy.
        ztk::auto_ptr<kcl::TaskGroup> workers(new kcl::TaskGroup(1, COINIT_MULTITHREADED));
        ztk::auto_ptr<UseFromWorker> task(new UseFromWorker(pointer));
        workers->addTask(task);
        pumpUntilFinished(*task);

        EXPECT_EQ(S_OK, task->result);
        EXPECT_EQ(42u, task->count);
        EXPECT_TRUE(task->gotUnknown);
        // A different address shows that the worker held a proxy; the next check shows that the
        // call itself still ran on this thread.
        EXPECT_NE(static_cast<IDispatch*>(&object), task->fetched);
        EXPECT_EQ(GetCurrentThreadId(), object.callingThread());

        // On the registering thread the table hands back the object itself.
        IDispatch* here = pointer.get();
        EXPECT_EQ(static_cast<IDispatch*>(&object), here);
        here->Release();
        workers->stop();
    }
    // Back to the owner's own reference: the table, the proxy and the task have all let go.
    EXPECT_EQ(1u, object.references());
}

TEST(GIT_Ptr, CopiesShareOneRegistration)
{
    kcl::ScopedCoInitialize com(COINIT_MULTITHREADED);
    ApartmentObject object;
    DWORD cookie = 0;
    {
        ztk::auto_ptr<kcl::GIT_Data> first(new kcl::GIT_Data(&object, IID_IDispatch));
        cookie = first->cookie();
        EXPECT_NE(0u, cookie);
        ztk::auto_ptr<kcl::GIT_Data> second(first);
        // Dropping the first holder must not end the registration, because the second shares the
        // same data. Only when that one goes at the end of the block is the entry revoked.
        first.reset();
        IUnknown* unknown = second->getInterface(IID_IUnknown);
        ASSERT_NE(nullptr, unknown);
        unknown->Release();
        // An interface the object does not support gives null, not an exception.
        EXPECT_EQ(nullptr, second->getInterface(IID_IStream));
    }
    EXPECT_EQ(1u, object.references());
    IGlobalInterfaceTable* table = nullptr;
    CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                     reinterpret_cast<void**>(&table));
    // The table exists once per process, so this separately fetched pointer reaches the same
    // entries and can test whether the old cookie is still valid.
    ASSERT_NE(nullptr, table);
    void* revoked = nullptr;
    EXPECT_TRUE(FAILED(table->GetInterfaceFromGlobal(cookie, IID_IDispatch, &revoked)) || !revoked);
    table->Release();

    kcl::GIT_Ptr<IDispatch> copyA(&object);
    kcl::GIT_Ptr<IDispatch> copyB(copyA);
    // Assigning an empty pointer gives up only copyA's share; copyB must still be able to fetch
    // the interface.
    copyA = kcl::GIT_Ptr<IDispatch>();
    IDispatch* still = copyB.get();
    ASSERT_NE(nullptr, still);
    still->Release();
}

TEST(GIT_Ptr, NullPointersAndMissingComGiveNothing)
{
    {
        // This block has to end before the thread below starts. While a multithreaded apartment
        // exists in the process, a thread that never initialised COM counts as part of it and
        // could reach the table.
        kcl::ScopedCoInitialize com(COINIT_MULTITHREADED);
        const kcl::GIT_Ptr<IDispatch> empty(nullptr);
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(nullptr, empty.get());
        const kcl::GIT_Data unregistered(nullptr, IID_IDispatch);
        // Cookie 0 stands for "no entry in the table".
        EXPECT_EQ(0u, unregistered.cookie());
    }
    // A thread without COM cannot reach the table.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            // The outcome travels in the exit code: 0 for the expected message, 2 for another
            // exception and 1 for none. The 99 set below would remain if the code could not be
            // read.
            ApartmentObject object;
            try {
                kcl::GIT_Data data(&object, IID_IDispatch);
            } catch (const std::exception& error) {
                return std::string(error.what()) == "Create GlobalInterfaceTable failed" ? 0 : 2;
            }
            return 1;
        },
        nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 99;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(0u, code);
}

namespace {

// An object that marshals itself in the process with the free-threaded marshaller.
class FreeThreadedObject : public ApartmentObject {
public:
    // The marshaller is created with this object as its outer one, so m_marshaler is a separate
    // inner reference that the destructor must release.
    FreeThreadedObject() { CoCreateFreeThreadedMarshaler(this, &m_marshaler); }
    ~FreeThreadedObject()
    {
        if (m_marshaler)
            m_marshaler->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // Offering IMarshal is what tells COM that the object may be used directly from other
        // apartments; the remaining ids go to the base class.
        if (IsEqualIID(iid, IID_IMarshal) && m_marshaler)
            return m_marshaler->QueryInterface(iid, out);
        return ApartmentObject::QueryInterface(iid, out);
    }

private:
    IUnknown* m_marshaler = nullptr;
};

} // namespace

TEST(GIT_Ptr, AFreeThreadedObjectIsHeldAsItselfWithoutATableEntry)
{
    kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    FreeThreadedObject object;
    // The count is taken after construction and used as the base for the later checks, so they do
    // not depend on what creating the marshaller does to it.
    const ULONG alone = object.references();
    {
        const kcl::GIT_Data held(&object, IID_IDispatch);
        // The object is held although no entry was made, so a cookie of 0 does not mean that the
        // holder is empty.
        EXPECT_EQ(0u, held.cookie());
        kcl::GIT_Ptr<IDispatch> pointer(&object);
        ztk::auto_ptr<kcl::TaskGroup> workers(new kcl::TaskGroup(1, COINIT_MULTITHREADED));
        ztk::auto_ptr<UseFromWorker> task(new UseFromWorker(pointer));
        workers->addTask(task);
        pumpUntilFinished(*task);
        EXPECT_EQ(S_OK, task->result);
        EXPECT_EQ(static_cast<IDispatch*>(&object), task->fetched) << "the worker gets the object itself";
        // Without a proxy the call runs on the worker's own thread, the opposite of the first
        // test.
        EXPECT_NE(GetCurrentThreadId(), object.callingThread());
        workers->stop();
    }
    EXPECT_EQ(alone, object.references());

    // More holders than the table has room for (Wine's ends near 65,536 entries): each answers.
    std::vector<kcl::GIT_Ptr<IDispatch>> many;
    for (int i = 0; i < 70000; ++i)
        many.emplace_back(&object);
    IDispatch* last = many.back().get();
    // The last holder is the one that would fail if each of them used up a table entry. The
    // assertion stops the test before a null pointer could be released.
    ASSERT_EQ(static_cast<IDispatch*>(&object), last);
    last->Release();
    many.clear();
    // Each of the 70000 holders, and the copies made while the vector grew, must have returned its
    // reference.
    EXPECT_EQ(alone, object.references());
}
