/*
 * Checks ztk::smart_ptr, which shares an object that has no count of its own: tracked derives from
 * nothing in the toolkit. The tests follow use_count() through copies, moves, resets and threads,
 * and read the destroyed int to see when the object goes. Access through an empty holder has to
 * throw.
 */
#include "ztk/smart_ptr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The virtual destructor lets a delete through base reach ~tracked, which does the counting.
struct base {
    virtual ~base() = default;
};

struct tracked : base {
    explicit tracked(int* destroyed) : destroyed(destroyed) {}
    ~tracked() override { ++*destroyed; }
    int* destroyed;
};

TEST(ZtkSmartPtr, HoldersShareTheObjectAndTheLastOneDeletesIt)
{
    int destroyed = 0;
    {
        ztk::smart_ptr<base> first(new tracked(&destroyed)); // deleted through the base
        EXPECT_EQ(first.use_count(), 1);
        {
            ztk::smart_ptr<base> second(first);
            ztk::smart_ptr<base> third;
            third = second;
            third = third;
            // first, second and third make 3; the self-assignment adds nothing.
            EXPECT_EQ(first.use_count(), 3);
            EXPECT_TRUE(third == first);
            // The move takes over the share of second, so the count doesn't change.
            ztk::smart_ptr<base> moved(std::move(second));
            EXPECT_TRUE(second.empty());
            EXPECT_EQ(first.use_count(), 3);
        }
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ZtkSmartPtr, ResetAndAssignmentLetTheOldObjectGo)
{
    int destroyed = 0;
    ztk::smart_ptr<tracked> held(new tracked(&destroyed));
    ztk::smart_ptr<tracked> other(held);
    held.reset(new tracked(&destroyed));
    EXPECT_EQ(destroyed, 0); // other still holds the first object
    // other was the last holder of the first object, which goes now; the second one has two
    // holders.
    other = held;
    EXPECT_EQ(destroyed, 1);
    held.reset();
    // Assigning an empty holder lets go just as reset() does, and this was the last share.
    other = ztk::smart_ptr<tracked>();
    EXPECT_EQ(destroyed, 2);
}

TEST(ZtkSmartPtr, AccessThroughAnEmptyHolderThrowsNullPointer)
{
    ztk::smart_ptr<tracked> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(empty.use_count(), 0);
    // The unary plus turns each lambda into a plain function pointer; without it the list would
    // hold two different types and auto couldn't be deduced.
    for (auto access : {+[](const ztk::smart_ptr<tracked>& p) { (void)p->destroyed; },
                        +[](const ztk::smart_ptr<tracked>& p) { (void)*p; }}) {
        try {
            access(empty);
            ADD_FAILURE() << "no exception";
        } catch (const ztk::memory_exception& e) {
            EXPECT_EQ(e.get_type(), ztk::memory_exception::null_pointer);
            // Position 0 means the message starts with this text; the operator's name after it
            // differs between the two accesses.
            EXPECT_EQ(e.get_message().find("Ztk Memory Exception: Null Pointer smart_ptr::operator"), 0u);
        }
    }
}

TEST(ZtkSmartPtr, CopiesOnManyThreadsDeleteOnce)
{
    int destroyed = 0;
    {
        ztk::smart_ptr<tracked> shared(new tracked(&destroyed));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([shared] {
                // Four threads with 10000 rounds each change the same count; an update lost
                // between them would show in the final count or in destroyed.
                for (int i = 0; i < 10000; ++i) {
                    ztk::smart_ptr<tracked> copy(shared);
                    copy = shared;
                }
            });
        for (auto& thread : threads)
            thread.join();
        // Each thread held a share through its captured copy; these are gone after the joins.
        EXPECT_EQ(shared.use_count(), 1);
    }
    // The last share was dropped by this thread, so a plain int is enough.
    EXPECT_EQ(destroyed, 1);
}

} // namespace
