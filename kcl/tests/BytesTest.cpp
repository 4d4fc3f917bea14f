// kcl::buffer and the byte arrays that cross COM.
#include "kcl/Buffer.h"
#include "kcl/ByteArray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

std::vector<unsigned char> bytesOf(const kcl::buffer& data)
{
    return std::vector<unsigned char>(data.data(), data.data() + data.size());
}

// A caller's array of VARIANT elements, lower bound `lower`.
SAFEARRAY* variantArray(const std::vector<_variant_t>& values, long lower = 0)
{
    SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lower};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    for (long i = 0; i < static_cast<long>(values.size()); ++i) {
        long index = lower + i;
        // Stores a copy of the element, so values may go; the caller destroys the array.
        SafeArrayPutElement(array, &index, const_cast<_variant_t*>(&values[i]));
    }
    return array;
}

bool isUnlocked(SAFEARRAY* array)
{
    return array->cLocks == 0;
}

} // namespace

TEST(Buffer, ConstructsFillsAndCopies)
{
    EXPECT_EQ(0u, kcl::buffer().size());
    // No bytes means no block, whatever the fill value.
    EXPECT_EQ(nullptr, kcl::buffer(0, static_cast<unsigned char>(7)).data());
    EXPECT_EQ(std::vector<unsigned char>(3, 0), bytesOf(kcl::buffer(3)));
    EXPECT_EQ(std::vector<unsigned char>(2, 0xEE), bytesOf(kcl::buffer(2, static_cast<unsigned char>(0xEE))));
    const unsigned char source[] = {1, 2, 3};
    kcl::buffer copied(3, source);
    kcl::buffer other(copied);
    EXPECT_TRUE(other == copied);
    // other becomes {3, 2, 3}; if the two shared a block, copied would change as well and the next
    // check would fail.
    other.write(0, source + 2, 1);
    EXPECT_TRUE(other != copied);
    // Self-assignment must not lose the bytes it is about to copy.
    copied = copied;
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), bytesOf(copied));
    other = kcl::buffer();
    EXPECT_EQ(0u, other.size());
}

TEST(Buffer, InsertsAppendsAndResizes)
{
    const unsigned char start[] = {0x00, 0x01, 0x02, 0x03};
    const unsigned char extra[] = {0xAA, 0xBB};
    kcl::buffer data(4, start);
    data.insert(2, extra, 2);
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x01, 0xAA, 0xBB, 0x02, 0x03}), bytesOf(data));

    kcl::buffer appended(4, start);
    // Offset 9 lies beyond the 4 bytes held; insert then appends, without failing or leaving a
    // gap.
    appended.insert(9, extra, 2);
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x01, 0x02, 0x03, 0xAA, 0xBB}), bytesOf(appended));

    // Appending a buffer to itself, or inserting from its own bytes, survives the block moving.
    kcl::buffer twice(2, extra);
    twice += twice;
    EXPECT_EQ((std::vector<unsigned char>{0xAA, 0xBB, 0xAA, 0xBB}), bytesOf(twice));
    // The source points into the block being enlarged; 4 + 2 = 6 bytes result.
    twice.insert(0, twice.data() + 2, 2);
    EXPECT_EQ(6u, twice.size());

    kcl::buffer grown(1, start + 1);
    grown.resize(3, 0x55);
    EXPECT_EQ((std::vector<unsigned char>{0x01, 0x55, 0x55}), bytesOf(grown));
    grown.setSize(1);
    EXPECT_EQ((std::vector<unsigned char>{0x01}), bytesOf(grown));
    grown.clear();
    EXPECT_EQ(0u, grown.size());
    EXPECT_EQ(nullptr, grown.data());
}

TEST(Buffer, WriteStaysInside)
{
    kcl::buffer data(5);
    const unsigned char two[] = {9, 9};
    // 3 + 2 = 5 ends exactly at the size and is allowed; 4 + 2 below is one too many.
    data.write(3, two, 2);
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 9, 9}), bytesOf(data));
    EXPECT_THROW(data.write(4, two, 2), std::out_of_range);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a bounds check on the plain sum would let this
    // through.
    EXPECT_THROW(data.write(0xFFFFFFFFul, two, 2), std::out_of_range);
    EXPECT_EQ(5u, data.size());
}

TEST(ByteArray, RoundTripsBytes)
{
    const unsigned char bytes[] = {0x00, 0x7F, 0xFF};
    SAFEARRAY* array = kcl::toSafeArray(bytes, 3);
    ASSERT_NE(nullptr, array);
    // Starts at a wrong value, so the check for 0 passes only if the call wrote it.
    long lower = -1;
    SafeArrayGetLBound(array, 1, &lower);
    EXPECT_EQ(0, lower);
    long index = 2;
    _variant_t element;
    SafeArrayGetElement(array, &index, &element);
    EXPECT_EQ(VT_UI1, V_VT(&element));

    ztk::auto_ptr<ztk::buffer> read = kcl::toBuffer(array);
    ASSERT_EQ(3u, read->size());
    EXPECT_EQ(0xFF, (*read)[2]);
    unsigned char copied[3] = {};
    kcl::copyFromSafeArray(array, copied);
    EXPECT_EQ(0x7F, copied[1]);
    EXPECT_TRUE(isUnlocked(array));
    SafeArrayDestroy(array);

    // Zero bytes still give an array, and the source may then be null; a negative count gives null
    // instead.
    SAFEARRAY* empty = kcl::toSafeArray(nullptr, 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, kcl::toBuffer(empty)->size());
    SafeArrayDestroy(empty);
    EXPECT_EQ(nullptr, kcl::toSafeArray(bytes, -1));
}

TEST(ByteArray, ConvertsElementsAndRefusesWhatIsNoByte)
{
    // Longs and numeric text are converted by value, so the text 16 arrives as the byte 16.
    SAFEARRAY* numbers = variantArray({_variant_t(1L), _variant_t(2L), _variant_t(255L), _variant_t(L"16")});
    ztk::auto_ptr<ztk::buffer> read = kcl::toBuffer(numbers);
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 255, 16}), std::vector<unsigned char>(read->data(), read->data() + 4));
    SafeArrayDestroy(numbers);

    // One-byte signed elements carry the bit pattern.
    _variant_t patterned;
    V_VT(&patterned) = VT_I1;
    // 0xF5 is -11 as a signed char; a conversion by value would refuse it, so getting 0xF5 back
    // shows that the bits are kept.
    V_I1(&patterned) = static_cast<CHAR>(0xF5);
    SAFEARRAY* patterns = variantArray({patterned});
    EXPECT_EQ(0xF5, kcl::toBuffer(patterns)->data()[0]);
    SafeArrayDestroy(patterns);

    SAFEARRAY* tooBig = variantArray({_variant_t(1L), _variant_t(256L)});
    unsigned char destination[2] = {0, 0};
    // Caught by hand because the test compares the HRESULT, which EXPECT_THROW does not expose.
    try {
        kcl::copyFromSafeArray(tooBig, destination);
        ADD_FAILURE() << "256 converted to a byte";
    } catch (const _com_error& error) {
        EXPECT_EQ(DISP_E_OVERFLOW, error.Error());
    }
    // Elements are written as they are converted: 1 is already stored when 256 fails, so callers
    // cannot count on an untouched destination.
    EXPECT_EQ(1, destination[0]);
    // The lock must come off on the failing path too, or SafeArrayDestroy below would refuse the
    // array.
    EXPECT_TRUE(isUnlocked(tooBig));
    EXPECT_THROW(kcl::toBuffer(tooBig), _com_error);
    SafeArrayDestroy(tooBig);
}

TEST(ByteArray, RefusesArraysOfAnotherShape)
{
    // Yields the HRESULT carried by the exception, or S_OK when nothing was thrown.
    auto codeOf = [](SAFEARRAY* array) {
        try {
            kcl::toBuffer(array);
        } catch (const _com_error& error) {
            return error.Error();
        }
        return S_OK;
    };
    EXPECT_EQ(E_INVALIDARG, codeOf(nullptr));
    // Raw VT_UI1 elements are refused although they are bytes: the elements have to be VARIANTs.
    SAFEARRAY* raw = SafeArrayCreateVector(VT_UI1, 0, 2);
    EXPECT_EQ(E_INVALIDARG, codeOf(raw));
    SafeArrayDestroy(raw);
    // The element itself would convert; the lower bound of 1 is what gets the array refused.
    SAFEARRAY* fromOne = variantArray({_variant_t(1L)}, 1);
    EXPECT_EQ(E_INVALIDARG, codeOf(fromOne));
    EXPECT_TRUE(isUnlocked(fromOne));
    SafeArrayDestroy(fromOne);
}
