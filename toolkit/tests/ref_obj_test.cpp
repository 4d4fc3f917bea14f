/*
 * Checks the reference count kept inside ztk::ref_obj and the ztk::auto_ptr that drives it. A
 * holder raises the count when it takes an object and lowers it when it lets go; the step to zero
 * destroys the object. The test objects report their end to an int in the test's frame, which can
 * still be read afterwards.
 */
#include "ztk/ref_obj.h"

#include <gtest/gtest.h>

#include "ztk/auto_ptr.h"

namespace {

// The int must outlive the object, as the destructor writes to it.
struct tracked : ztk::ref_obj {
    explicit tracked(int* destroyed) : destroyed(destroyed) {}
    ~tracked() override { ++*destroyed; }
    int* destroyed;
};

struct derived_tracked : tracked {
    using tracked::tracked;
};

TEST(ZtkAutoPtr, CopiesCountReferencesAndTheLastOneDestroys)
{
    int destroyed = 0;
    tracked* raw = new tracked(&destroyed);
    // A new object starts at 0; the first holder brings it to 1.
    EXPECT_EQ(raw->ref_count(), 0u);
    {
        ztk::auto_ptr<tracked> first(raw);
        EXPECT_EQ(raw->ref_count(), 1u);
        {
            ztk::auto_ptr<tracked> second(first);
            EXPECT_EQ(raw->ref_count(), 2u);
            ztk::auto_ptr<tracked> third;
            third = second;
            EXPECT_EQ(raw->ref_count(), 3u);
            // Letting go before taking would destroy an object with a single holder, so
            // self-assignment must leave the count alone.
            third = third;
            EXPECT_EQ(raw->ref_count(), 3u);
        }
        EXPECT_EQ(raw->ref_count(), 1u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ZtkAutoPtr, ResetAndMoveKeepTheCountRule)
{
    int destroyed = 0;
    ztk::auto_ptr<tracked> a(new tracked(&destroyed));
    // A move hands the reference over: a is empty and the count stays at 1.
    ztk::auto_ptr<tracked> b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b->ref_count(), 1u);
    // Converts from a holder of the derived type; that temporary is gone by the next line, which
    // leaves one reference.
    ztk::auto_ptr<tracked> base(ztk::auto_ptr<derived_tracked>(new derived_tracked(&destroyed)));
    EXPECT_EQ(base->ref_count(), 1u);
    base.reset();
    EXPECT_EQ(destroyed, 1);
    b = nullptr;
    EXPECT_EQ(destroyed, 2);
}

TEST(ZtkAutoPtr, EmptyPointerAccessThrows)
{
    ztk::auto_ptr<tracked> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.get(), nullptr);
    try {
        empty->ref_count();
        FAIL() << "no exception";
    } catch (const ztk::memory_exception& e) {
        EXPECT_EQ(e.get_type(), 1u);
        EXPECT_EQ(e.get_message(), "Ztk Memory Exception: Null Pointer auto_ptr::operator->");
    }
    try {
        (void)*empty;
        FAIL() << "no exception";
    } catch (const ztk::memory_exception& e) {
        EXPECT_EQ(e.get_message(), "Ztk Memory Exception: Null Pointer auto_ptr::operator*");
    }
}

TEST(ZtkRefObj, DecRefToZeroDestroys)
{
    int destroyed = 0;
    tracked* raw = new tracked(&destroyed);
    EXPECT_EQ(raw->inc_ref(), 1u);
    EXPECT_EQ(raw->inc_ref(), 2u);
    EXPECT_EQ(raw->dec_ref(), 1u);
    // raw is dangling after this call, so only the int is looked at.
    EXPECT_EQ(raw->dec_ref(), 0u);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
