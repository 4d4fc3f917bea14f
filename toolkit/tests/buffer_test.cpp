/*
 * Checks ztk::buffer, and briefly ztk::auto_buffer, by building small byte sequences, changing or
 * querying them and comparing the result with a literal list. The helpers make and contents
 * convert between vectors and buffers, so that a failed comparison shows whole sequences. Range
 * errors go through expect_boundary_error, which ties the exception to the method that raised it.
 * Each test makes its own buffers and shares no state with the others.
 */
#include "ztk/buffer.h"

#include <functional>

#include <gtest/gtest.h>

#include "ztk/auto_buffer.h"
#include "ztk/auto_ptr.h"

namespace {

using bytes = std::vector<unsigned char>;

// The cast is needed because size_t is wider than unsigned long on 64-bit Windows; the pointer
// argument selects the constructor that copies bytes rather than the one that fills.
ztk::buffer make(const bytes& b) { return ztk::buffer(b.data(), static_cast<unsigned long>(b.size())); }

// For an empty buffer data() is null and size() is 0, so both ends of the range are equal and the
// vector comes out empty.
bytes contents(const ztk::buffer& b) { return bytes(b.data(), b.data() + b.size()); }

// Type and full text are both compared, so an error raised under another method's name fails.
// ADD_FAILURE does not throw, and an exception of a different class escapes and fails the whole
// test.
void expect_boundary_error(const std::function<void()>& call, const char* caller)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const ztk::memory_exception& e) {
        EXPECT_EQ(e.get_type(), 4u);
        EXPECT_EQ(e.get_message(), std::string("Ztk Memory Exception: Invalid array boundary ") + caller);
    }
}

TEST(ZtkBuffer, Construction)
{
    // The ul suffix matters: a plain 0 is also a null pointer constant and could match the pointer
    // constructor.
    const ztk::buffer none(0ul, 7);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_TRUE(none.empty());

    const ztk::buffer filled(3, 7);
    EXPECT_EQ(contents(filled), (bytes{7, 7, 7}));
    EXPECT_FALSE(filled.empty());

    const ztk::buffer copy(filled);
    // A local or copied buffer starts with no references; compare submem below, whose result shows
    // 1 once an auto_ptr holds it.
    EXPECT_EQ(copy.ref_count(), 0u);
    EXPECT_EQ(copy, filled);
    EXPECT_NE(copy.data(), filled.data());

    ztk::buffer assigned = make({1});
    assigned = filled;
    EXPECT_EQ(contents(assigned), (bytes{7, 7, 7}));
    // Self-assignment must not release the bytes before copying them, or the three sevens would be
    // lost.
    assigned = assigned;
    EXPECT_EQ(assigned.size(), 3u);
}

TEST(ZtkBuffer, AppendInsertWriteResize)
{
    ztk::buffer b = make({1, 2});
    const unsigned char more[] = {3, 4};
    b.append(more, 2);
    EXPECT_EQ(contents(b), (bytes{1, 2, 3, 4}));
    b += make({5});
    EXPECT_EQ(contents(b), (bytes{1, 2, 3, 4, 5}));
    // The source is the buffer's own storage, which may move while it grows; 5 bytes appended to
    // themselves must give 10.
    b += b;
    EXPECT_EQ(b.size(), 10u);

    ztk::buffer ins = make({1, 4});
    const unsigned char mid[] = {2, 3};
    ins.insert(1, mid, 2);
    EXPECT_EQ(contents(ins), (bytes{1, 2, 3, 4}));
    const unsigned char tail[] = {9};
    ins.insert(100, tail, 1);  // at or after the end appends
    EXPECT_EQ(contents(ins), (bytes{1, 2, 3, 4, 9}));

    ztk::buffer w = make({0, 0, 0, 0, 0});
    const unsigned char two[] = {8, 9};
    w.write(3, two, 2);
    EXPECT_EQ(contents(w), (bytes{0, 0, 0, 8, 9}));
    // The range is checked before anything is copied: 4 + 2 = 6 exceeds the size of 5. In the next
    // call 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a plain sum would seem to fit. The contents
    // are compared again afterwards to show that neither call wrote a byte.
    expect_boundary_error([&] { w.write(4, two, 2); }, "buffer::write");
    expect_boundary_error([&] { w.write(0xFFFFFFFFul, two, 2); }, "buffer::write");  // wrapping range
    EXPECT_EQ(contents(w), (bytes{0, 0, 0, 8, 9}));

    // Growing from 5 to 7 keeps the old bytes and fills the two new ones with the second argument.
    w.resize(7, 6);
    EXPECT_EQ(contents(w), (bytes{0, 0, 0, 8, 9, 6, 6}));
    w.resize(0);
    EXPECT_EQ(w.size(), 0u);
    EXPECT_TRUE(w.empty());
    w.resize(1, 3);
    EXPECT_EQ(contents(w), (bytes{3}));
    w.clear();
    EXPECT_EQ(w.data(), nullptr);
}

TEST(ZtkBuffer, Remove)
{
    ztk::buffer cut = make({1, 2, 3, 4, 5});
    cut.remove(2, ztk::buffer::c_npos);
    EXPECT_EQ(contents(cut), (bytes{1, 2}));

    ztk::buffer middle = make({1, 2, 3, 4, 5});
    middle.remove(1, 2);
    EXPECT_EQ(contents(middle), (bytes{1, 4, 5}));

    ztk::buffer to_end = make({1, 2, 3, 4, 5});
    // A count beyond the end is clipped: 10 bytes from index 3 of 5 removes the last two. A start
    // equal to the size is refused, as the last case here shows, although insert accepts such a
    // position.
    to_end.remove(3, 10);
    EXPECT_EQ(contents(to_end), (bytes{1, 2, 3}));

    ztk::buffer all = make({1, 2});
    all.remove(0, 2);
    EXPECT_EQ(all.size(), 0u);

    ztk::buffer five = make({1, 2, 3, 4, 5});
    expect_boundary_error([&] { five.remove(5, 1); }, "buffer::remove");
    EXPECT_EQ(five.size(), 5u);
}

TEST(ZtkBuffer, Find)
{
    const ztk::buffer b = make({1, 2, 3, 1, 2});
    const unsigned char p12[] = {1, 2};
    const unsigned char p23[] = {2, 3};
    const unsigned char p21[] = {2, 1};
    const unsigned char p2x[] = {2, 9};
    EXPECT_EQ(b.find(p12, 2, 0), 0u);
    // Starting at 1 skips the match at 0, and the result 3 is counted from the start of the
    // buffer, not from the search position.
    EXPECT_EQ(b.find(p12, 2, 1), 3u);
    EXPECT_EQ(b.find(p23, 2, 0), 1u);
    EXPECT_EQ(b.find(p21, 2, 0), ztk::buffer::c_npos);
    EXPECT_EQ(b.find(p12, 0, 0), ztk::buffer::c_npos);  // empty pattern

    // Matches only in part at the very end.
    const ztk::buffer end = make({5, 2});
    // The 2 at index 1 matches the first pattern byte, but no byte is left for the second; the
    // search must stop there rather than read past the end.
    EXPECT_EQ(end.find(p2x, 2, 0), ztk::buffer::c_npos);
    const unsigned char p5[] = {2, 5, 5};
    EXPECT_EQ(end.find(p5, 3, 1), ztk::buffer::c_npos);

    expect_boundary_error([&] { ztk::buffer().find(p12, 2, 0); }, "buffer::find");
    expect_boundary_error([&] { b.find(p12, 2, 5); }, "buffer::find");
}

TEST(ZtkBuffer, Submem)
{
    const ztk::buffer b = make({1, 2, 3});
    ztk::auto_ptr<ztk::buffer> whole(b.submem(0, 3));
    EXPECT_EQ(*whole, b);
    EXPECT_EQ(whole->ref_count(), 1u);
    ztk::auto_ptr<ztk::buffer> part(b.submem(1, 1));
    EXPECT_EQ(contents(*part), (bytes{2}));
    // The delete runs if submem wrongly returns, so the failing case would not leak. 1 + 3 = 4
    // exceeds the size of 3.
    expect_boundary_error([&] { delete b.submem(1, 3); }, "buffer::submem");
}

TEST(ZtkBuffer, Ordering)
{
    const ztk::buffer a = make({1, 2});
    const ztk::buffer zeros = make({0, 0, 0});
    const ztk::buffer b = make({1, 3});
    const ztk::buffer high = make({0x80});
    const ztk::buffer low = make({0x7F});
    // Length decides before content: {1, 2} sorts below {0, 0, 0} although its first byte is
    // larger.
    EXPECT_TRUE(a < zeros);  // shorter first
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(high > low);  // unsigned bytes
    EXPECT_FALSE(a < make({1, 2}));
    EXPECT_TRUE(a <= make({1, 2}));
    EXPECT_TRUE(a >= make({1, 2}));
    EXPECT_FALSE(a > make({1, 2}));
    EXPECT_TRUE(ztk::buffer() == ztk::buffer(0ul, 1));
    EXPECT_TRUE(a != b);
}

TEST(ZtkAutoBuffer, HoldsCountElements)
{
    ztk::auto_ptr<ztk::auto_buffer<wchar_t>> chars(new ztk::auto_buffer<wchar_t>(4));
    // The count is in elements, not bytes, so index 3 is the last valid one.
    EXPECT_EQ(chars->count(), 4u);
    (*chars)[3] = L'z';
    EXPECT_EQ(chars->get()[3], L'z');
}

} // namespace
