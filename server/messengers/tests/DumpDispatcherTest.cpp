// Listeners of a dump dispatcher: order, threads of their own, removal and failures.
#include "DumpDispatcherImp.h"
#include "RecordingListener.h"

#include "MultiDispatch.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

#include <memory>

using CKavrel::DumpDispatcherImp;
using dumptest::Heard;
using dumptest::RecordingListener;

namespace {

// Checks how a dump dispatcher passes byte records on to its registered listeners, using a minimal
// COM object around DumpDispatcherImp. Dump() queues a record for each listener and returns, and
// every listener is called on a thread of its own. The tests therefore wait on the
// RecordingListener before they compare what it heard. Removing a listener or destroying the
// dispatcher has to end that thread, which the later tests check by blocking a listener and by
// counting references.
class ATL_NO_VTABLE TestDispatcher : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                     public CKavrel::CMultiDispatch<TestDispatcher, DumpDispatcherImp> {
public:
    BEGIN_COM_MAP(TestDispatcher)
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(TestDispatcher)
        MULTI_DISPATCH_ENTRY(IKV_DumpDispatcher, IID_IKV_DumpDispatcher, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()
};

// Lets unique_ptr own a SAFEARRAY, which has to be freed with SafeArrayDestroy.
struct ArrayDeleter {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using Array = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// Used as a temporary in the Dump() calls, the array is destroyed at the end of that statement,
// even if a listener hears the record only later.
Array bytes(std::initializer_list<unsigned char> values)
{
    const std::vector<unsigned char> list(values);
    return Array(kcl::toSafeArray(list.data(), static_cast<int>(list.size())));
}

class DumpDispatcherTest : public ::testing::Test {
protected:
    ATL::CComPtr<IKV_DumpDispatcher> create()
    {
        ATL::CComObject<TestDispatcher>* object = nullptr;
        ATL::CComObject<TestDispatcher>::CreateInstance(&object);
        // CreateInstance returns an object with a reference count of zero, and this pointer takes
        // the first reference. The fixture is then the only owner, so releasing m_dispatcher
        // destroys the object.
        return ATL::CComPtr<IKV_DumpDispatcher>(object);
    }

    // Must stay before m_dispatcher, so that COM is initialised before the dispatcher is created
    // and outlives it.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    ATL::CComPtr<IKV_DumpDispatcher> m_dispatcher = create();
};

TEST_F(DumpDispatcherTest, NoListenerIsSFalseWithoutLookingAtTheArray)
{
    // A null array goes unnoticed while nobody listens; with a listener registered the same call
    // returns E_FAIL, as the next test shows.
    EXPECT_EQ(m_dispatcher->Dump(2, nullptr), S_FALSE);
    EXPECT_EQ(m_dispatcher->Dump(2, bytes({1}).get()), S_FALSE);
}

TEST_F(DumpDispatcherTest, RegistrationErrors)
{
    const ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
    EXPECT_EQ(m_dispatcher->RemoveDumpListener(listener), static_cast<HRESULT>(0x80045653));
    ASSERT_EQ(m_dispatcher->AddDumpListener(listener), S_OK);
    EXPECT_EQ(m_dispatcher->AddDumpListener(listener), static_cast<HRESULT>(0x80045652));
    EXPECT_EQ(m_dispatcher->Dump(1, bytes({9}).get()), S_OK);
    EXPECT_EQ(RecordingListener::of(listener).waitFor(1).size(), 1u); // the first registration still works
    EXPECT_EQ(m_dispatcher->Dump(1, nullptr), E_FAIL);
    EXPECT_EQ(m_dispatcher->RemoveDumpListener(listener), S_OK);
    // The refused second registration left nothing behind, so one removal is enough and the next
    // finds no listener.
    EXPECT_EQ(m_dispatcher->RemoveDumpListener(listener), static_cast<HRESULT>(0x80045653));
}

TEST_F(DumpDispatcherTest, RecordsArriveInOrderWithTimesThatDoNotDecrease)
{
    const ATL::CComPtr<IKV_DumpListener> first = RecordingListener::create();
    const ATL::CComPtr<IKV_DumpListener> second = RecordingListener::create();
    ASSERT_EQ(m_dispatcher->AddDumpListener(first), S_OK);
    ASSERT_EQ(m_dispatcher->AddDumpListener(second), S_OK);
    EXPECT_EQ(m_dispatcher->Dump(2, bytes({1, 2}).get()), S_OK);
    EXPECT_EQ(m_dispatcher->Dump(1, bytes({3}).get()), S_OK);
    // An empty array is a record of its own and is delivered, not skipped.
    EXPECT_EQ(m_dispatcher->Dump(2, bytes({}).get()), S_OK);
    for (IKV_DumpListener* listener : {first.p, second.p}) {
        const std::vector<Heard> heard = RecordingListener::of(listener).waitFor(3);
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_EQ(heard[0].direction, 2);
        EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{1, 2}));
        EXPECT_EQ(heard[1].direction, 1);
        EXPECT_EQ(heard[1].bytes, std::vector<unsigned char>{3});
        EXPECT_TRUE(heard[2].bytes.empty());
        // Equal times are allowed, since records dumped in quick succession may get the same one.
        EXPECT_LE(heard[0].time, heard[1].time);
        EXPECT_LE(heard[1].time, heard[2].time);
    }
    EXPECT_EQ(m_dispatcher->RemoveDumpListener(first), S_OK);
    EXPECT_EQ(m_dispatcher->RemoveDumpListener(second), S_OK);
}

TEST_F(DumpDispatcherTest, ASlowListenerDelaysOnlyItselfAndRemovalDropsItsQueue)
{
    const ATL::CComPtr<IKV_DumpListener> slow = RecordingListener::create();
    const ATL::CComPtr<IKV_DumpListener> quick = RecordingListener::create();
    // Blocked before it is registered, so its very first OnDump already hangs.
    RecordingListener::of(slow).block();
    ASSERT_EQ(m_dispatcher->AddDumpListener(slow), S_OK);
    ASSERT_EQ(m_dispatcher->AddDumpListener(quick), S_OK);
    for (unsigned char i = 0; i < 5; ++i)
        EXPECT_EQ(m_dispatcher->Dump(2, bytes({i}).get()), S_OK);
    EXPECT_EQ(RecordingListener::of(quick).waitFor(5).size(), 5u);
    // The first record must be inside OnDump before the removal starts. Otherwise the removal
    // could drop all five records and the count below would be 0 instead of 1.
    ASSERT_TRUE(RecordingListener::of(slow).waitEntered(5000));
    // The removal returns once the current OnDump has; the four queued records are never delivered.
    std::thread releaser([&] {
        // The removal waits on the test's thread for the blocked OnDump, so the release has to
        // come from another thread. The pause lets the removal begin first.
        Sleep(200);
        RecordingListener::of(slow).release();
    });
    EXPECT_EQ(m_dispatcher->RemoveDumpListener(slow), S_OK);
    releaser.join();
    EXPECT_EQ(RecordingListener::of(slow).heard().size(), 1u);
    // Leaves time for a late delivery to show up, if the queue had survived the removal.
    Sleep(100);
    EXPECT_EQ(RecordingListener::of(slow).heard().size(), 1u);
    EXPECT_EQ(m_dispatcher->RemoveDumpListener(quick), S_OK);
}

TEST_F(DumpDispatcherTest, AFailingListenerHearsNothingMoreAndCanBeRemoved)
{
    const ATL::CComPtr<IKV_DumpListener> failing = RecordingListener::create();
    RecordingListener::of(failing).fail();
    ASSERT_EQ(m_dispatcher->AddDumpListener(failing), S_OK);
    EXPECT_EQ(m_dispatcher->Dump(2, bytes({1}).get()), S_OK);
    EXPECT_EQ(RecordingListener::of(failing).waitFor(1).size(), 1u);
    // waitFor() may return before the failing OnDump has, so the pause lets the dispatcher see the
    // failure before the next record.
    Sleep(100);
    // The caller still gets S_OK; a listener's failure is not reported through Dump().
    EXPECT_EQ(m_dispatcher->Dump(2, bytes({2}).get()), S_OK);
    Sleep(100);
    EXPECT_EQ(RecordingListener::of(failing).heard().size(), 1u);
    EXPECT_EQ(m_dispatcher->RemoveDumpListener(failing), S_OK);
}

TEST_F(DumpDispatcherTest, DestroyingTheDispatcherEndsTheThreadsAndReleasesTheListeners)
{
    const ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
    ASSERT_EQ(m_dispatcher->AddDumpListener(listener), S_OK);
    // AddRef followed by Release changes nothing but returns the current count. The calls go
    // through .p because CComPtr's arrow operator hides both methods.
    listener.p->AddRef();
    const ULONG before = listener.p->Release();
    m_dispatcher.Release();
    listener.p->AddRef();
    // Exactly one reference must be gone: if the count was 2 before, it is 1 now. It is read
    // without waiting, so the dispatcher has to let go of the listener before its own Release
    // returns.
    EXPECT_EQ(listener.p->Release(), before - 1);
}

} // namespace
