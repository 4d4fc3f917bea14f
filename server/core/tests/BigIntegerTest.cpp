// BigInteger in process: widths, conversions, bits, arithmetic and the errors they report.
#include "BigIntegerImp.h"
#include "ServerTestSupport.h"
#include "hexbigint.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// What a call made before Create is expected to return; its text is "Not initialized."
constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x80045A20);

// Each test starts with a fresh object that has no number yet and calls it through the interface
// pointer, so results arrive as HRESULTs and error information, as a client gets them.
class BigInteger : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, ATL::CComObject<CKavrel::BigIntegerImp>::CreateInstance(&m_object));
        // CreateInstance hands out a CComObject with a reference count of zero. This reference is
        // the one that TearDown releases; `n` is borrowed from it and must not be released.
        m_object->AddRef();
        n = m_object;
    }
    void TearDown() override { m_object->Release(); }

    std::wstring hex() { return text(&IKV_BigInteger::ToHexString); }
    std::wstring decimal() { return text(&IKV_BigInteger::ToDecimalString); }
    // Runs either text conversion through a member pointer and frees the returned BSTR. A null
    // BSTR and an empty one both come back as an empty string, so the tests do not tell them
    // apart.
    std::wstring text(HRESULT (STDMETHODCALLTYPE IKV_BigInteger::*toText)(BSTR*))
    {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, (n->*toText)(&text));
        std::wstring result = text ? text : L"";
        SysFreeString(text);
        return result;
    }
    LONG toLong()
    {
        LONG value = 0;
        EXPECT_EQ(S_OK, n->ToLong(&value));
        return value;
    }
    LONG bitSize()
    {
        LONG value = 0;
        EXPECT_EQ(S_OK, n->get_BitSize(&value));
        return value;
    }
    // The reported description of the last failure.
    std::wstring lastError()
    {
        const auto info = servertest::takeErrorInfo();
        EXPECT_TRUE(info);
        if (!info)
            return {};
        EXPECT_EQ(IID_IKV_BigInteger, info->guid);
        return info->description;
    }

    // Being a member, it enters COM before SetUp creates the object and leaves it only after
    // TearDown has released the object.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    ATL::CComObject<CKavrel::BigIntegerImp>* m_object = nullptr;
    IKV_BigInteger* n = nullptr;
};

TEST_F(BigInteger, EveryOperationButCreateNeedsANumber)
{
    LONG value = 0;
    EXPECT_EQ(kNotInitialized, n->get_BitSize(&value));
    EXPECT_EQ(L"Not initialized.", lastError());
    EXPECT_EQ(kNotInitialized, n->FromLong(5));
    EXPECT_EQ(kNotInitialized, n->Add(_variant_t(1L)));
    // The argument check comes first.
    EXPECT_EQ(E_INVALIDARG, n->get_BitSize(nullptr));
    EXPECT_EQ(L"Invalid parameter.", lastError());
    EXPECT_EQ(E_INVALIDARG, n->FromBytes(nullptr));
}

TEST_F(BigInteger, CreateRoundsBitsUpToBytes)
{
    struct Case {
        LONG bits;
        LONG bitSize;
    };
    // Bits are rounded up to whole bytes: 33 bits take 5 bytes, which is 40 bits. The width 0
    // comes last because the checks after the loop work on the empty number it leaves.
    for (const Case c : {Case{33, 40}, Case{32, 32}, Case{1, 8}, Case{0, 0}}) {
        ASSERT_EQ(S_OK, n->Create(c.bits)) << c.bits;
        EXPECT_EQ(c.bitSize, bitSize()) << c.bits;
    }
    // An empty number: no hexadecimal text and no bytes.
    EXPECT_EQ(L"", hex());
    SAFEARRAY* bytes = nullptr;
    ASSERT_EQ(S_OK, n->ToBytes(&bytes));
    LONG upper = 0;
    SafeArrayGetUBound(bytes, 1, &upper);
    // With a lower bound of 0, an upper bound of -1 means an array without elements, not a missing
    // array.
    EXPECT_EQ(-1, upper);
    SafeArrayDestroy(bytes);
}

// A client may ask for no more than 64 KiB; the widest number converts within its bounds.
TEST_F(BigInteger, WidthsAreBounded)
{
    constexpr LONG kMaxBits = 64 * 1024 * 8;
    ASSERT_EQ(S_OK, n->Create(32));
    // Rounding must not hide a bad width: -1 + 7 is 6, which would divide down to 0 bytes and pass
    // as empty, and 0x7FFFFFFF + 7 does not fit a LONG. kMaxBits + 1 is the first width over the
    // limit.
    for (const LONG bits : {-1L, -8L, -9L, LONG(0x80000000), kMaxBits + 1, 0x7FFFFFFFL}) {
        EXPECT_EQ(E_INVALIDARG, n->Create(bits)) << bits;
        EXPECT_EQ(L"Invalid parameter.", lastError()) << bits;
        EXPECT_EQ(32, bitSize()) << "a refused Create keeps the number";
    }

    ASSERT_EQ(S_OK, n->Create(kMaxBits));
    EXPECT_EQ(kMaxBits, bitSize());
    // Only the top bit, number 524287, is set, so the text is 0x80 followed by zeros: two
    // characters of prefix and two for each of the 65536 bytes.
    ASSERT_EQ(S_OK, n->SetBit(kMaxBits - 1, 1));
    const std::wstring hexText = hex();
    EXPECT_EQ(2u + 2 * 64 * 1024, hexText.size());
    EXPECT_EQ(L"0x80", hexText.substr(0, 4));
    // 2^524287 has 157827 decimal digits; the text reads back as the same number.
    const std::wstring decimalText = decimal();
    EXPECT_EQ(157827u, decimalText.size());
    ASSERT_EQ(S_OK, n->FromDecimalString(_bstr_t(decimalText.c_str())));
    EXPECT_EQ(hexText, hex());
    // One more digit does not fit; the scan stops there however long the text is.
    EXPECT_EQ(E_FAIL, n->FromDecimalString(_bstr_t((decimalText + std::wstring(100000, L'7')).c_str())));

    auto byteArray = [](ULONG count) { return SafeArrayCreateVector(VT_UI1, 0, count); };
    SAFEARRAY* widest = byteArray(64 * 1024);
    EXPECT_EQ(S_OK, n->FromBytes(widest));
    EXPECT_EQ(kMaxBits, bitSize());
    SAFEARRAY* tooWide = byteArray(64 * 1024 + 1);
    EXPECT_EQ(E_INVALIDARG, n->FromBytes(tooWide));
    // A plain VARIANT only borrows the array. Nothing clears it, so the SafeArrayDestroy at the
    // end is the single release of `tooWide`.
    VARIANT array;
    array.vt = VT_ARRAY | VT_UI1;
    array.parray = tooWide;
    EXPECT_EQ(E_INVALIDARG, n->Assign(array));
    // The width is still that of `widest`: neither refused call touched the number.
    EXPECT_EQ(kMaxBits, bitSize());
    SafeArrayDestroy(widest);
    SafeArrayDestroy(tooWide);
}

TEST_F(BigInteger, ConversionsOfA32BitNumber)
{
    ASSERT_EQ(S_OK, n->Create(32));
    // The LONG is stored as its 32-bit pattern, and the number itself has no sign. The same bits
    // therefore read as -1 through ToLong and as 4294967295 in decimal.
    ASSERT_EQ(S_OK, n->FromLong(-1));
    EXPECT_EQ(L"0xffffffff", hex());
    EXPECT_EQ(-1, toLong());
    EXPECT_EQ(L"4294967295", decimal());

    ASSERT_EQ(S_OK, n->FromLong(31));
    // Hexadecimal text is padded to the full width, eight digits for 4 bytes.
    EXPECT_EQ(L"0x0000001f", hex());

    ASSERT_EQ(S_OK, n->FromHexString(_bstr_t(L"0x1F")));
    EXPECT_EQ(31, toLong());
    EXPECT_EQ(32, bitSize());
    // An odd count of digits is accepted; the width stays that of Create however short the text
    // is.
    EXPECT_EQ(S_OK, n->FromHexString(_bstr_t(L"0x1F2")));
    EXPECT_EQ(S_OK, n->FromHexString(_bstr_t(L"0x012345678")));  // a leading zero takes no room
    EXPECT_EQ(E_FAIL, n->FromHexString(_bstr_t(L"0x123456789"))); // needs 5 bytes
    EXPECT_EQ(L"Unknown reason.", lastError());
    EXPECT_EQ(0x12345678, toLong());                              // a failure keeps the number
    // This conversion insists on the 0x prefix; FromString is the one that takes text with or
    // without it.
    EXPECT_EQ(E_FAIL, n->FromHexString(_bstr_t(L"1F")));

    // Decimal text right up to the width, which a top bit set must not refuse.
    ASSERT_EQ(S_OK, n->FromDecimalString(_bstr_t(L"4294967295")));
    EXPECT_EQ(L"0xffffffff", hex());
    // 4294967296 is 2^32, the first value that needs a 33rd bit.
    EXPECT_EQ(E_FAIL, n->FromDecimalString(_bstr_t(L"4294967296")));
    EXPECT_EQ(E_FAIL, n->FromDecimalString(_bstr_t(L"12a")));

    // Zero has no decimal digits at all, whereas its hexadecimal text would still show every byte.
    ASSERT_EQ(S_OK, n->FromLong(0));
    EXPECT_EQ(L"", decimal());
}

TEST_F(BigInteger, FromStringChoosesByPrefix)
{
    ASSERT_EQ(S_OK, n->Create(32));
    struct Case {
        const wchar_t* text;
        LONG value;
    };
    // Without a prefix the digits are decimal, so "12" is 12 and "0x12" is 18. A lone "0" is not
    // taken for the start of a prefix, and the x may have either case.
    for (const Case c : {Case{L"12", 12}, Case{L"0x12", 18}, Case{L"0", 0}, Case{L"0X1f", 31}}) {
        ASSERT_EQ(S_OK, n->FromString(_bstr_t(c.text))) << c.text;
        EXPECT_EQ(c.value, toLong()) << c.text;
    }
    // Assign chooses the conversion by the type of the variant; a string follows the same prefix
    // rule as FromString.
    ASSERT_EQ(S_OK, n->Assign(_variant_t(L"0x20")));
    EXPECT_EQ(32, toLong());
    ASSERT_EQ(S_OK, n->Assign(_variant_t(7L)));
    EXPECT_EQ(7, toLong());
    // A variable passed by reference, and a type the number does not take.
    _variant_t held(5L);
    VARIANT byReference;
    byReference.vt = VT_BYREF | VT_I4;
    byReference.plVal = &held.lVal;
    EXPECT_EQ(E_INVALIDARG, n->Assign(byReference));
    EXPECT_EQ(E_INVALIDARG, n->Assign(_variant_t(1.5)));
}

TEST_F(BigInteger, NarrowNumbers)
{
    ASSERT_EQ(S_OK, n->Create(16));
    // The width decides here, not the value: 5 would fit in two bytes, but a LONG source needs a
    // number of at least four. Decimal text has no such width of its own, so "0" is accepted.
    EXPECT_EQ(E_FAIL, n->FromLong(5)); // below 4 bytes
    EXPECT_EQ(S_OK, n->FromDecimalString(_bstr_t(L"0")));
    EXPECT_EQ(E_FAIL, n->Add(_variant_t(1L))); // the 4-byte operand is wider

    // An array of variants is taken as well as one of bytes, with one byte value in each element.
    // Element 0 is the lowest byte, so 0x34 followed by 0x12 makes 0x1234.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG index = 0;
    _variant_t low(0x34L), high(0x12L);
    SafeArrayPutElement(bytes, &index, &low);
    index = 1;
    SafeArrayPutElement(bytes, &index, &high);
    EXPECT_EQ(S_OK, n->FromBytes(bytes));
    EXPECT_EQ(L"0x1234", hex());
    _variant_t tooBig(300L);
    // `index` is still 1, so this replaces the high byte. 300 is above 255 and cannot be a byte.
    SafeArrayPutElement(bytes, &index, &tooBig);
    EXPECT_EQ(DISP_E_OVERFLOW, n->FromBytes(bytes));
    SafeArrayDestroy(bytes);
}

TEST_F(BigInteger, Bits)
{
    ASSERT_EQ(S_OK, n->Create(32));
    EXPECT_EQ(E_INVALIDARG, n->SetBit(0, 2));
    // Bits are numbered from 0, so a 32-bit number ends at bit 31 and its own width is already out
    // of range.
    EXPECT_EQ(E_INVALIDARG, n->SetBit(32, 1));
    EXPECT_EQ(E_INVALIDARG, n->SetBit(-1, 1));
    ASSERT_EQ(S_OK, n->SetBit(31, 1));
    // Bit 31 is the sign bit of a LONG, which makes this the most negative value.
    EXPECT_EQ(static_cast<LONG>(0x80000000u), toLong());
    ASSERT_EQ(S_OK, n->SetBit(31, 0));
    ASSERT_EQ(S_OK, n->SetBit(9, 1));
    EXPECT_EQ(512, toLong());
    LONG bit = 0;
    ASSERT_EQ(S_OK, n->GetBit(9, &bit));
    EXPECT_EQ(1, bit);
    EXPECT_EQ(E_INVALIDARG, n->GetBit(40, &bit));
}

TEST_F(BigInteger, Arithmetic)
{
    ASSERT_EQ(S_OK, n->Create(32));
    ASSERT_EQ(S_OK, n->FromLong(-1));
    // 0xffffffff + 1 is 2^32 and would need a fifth byte. The sum is refused rather than wrapped
    // to zero.
    EXPECT_EQ(E_FAIL, n->Add(_variant_t(1L))); // carry out of the top byte
    EXPECT_EQ(L"0xffffffff", hex());           // left as it was

    ASSERT_EQ(S_OK, n->FromLong(0));
    EXPECT_EQ(E_FAIL, n->Subtract(_variant_t(1L))); // below zero
    EXPECT_EQ(L"0x00000000", hex());

    // Operands of several types act on one number: 0 + 16 + 2 - 8 = 10. The strings follow the
    // prefix rule, so "0x10" counts as 16 and "8" as decimal.
    ASSERT_EQ(S_OK, n->Add(_variant_t(L"0x10")));
    ASSERT_EQ(S_OK, n->Add(_variant_t(static_cast<short>(2))));
    ASSERT_EQ(S_OK, n->Subtract(_variant_t(L"8")));
    EXPECT_EQ(10, toLong());

    // Another BigInteger as operand.
    ATL::CComObject<CKavrel::BigIntegerImp>* other = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CKavrel::BigIntegerImp>::CreateInstance(&other));
    other->AddRef();
    other->Create(32);
    other->FromLong(5);
    // The variant takes a reference of its own, so the object outlives the Release below until
    // `operand` goes out of scope.
    _variant_t operand(static_cast<IDispatch*>(other));
    ASSERT_EQ(S_OK, n->Add(operand));
    EXPECT_EQ(15, toLong());
    other->Release();

    EXPECT_EQ(E_INVALIDARG, n->Add(_variant_t(2.5)));
}

// The number class's decimal texts: nine-digit groups joined with their zeros, and which step
// of the reading went past the width.
TEST(HexBigInt, DecimalTexts)
{
    using CKavrel::hexbigint;
    struct Case {
        const char* text;
        size_t width;
        const char* hex;
    };
    // The values sit at the group borders: 1000000000 is the first to need a second group,
    // 1000000000000000001 has a middle group of nine zeros that must not be lost, and
    // 18446744073709551616 is 2^64, which needs a ninth byte.
    for (const Case c : {Case{"1000000000", 4, "0x3b9aca00"}, Case{"1000000000000000001", 8, "0x0de0b6b3a7640001"},
                         Case{"18446744073709551616", 9, "0x010000000000000000"}, Case{"000042", 4, "0x0000002a"},
                         Case{"", 2, "0x0000"}, Case{"000", 1, "0x00"}}) {
        const hexbigint number = hexbigint::fromDecimal(c.text, c.width);
        EXPECT_EQ(c.hex, number.toHex()) << c.text;
        // toDecimal drops leading zeros, so the expected text is the input without them. For ""
        // and "000" the search finds nothing and the erase empties the whole string, which is the
        // text of zero.
        EXPECT_EQ(std::string(c.text).erase(0, std::string(c.text).find_first_not_of('0')), number.toDecimal());
    }
    auto failure = [](const char* text, size_t width) {
        try {
            hexbigint::fromDecimal(text, width);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("none");
    };
    // At width 4 the limit is 4294967295. The first text already passes it when 999999999 is
    // multiplied by ten; in the second, 4294967290 still fits and only adding the 6 goes over.
    EXPECT_EQ("Overflow", failure("9999999999", 4));                                     // 999999999 * 10
    EXPECT_EQ("The number exceeds the available bit size.", failure("4294967296", 4)); // 429496729 * 10 + 6
    // The table above passes widths 1 and 2 only with texts that hold no digit other than zero; a
    // single 1 is refused at width 3.
    EXPECT_EQ("Invalid argument: byte size is smaller than 4 which does not cover a long value", failure("1", 3));
    EXPECT_EQ("Invalid argument", failure("-1", 4));
}

} // namespace
