/*
 * Checks the ztk synchronisation objects: critical section, mutex, semaphore and event, with
 * single_lock as the guard over the first two. Ownership is tested from a second thread, because
 * the owning thread can lock again without waiting. Most waits use a timeout of 0, which turns
 * lock into an immediate query of the state. Named objects are created first and then opened by
 * name through a second object.
 */
#include "ztk/locks.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs body on another thread and waits for it.
void on_other_thread(const std::function<void()>& body)
{
    std::thread worker(body);
    worker.join();
}

TEST(ZtkCritSect, SingleLockHoldsUntilDestroyed)
{
    ztk::crit_sect section;
    {
        ztk::single_lock guard(section, true);
        EXPECT_TRUE(guard.is_locked());
        // This second lock raises the owner's count to 2, and the unlock below gives it back,
        // leaving the guard's own lock in place.
        EXPECT_TRUE(section.try_lock());  // recursive for the owner
        section.unlock();
        // Starts with the opposite of the expected value, so the check fails if the other thread
        // never stores a result.
        bool other_got_it = true;
        on_other_thread([&] { other_got_it = section.try_lock(); });
        EXPECT_FALSE(other_got_it);
    }
    bool other_got_it = false;
    on_other_thread([&] {
        other_got_it = section.try_lock();
        // A critical section belongs to the thread that entered it, so the release has to happen
        // here, before that thread ends.
        if (other_got_it)
            section.unlock();
    });
    EXPECT_TRUE(other_got_it);
}

TEST(ZtkCritSect, ExplicitUnlockReleasesOnce)
{
    ztk::crit_sect section;
    ztk::single_lock guard(section, false);
    EXPECT_FALSE(guard.is_locked());
    EXPECT_TRUE(guard.unlock());  // nothing held: still "not held afterwards"
    EXPECT_TRUE(guard.lock());
    // After this the guard no longer counts as locked, and the other thread can enter while the
    // guard still exists.
    EXPECT_TRUE(guard.unlock());
    EXPECT_FALSE(guard.is_locked());
    bool other_got_it = false;
    on_other_thread([&] {
        other_got_it = section.try_lock();
        if (other_got_it)
            section.unlock();
    });
    EXPECT_TRUE(other_got_it);
}

TEST(ZtkMutex, OwnedByAnotherThreadRefusesATimeoutZeroLock)
{
    ztk::mutex mutex;
    ztk::event owned(false, true, nullptr);
    ztk::event done(false, true, nullptr);
    std::thread owner([&] {
        ztk::single_lock hold(mutex, true);
        owned.set();
        // Keeps the mutex held until the main thread has made its attempt; the guard then releases
        // it as the thread ends.
        done.lock();
    });
    ASSERT_TRUE(owned.lock(5000));
    {
        ztk::single_lock guard(mutex, false);
        EXPECT_FALSE(guard.lock(0));
        EXPECT_FALSE(guard.is_locked());
    }  // releases nothing
    // Must come before the join, since the owner waits for this event and would otherwise never
    // finish.
    done.set();
    owner.join();
    ztk::single_lock guard(mutex, false);
    EXPECT_TRUE(guard.lock(0));
}

TEST(ZtkMutex, NamedMutexOpensAndAbandonedWaitIsFalse)
{
    // The process id keeps test runs at the same time from sharing one system-wide name.
    const ztk::string name = ztk::string().format("ztk-test-mutex-%lu", GetCurrentProcessId());
    ztk::mutex created(false, name);
    EXPECT_EQ(created.get_name(), name);
    // The cast selects the constructor that takes access rights and opens an existing mutex. An
    // object opened this way reports an empty name.
    ztk::mutex opened(static_cast<unsigned long>(MUTEX_ALL_ACCESS), false, name);
    EXPECT_EQ(opened.get_name(), "");
    EXPECT_NE(opened.get_handle(), nullptr);

    // A thread that ends while owning the mutex leaves it abandoned.
    on_other_thread([&] { WaitForSingleObject(created.get_handle(), INFINITE); });
    // Windows reports such a wait as abandoned rather than as plain success, and lock returns
    // false for it.
    EXPECT_FALSE(opened.lock(0));

    try {
        ztk::mutex missing(static_cast<unsigned long>(MUTEX_ALL_ACCESS), false, name + "-missing");
        FAIL() << "no exception";
    } catch (const ztk::sync_obj::exception& e) {
        EXPECT_EQ(e.get_type(), 1u);
        EXPECT_EQ(e.get_message(), "Ztk Sync Exception: failed to create mutex::mutex");
    }
}

TEST(ZtkSemaphore, CountsAndMaximum)
{
    ztk::semaphore sem(0, 2);
    EXPECT_FALSE(sem.lock(0));
    EXPECT_TRUE(sem.unlock());
    EXPECT_TRUE(sem.lock(0));
    EXPECT_FALSE(sem.lock(0));

    long previous = -1;
    // The L suffix picks the overload taking a long and reporting the previous count, here 0.
    // Releasing 3 further down would pass the maximum of 2, so it is refused as a whole.
    EXPECT_TRUE(sem.unlock(2L, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_TRUE(sem.lock(0));
    EXPECT_TRUE(sem.lock(0));
    EXPECT_FALSE(sem.unlock(3L, &previous));  // beyond the maximum

    // The generic counted release gives back one count only.
    ztk::sync_obj& generic = sem;
    // Called through the base class with an unsigned count of 2, yet one lock succeeds afterwards
    // and the next fails.
    EXPECT_TRUE(generic.unlock(2ul, nullptr));
    EXPECT_TRUE(sem.lock(0));
    EXPECT_FALSE(sem.lock(0));
}

TEST(ZtkEvent, ManualResetStaysSignalledUntilReset)
{
    ztk::event ev(false, true, nullptr);
    EXPECT_EQ(ev.get_name(), "");
    EXPECT_FALSE(ev.lock(0));
    EXPECT_TRUE(ev.set());
    EXPECT_TRUE(ev.lock(0));
    EXPECT_TRUE(ev.lock(0));
    EXPECT_TRUE(ev.unlock());  // does nothing
    EXPECT_TRUE(ev.lock(0));
    EXPECT_TRUE(ev.reset());
    EXPECT_FALSE(ev.lock(0));
}

TEST(ZtkEvent, DefaultIsAutoResetAndNamedEventsOpen)
{
    ztk::event automatic;
    EXPECT_FALSE(automatic.lock(0));
    automatic.set();
    EXPECT_TRUE(automatic.lock(0));
    // The successful wait before this consumed the signal, unlike the manual-reset event above.
    EXPECT_FALSE(automatic.lock(0));

    const ztk::string name = ztk::string().format("ztk-test-event-%lu", GetCurrentProcessId());
    ztk::event created(false, true, name.c_str());
    ztk::event opened(static_cast<unsigned long>(EVENT_ALL_ACCESS), false, name.c_str());
    created.set();
    EXPECT_TRUE(opened.lock(0));

    // Opened without SYNCHRONIZE, a wait fails: that must not read as acquired.
    ztk::event modify_only(static_cast<unsigned long>(EVENT_MODIFY_STATE), false, name.c_str());
    EXPECT_FALSE(modify_only.lock(0));

    EXPECT_THROW(ztk::event(static_cast<unsigned long>(EVENT_ALL_ACCESS), false, "ztk-no-such-event"),
                 ztk::sync_obj::exception);
}

TEST(ZtkEvent, WaitsAcrossThreads)
{
    ztk::event ev(false, false, nullptr);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        woke = ev.lock(10000);
    });
    // The order of the two threads does not matter: if set runs first, the event stays signalled
    // until the waiter arrives.
    ev.set();
    waiter.join();
    EXPECT_TRUE(woke);
}

} // namespace
