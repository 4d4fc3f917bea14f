// What each previous-generation operation asks of the chip: command names, the wide-address
// variants, the parameter lists, and how results are read back.
#include "engine/CommandRequests.h"
#include "engine/EngineErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kavrel::CommandRequest;
namespace requests = Kavrel::requests;

// A parameter as "<type>:<value>" (arrays as "array:<count>").
std::wstring describe(const _variant_t& value)
{
    // Arrays are handled first because their type is a combination such as VT_ARRAY | VT_VARIANT,
    // which matches no case of the switch below.
    if (V_VT(&value) & VT_ARRAY) {
        LONG lower = 0;
        // With these start values the count is 0 if the bounds cannot be read. The upper bound is
        // inclusive, hence the + 1: bounds 0xFFF8 to 0xFFFF make 8 elements.
        LONG upper = -1;
        SafeArrayGetLBound(V_ARRAY(&value), 1, &lower);
        SafeArrayGetUBound(V_ARRAY(&value), 1, &upper);
        return L"array:" + std::to_wstring(upper - lower + 1);
    }
    switch (V_VT(&value)) {
    case VT_UI4:
        return L"ui4:" + std::to_wstring(V_UI4(&value));
    case VT_UI1:
        return L"ui1:" + std::to_wstring(V_UI1(&value));
    case VT_I4:
        return L"i4:" + std::to_wstring(V_I4(&value));
    case VT_BSTR:
        return std::wstring(L"text:") + V_BSTR(&value);
    default:
        // An unexpected type is spelled out by its number, so a parameter of the wrong type shows
        // up as a text mismatch.
        return L"vt" + std::to_wstring(V_VT(&value));
    }
}

std::wstring describe(const CommandRequest& request)
{
    std::wstring text = request.name;
    for (const _variant_t& parameter : request.parameters)
        text += L" " + describe(parameter);
    return text;
}

// True only when the refusal carries both the expected reason and the expected message. Another
// reason gives false, and an exception of another class passes through and fails the test.
bool refusedBeyond16Bits(const std::function<void()>& build)
{
    try {
        build();
    } catch (const Kavrel::EEngineImplementation& failure) {
        return failure.reason() == Kavrel::EEngineImplementation::addressBeyond16Bits &&
               failure.message() == _bstr_t(L"Address beyond the chip's 16-bit range");
    }
    return false;
}

// Builds an array of VARIANTs that each hold a long, with lower bound 0. The caller must destroy
// it.
SAFEARRAY* variantBytes(std::initializer_list<int> values)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    LONG index = 0;
    for (int value : values) {
        _variant_t element(static_cast<long>(value));
        // SafeArrayPutElement stores a copy, so the local element can be cleared at the end of
        // each round.
        SafeArrayPutElement(array, &index, &element);
        ++index;
    }
    return array;
}

// The lower bound of the array is the address of its first byte, which is why the write commands
// in the table below list no address. The elements stay empty because only bounds and count matter
// here. The returned variant owns the array and frees it.
_variant_t image(std::uint32_t lower, std::uint32_t count)
{
    SAFEARRAYBOUND bound{count, static_cast<LONG>(lower)};
    _variant_t value;
    V_ARRAY(&value) = SafeArrayCreate(VT_VARIANT, 1, &bound);
    V_VT(&value) = VT_ARRAY | VT_VARIANT;
    return value;
}

TEST(CommandRequests, AddressFormsAndWideVariants)
{
    // The two address checks differ at the boundary. For the wide chip 0xFFF8 + 8 = 0x10000
    // already selects RAMWrite2, although the last byte is at 0xFFFF. An ordinary chip accepts
    // 0xFFF0 + 0x10, which ends at the same byte. In RegisterWrite the wide form follows the
    // value, the second argument, so an ordinary chip still takes 0x10000 there.
    const struct {
        CommandRequest request;
        const wchar_t* expected;
    } cases[] = {
        // Ordinary chips take the register address as text.
        {requests::registerRead(26, false), L"RegisterRead text:0X1A"},
        {requests::registerRead(0xFFFF, false), L"RegisterRead text:0XFFFF"},
        // The wide-address chip takes numbers, and the "2" forms beyond 16 bits.
        {requests::registerRead(0xFFFF, true), L"RegisterRead ui4:65535"},
        {requests::registerRead(0x10000, true), L"RegisterRead2 ui4:65536"},
        {requests::registerWrite(5, 0x10000, true), L"RegisterWrite2 ui4:5 ui4:65536"},
        {requests::registerWrite(5, 0xFFFF, true), L"RegisterWrite ui4:5 ui4:65535"},
        {requests::registerWrite(0x20, 0x10000, false), L"RegisterWrite text:0X20 ui4:65536"},
        {requests::runCode(0x10000, true), L"Run2 ui4:65536"},
        {requests::runCode(0x10000, false), L"Run ui4:65536"},
        // 0xFFF0 + 0x20 passes 0xFFFF, 0xFFD0 + 0x20 does not.
        {requests::ramRead(0xFFF0, 0x20, true), L"RAMRead2 ui4:65520 ui4:32"},
        {requests::ramRead(0xFFD0, 0x20, true), L"RAMRead ui4:65488 ui4:32"},
        {requests::ramRead(0xFFF0, 0x10, false), L"RAMRead ui4:65520 ui4:16"},
        {requests::ramWrite(image(0xFFF8, 8), 0xFFF8, 8, true), L"RAMWrite2 array:8 i4:0"},
        {requests::ramWrite(image(0x100, 8), 0x100, 8, true), L"RAMWrite array:8 i4:0"},
        // Flash and NVRAM have no "2" forms, whatever the address.
        {requests::flashRead(0x20000, 4), L"FlashRead ui4:131072 ui4:4"},
        {requests::flashWrite(image(0x20000, 2)), L"FlashWrite array:2 i4:0"},
        {requests::fastFlashWrite(image(0x20000, 2)), L"FastFlashWrite array:2 i4:0"},
        {requests::nvramRead(0x20000, 4), L"NVRAMRead ui4:131072 ui4:4"},
        {requests::nvramWrite(image(0, 3)), L"NVRAMWrite array:3 i4:0"},
        {requests::flashCrc(0, 16), L"FlashCRC ui4:0 ui4:16"},
        {requests::flashId(), L"FlashID"},
        {requests::flashErase(3), L"FlashErase ui4:3"},
        // A reset code travels as its low byte.
        {requests::reset(0x1234), L"Reset ui1:52"},
        {requests::debugOn(), L"DebugOn"},
        {requests::debugOff(), L"DebugOff"},
        {requests::appsTest(7), L"AppsTest ui4:7"},
        {requests::appsTestParam(1, 2), L"AppsTestParam ui4:1 ui4:2"},
        {requests::forceSa(500), L"ForceSa ui4:500"},
        {requests::forceSa(500, 0x6E), L"ForceSa ui4:500 ui1:110"},
        {requests::forceSa(500, 0x6E, 0x6F), L"ForceSa ui4:500 ui1:110 ui1:111"},
        {requests::forceSa2(500, 0x6E, 0x6F), L"ForceSa2 ui4:500 ui1:110 ui1:111"},
        {requests::i2cRead(0x80, 0x10, 4), L"I2CRead ui4:128 ui4:16 ui4:4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.request), c.expected);
}

TEST(CommandRequests, OrdinaryChipsRefuseAddressesBeyond16Bits)
{
    EXPECT_TRUE(refusedBeyond16Bits([] { requests::registerRead(0x10000, false); }));
    EXPECT_TRUE(refusedBeyond16Bits([] { requests::registerWrite(0x10000, 1, false); }));
    // The last byte past 0xFFFF, the start past it, or a size that wraps.
    EXPECT_TRUE(refusedBeyond16Bits([] { requests::ramRead(0xFFF0, 0x11, false); }));
    EXPECT_TRUE(refusedBeyond16Bits([] { requests::ramRead(0x10000, 0, false); }));
    // In 32 bits 0x10 + 0xFFFFFFF8 wraps to 8, which would look like a small end address. The
    // check must therefore not rely on the plain sum.
    EXPECT_TRUE(refusedBeyond16Bits([] { requests::ramRead(0x10, 0xFFFFFFF8, false); }));
    EXPECT_TRUE(refusedBeyond16Bits([] { requests::ramWrite(image(0xFFF8, 9), 0xFFF8, 9, false); }));
    // 0x10000 bytes from address 0 end exactly at 0xFFFF, the largest read an ordinary chip
    // accepts.
    EXPECT_FALSE(refusedBeyond16Bits([] { requests::ramRead(0, 0x10000, false); }));
}

TEST(CommandRequests, I2CWriteCountsAndCopiesTheBytes)
{
    SAFEARRAY* bytes = variantBytes({1, 2, 3});
    const CommandRequest request = requests::i2cWrite(0x80, 0x10, bytes);
    // The byte count is taken from the array and goes between the two numbers of the call, so
    // 0x80, 0x10 and three bytes become 128, 3, 16 and the array.
    EXPECT_EQ(describe(request), L"I2CWrite ui4:128 ui4:3 ui4:16 array:3");
    // The request holds its own copy, so the caller keeps ownership of bytes and can destroy it
    // while the request is still alive.
    EXPECT_NE(V_ARRAY(&request.parameters[3]), bytes);
    EXPECT_EQ(V_VT(&request.parameters[3]), VT_ARRAY | VT_VARIANT);
    SafeArrayDestroy(bytes);

    // Only arrays of VARIANTs are taken. One with plain byte elements is refused with
    // E_INVALIDARG, and the caller still has to free it.
    SAFEARRAY* plain = SafeArrayCreateVector(VT_UI1, 0, 2);
    try {
        requests::i2cWrite(0x80, 0, plain);
        ADD_FAILURE() << "an array of bytes was taken";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_INVALIDARG);
    }
    SafeArrayDestroy(plain);
}

// Gives the HRESULT carried by a _com_error, or S_OK when the call returns normally. Other
// exceptions pass through.
HRESULT failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

// Packs the values into a result list of the kind a command returns. The caller destroys it.
SAFEARRAY* results(std::vector<_variant_t> values)
{
    return Kavrel::parameterArray(values);
}

_variant_t typed(VARTYPE type, long long value)
{
    // The type is set by hand and the value is written as 8 bytes without conversion. Narrower
    // types share the low bytes of the union, so VT_UI2 with 0xBEEF reads back as 0xBEEF.
    _variant_t v;
    V_VT(&v) = type;
    V_I8(&v) = value;
    return v;
}

TEST(CommandResults, NumbersAreTakenOnlyFromIntegerResults)
{
    // Signed results are sign-extended to 32 bits: -2 as VT_I2 is 0xFFFE and comes back as
    // 0xFFFFFFFE. A 64-bit integer is refused like text and fractions, not cut down.
    const struct {
        _variant_t value;
        HRESULT failure;
        std::uint32_t number;
    } cases[] = {
        {typed(VT_UI4, 0xABCD1234), S_OK, 0xABCD1234},
        {typed(VT_I4, -1), S_OK, 0xFFFFFFFF},
        {typed(VT_UI1, 0x5A), S_OK, 0x5A},
        {typed(VT_UI2, 0xBEEF), S_OK, 0xBEEF},
        {typed(VT_I2, -2), S_OK, 0xFFFFFFFE},
        // A value of another type is no number of the command's.
        {_variant_t(L"0x10"), DISP_E_TYPEMISMATCH, 0},
        {_variant_t(1.5), DISP_E_TYPEMISMATCH, 0},
        {typed(VT_UI8, 0x100000000ll), DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& c : cases) {
        SAFEARRAY* list = results({c.value});
        std::uint32_t number = 0;
        EXPECT_EQ(failureOf([&] { number = Kavrel::resultNumber(list); }), c.failure) << V_VT(&c.value);
        // When resultNumber throws, the assignment does not happen and number keeps its 0, which
        // is why the failing cases list 0.
        EXPECT_EQ(number, c.number);
        SafeArrayDestroy(list);
    }
    // No results, or none at index 0.
    EXPECT_EQ(failureOf([] { Kavrel::resultNumber(nullptr); }), E_FAIL);
    SAFEARRAY* empty = results({});
    EXPECT_EQ(failureOf([&] { Kavrel::resultNumber(empty); }), E_INVALIDARG);
    SafeArrayDestroy(empty);
    // This list has an element at index 0, but it is a bare VT_UI4 and not a VARIANT, so it is
    // refused like an empty list.
    SAFEARRAY* words = SafeArrayCreateVector(VT_UI4, 0, 1);
    EXPECT_EQ(failureOf([&] { Kavrel::resultNumber(words); }), E_INVALIDARG);
    SafeArrayDestroy(words);
}

TEST(CommandResults, ArraysAreCopiesTheCallerOwns)
{
    SAFEARRAY* list = results({image(0x100, 4)});
    SAFEARRAY* copy = Kavrel::resultArray(list);
    LONG lower = 0;
    SafeArrayGetLBound(copy, 1, &lower);
    // The copy must keep the lower bound, since it carries the address of the data.
    EXPECT_EQ(lower, 0x100);
    // Copy and list are destroyed separately, which works only because resultArray returns an
    // array of its own.
    SafeArrayDestroy(copy);
    SafeArrayDestroy(list);

    SAFEARRAY* number = results({typed(VT_UI4, 1)});
    // The destroy runs only if resultArray returns an array after all. For a number it throws
    // first.
    EXPECT_EQ(failureOf([&] { SafeArrayDestroy(Kavrel::resultArray(number)); }), E_INVALIDARG);
    SafeArrayDestroy(number);
}

} // namespace
