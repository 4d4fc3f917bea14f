// The registered memory-image, record and utility classes from C++: holes and records of the
// buffer's arrays, its files, merges and CRC; the record's buffer conversions; the utility's
// error codes and sleep.
#include "BufferTestSupport.h"
#include "CKavrel5Adapter.h"
#include "ClassCreation.h"
#include "kcl/ScopedCoInitialize.h"

#include <gtest/gtest.h>

#include <atlbase.h>
#include <comdef.h>

#include <cstdint>
#include <vector>

namespace {

using adaptertest::create;

// A VARIANT holding a new array of VARIANT from `lower` with the given elements.
_variant_t variantArray(const std::vector<_variant_t>& elements, LONG lower = 0)
{
    // The lower bound is kept in the array itself, which lets a test pass an image address along
    // with the elements.
    SAFEARRAYBOUND bound{static_cast<ULONG>(elements.size()), lower};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    for (std::size_t index = 0; index < elements.size(); ++index) {
        LONG at = lower + static_cast<LONG>(index);
        SafeArrayPutElement(array, &at, const_cast<VARIANT*>(static_cast<const VARIANT*>(&elements[index])));
    }
    _variant_t value;
    // Setting the type and the pointer hands the array to the _variant_t, whose destructor
    // destroys it. The array must not be destroyed separately.
    V_VT(&value) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&value) = array;
    return value;
}

// A VARIANT holding a new array of the given element type (VT_UI1, VT_I4) from 0.
_variant_t typedArray(VARTYPE type, const std::vector<int>& values)
{
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(values.size()));
    for (std::size_t index = 0; index < values.size(); ++index) {
        LONG at = static_cast<LONG>(index);
        // SafeArrayPutElement reads as many bytes as the array's element size, so the variable
        // passed has to match the type: one byte for VT_UI1, four for VT_I4.
        if (type == VT_UI1) {
            auto byte = static_cast<std::uint8_t>(values[index]);
            SafeArrayPutElement(array, &at, &byte);
        } else {
            auto number = static_cast<LONG>(values[index]);
            SafeArrayPutElement(array, &at, &number);
        }
    }
    _variant_t value;
    V_VT(&value) = VT_ARRAY | type;
    V_ARRAY(&value) = array;
    return value;
}

// The result is an array of VARIANT, each holding a VT_UI1, and not an array of raw bytes;
// typedArray with VT_UI1 makes the latter.
_variant_t bytes(const std::vector<int>& values)
{
    std::vector<_variant_t> elements;
    for (int value : values)
        elements.emplace_back(static_cast<std::uint8_t>(value));
    return variantArray(elements);
}

// A reference to the value, as a script passes a variable.
_variant_t byReference(VARIANT& value)
{
    _variant_t reference;
    // The reference owns nothing and copies nothing, so the value has to outlive it. That is why
    // the tests keep the referenced value in a named variable.
    V_VT(&reference) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&reference) = &value;
    return reference;
}

// The image as "address:bytes" with ".." for a hole, from the memory image array.
std::string imageText(IBuffer* buffer)
{
    SAFEARRAY* array = nullptr;
    if (FAILED(buffer->get_VariantBuffer(&array)))
        return "none";
    LONG lower = 0;
    // These bounds give an empty loop when the array has no elements, so an empty image reads "0:"
    // while a refused call reads "none".
    LONG upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    char text[16];
    std::snprintf(text, sizeof text, "%lX:", static_cast<unsigned long>(lower));
    std::string result = text;
    for (LONG index = lower; index <= upper; ++index) {
        // A new element for each round: SafeArrayGetElement overwrites its destination without
        // clearing it first.
        _variant_t element;
        SafeArrayGetElement(array, &index, &element);
        if (V_VT(&element) == VT_EMPTY) {
            result += "..";
        } else {
            std::snprintf(text, sizeof text, "%02X", V_UI1(&element));
            result += V_VT(&element) == VT_UI1 ? text : "??";
        }
    }
    SafeArrayDestroy(array);
    return result;
}

// The byte array of Buffer get as hexadecimal text.
std::string byteText(IBuffer* buffer)
{
    SAFEARRAY* array = nullptr;
    if (FAILED(buffer->get_Buffer(&array)))
        return "none";
    std::string result;
    const std::uint8_t* data = nullptr;
    SafeArrayAccessData(array, (void**)&data);
    char text[4];
    // The data is read by element count from its first byte, so the text carries no address;
    // imageText is the one to use where the lower bound matters.
    for (ULONG index = 0; index < array->rgsabound[0].cElements; ++index) {
        std::snprintf(text, sizeof text, "%02X", data[index]);
        result += text;
    }
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
    return result;
}

long recordCount(IBuffer3* buffer)
{
    // With -1 as the start value, a call that fails without writing differs from a count of 0.
    long count = -1;
    buffer->NumRecords(&count);
    return count;
}

// Each record of the enumeration as "address:size", after a Restart.
std::string recordsText(IBuffer3* buffer)
{
    std::string result;
    buffer->Restart();
    for (;;) {
        _variant_t next;
        // The enumeration ends with a failure code and has no separate end result, so the first
        // failure ends the text. Addresses and sizes are decimal here, unlike the hexadecimal
        // address in imageText.
        if (FAILED(buffer->NextRecord(&next)))
            return result;
        ATL::CComQIPtr<IRecord> record(V_DISPATCH(&next));
        long address = 0;
        long size = 0;
        record->get_Address(&address);
        record->get_Size(&size);
        result += std::to_string(address) + ":" + std::to_string(size) + " ";
    }
}

class BufferClasses : public ::testing::Test {
protected:
    // As a fixture member this initializes COM before the test body creates its objects and
    // outlives the local smart pointers, which must release their objects while COM is still up.
    kcl::ScopedCoInitialize m_com{COINIT_APARTMENTTHREADED};
};

TEST_F(BufferClasses, RecordBufferConversions)
{
    auto record = create<IRecord>(L"CKavrel.Record");
    ASSERT_TRUE(record);
    long address = -1;
    long size = -1;
    _variant_t buffer;
    EXPECT_EQ(record->get_Address(&address), S_OK);
    EXPECT_EQ(record->get_Size(&size), S_OK);
    EXPECT_EQ(record->get_buffer(&buffer), S_OK);
    EXPECT_EQ(address, 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(V_VT(&buffer), VT_EMPTY);
    EXPECT_EQ(record->get_Size(nullptr), E_INVALIDARG);

    // Three element types that all fit a byte: two integers and a text. The text "2" has to come
    // back as a VT_UI1 of 2, which shows that the record stores converted bytes and not the
    // VARIANTs it was given.
    _variant_t mixed = variantArray({_variant_t(1L), _variant_t(L"2"), _variant_t(255L)});
    ASSERT_EQ(record->put_buffer(byReference(mixed)), S_OK);
    record->get_Size(&size);
    EXPECT_EQ(size, 3);
    ASSERT_EQ(record->get_buffer(&buffer), S_OK);
    ASSERT_EQ(V_VT(&buffer), VT_ARRAY | VT_VARIANT);
    LONG index = 1;
    _variant_t second;
    SafeArrayGetElement(V_ARRAY(&buffer), &index, &second);
    EXPECT_EQ(V_VT(&second), VT_UI1);
    EXPECT_EQ(V_UI1(&second), 2);

    // A failed put keeps the buffer it had.
    EXPECT_EQ(record->put_buffer(variantArray({_variant_t(1L), _variant_t(256L)})), DISP_E_OVERFLOW);
    EXPECT_EQ(record->put_buffer(_variant_t(5L)), E_INVALIDARG);
    // An empty array is valid input, unlike the plain number above. It replaces the contents,
    // which is why the mixed array is put again before the next refusal is tested.
    EXPECT_EQ(record->put_buffer(variantArray({})), S_OK);
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
    _variant_t stringArray;
    V_VT(&stringArray) = VT_ARRAY | VT_BSTR;
    V_ARRAY(&stringArray) = strings;
    record->put_buffer(mixed);
    // An array of VT_BSTR is refused as a whole, although a single text inside an array of VARIANT
    // was converted before. The size of 3 afterwards shows that the refusal left the mixed bytes
    // in place.
    EXPECT_EQ(record->put_buffer(stringArray), E_INVALIDARG);
    record->get_Size(&size);
    EXPECT_EQ(size, 3);

    // Raw VT_UI1 arrays are accepted too, but reading gives an array of VARIANT again, so the last
    // element is fetched into a VARIANT.
    ASSERT_EQ(record->put_buffer(typedArray(VT_UI1, {9, 8, 7, 6})), S_OK);
    record->get_Size(&size);
    EXPECT_EQ(size, 4);
    record->get_buffer(&buffer);
    index = 3;
    _variant_t last;
    SafeArrayGetElement(V_ARRAY(&buffer), &index, &last);
    EXPECT_EQ(V_VT(&last), VT_UI1);
    EXPECT_EQ(V_UI1(&last), 6);
}

TEST_F(BufferClasses, SetMemHolesAndArrayForms)
{
    auto buffer = create<IBuffer3>(L"CKavrel.Buffer");
    ASSERT_TRUE(buffer);
    // A new buffer has no image at all: the enumeration and both array reads fail with E_FAIL,
    // while null result pointers give E_INVALIDARG.
    _variant_t empty;
    EXPECT_EQ(buffer->NextRecord(&empty), E_FAIL);
    EXPECT_EQ(recordCount(buffer), 0);
    SAFEARRAY* none = nullptr;
    EXPECT_EQ(buffer->get_VariantBuffer(&none), E_FAIL);
    EXPECT_EQ(buffer->get_Buffer(&none), E_FAIL);
    EXPECT_EQ(buffer->NumRecords(nullptr), E_INVALIDARG);
    EXPECT_EQ(buffer->NextRecord(nullptr), E_INVALIDARG);

    ASSERT_EQ(buffer->SetMem(0x10, bytes({1, 2, 3, 4, 5})), S_OK);
    _variant_t upper = bytes({6, 7, 8, 9, 10});
    ASSERT_EQ(buffer->SetMem(0x20, byReference(upper)), S_OK);
    // The first block ends at 0x14 and the second starts at 0x20, so 0x15 to 0x1F are 11 holes of
    // two characters each, 22 in all. The VARIANT form keeps them as empty elements; the byte form
    // has to fill them with FF.
    EXPECT_EQ(imageText(buffer), "10:0102030405" + std::string(22, '.') + "060708090A");
    EXPECT_EQ(byteText(buffer), "0102030405" + std::string(22, 'F') + "060708090A");
    EXPECT_EQ(recordCount(buffer), 2);
    EXPECT_EQ(recordsText(buffer), "16:5 32:5 ");

    struct Case {
        const char* name;
        _variant_t bytes;
        HRESULT expected;
        const char* image; // "none": nothing written, no image made
    };
    // The text "12" is read as a decimal number and stored as 0C. In the second case the 7 alone
    // would convert, but the bad element after it makes the whole call fail, and "none" shows that
    // nothing was written before the failure.
    const Case cases[] = {
        {"a text holding a number", variantArray({_variant_t(L"12")}), S_OK, "40:0C"},
        {"a text that is no number", variantArray({_variant_t(L"7"), _variant_t(L"abc")}), E_FAIL, "none"},
        {"32-bit integers", typedArray(VT_I4, {1, 2}), E_INVALIDARG, "none"},
        {"a plain number", _variant_t(12L), E_INVALIDARG, "none"},
        {"unsigned bytes", typedArray(VT_UI1, {0xAB}), S_OK, "40:AB"},
    };
    for (const Case& item : cases) {
        // Each case gets its own buffer, so "none" cannot be hidden by an image that an earlier
        // case made.
        auto target = create<IBuffer3>(L"CKavrel.Buffer");
        EXPECT_EQ(target->SetMem(0x40, item.bytes), item.expected) << item.name;
        EXPECT_EQ(imageText(target), item.image) << item.name;
    }
}

TEST_F(BufferClasses, ArrayPutsEnumerationAndClear)
{
    auto buffer = create<IBuffer3>(L"CKavrel.Buffer");
    _variant_t holed = variantArray({_variant_t(std::uint8_t(1)), _variant_t(), _variant_t(std::uint8_t(3))}, 0x200);
    // The array's lower bound 0x200 becomes the image address. The empty element in the middle
    // comes back as a stored FF and not as a hole, so the three bytes form a single record.
    ASSERT_EQ(buffer->put_VariantBuffer(V_ARRAY(&holed)), S_OK);
    long address = 0;
    buffer->get_Address(&address);
    EXPECT_EQ(address, 0x200);
    EXPECT_EQ(imageText(buffer), "200:01FF03");
    // The enumeration stands at its end after a put.
    _variant_t next;
    EXPECT_EQ(buffer->NextRecord(&next), E_FAIL);
    EXPECT_EQ(V_VT(&next), VT_EMPTY);
    ASSERT_EQ(buffer->Restart(), S_OK);
    ASSERT_EQ(buffer->NextRecord(&next), S_OK);
    ASSERT_EQ(V_VT(&next), VT_DISPATCH);
    ATL::CComQIPtr<IRecord> record(V_DISPATCH(&next));
    ASSERT_TRUE(record);
    record->get_Address(&address);
    EXPECT_EQ(address, 0x200);
    _variant_t after;
    // The second read fails because there is just one record, which confirms that the empty
    // element did not split the image.
    EXPECT_EQ(buffer->NextRecord(&after), E_FAIL);

    // A failed conversion leaves the image as it was.
    _variant_t text = variantArray({_variant_t(L"x")});
    EXPECT_EQ(buffer->put_VariantBuffer(V_ARRAY(&text)), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(imageText(buffer), "200:01FF03");

    _variant_t raw = typedArray(VT_UI1, {0x11, 0x22});
    // A raw byte array from 0 replaces the image and its address: nothing of the earlier bytes at
    // 0x200 is left.
    ASSERT_EQ(buffer->put_Buffer(V_ARRAY(&raw)), S_OK);
    EXPECT_EQ(imageText(buffer), "0:1122");
    ASSERT_EQ(buffer->Clear(), S_OK);
    EXPECT_EQ(recordCount(buffer), 0);
    // A cleared buffer differs from a new one: its image read succeeds with no elements, giving
    // "0:" where a new buffer gives "none". The CRC also succeeds, with a fixed value for no
    // bytes.
    EXPECT_EQ(imageText(buffer), "0:");
    long crc = 0;
    EXPECT_EQ(buffer->get_CRC(&crc), S_OK);
    EXPECT_EQ(crc, 0x1021);
}

TEST_F(BufferClasses, FilesRelocationAndCrc)
{
    using adaptertest::writeFile;
    auto buffer = create<IBuffer3>(L"CKavrel.Buffer");
    // Two data records 100 bytes apart come back as one record.
    const std::string hex = writeFile("object.hex", ":0280000001027B\r\n:01806600AA6F\r\n:00000001FF\r\n");
    ASSERT_EQ(buffer->Load(_bstr_t(hex.c_str())), S_OK);
    // The file holds 2 bytes at 0x8000 and 1 byte at 0x8066. Loading fills the 100 bytes between
    // them with FF, so one record runs from 0x8000 to 0x8066, which is 0x67 or 103 bytes. Two
    // SetMem calls with a gap would leave two records.
    EXPECT_EQ(recordCount(buffer), 1);
    long address = 0;
    long size = 0;
    buffer->get_Address(&address);
    buffer->get_Size(&size);
    EXPECT_EQ(address, 0x8000);
    EXPECT_EQ(size, 0x67);
    EXPECT_EQ(byteText(buffer), "0102" + std::string(200, 'F') + "AA");
    // Setting the address moves the whole image and keeps its bytes: the same 103 bytes are then
    // listed at 0.
    ASSERT_EQ(buffer->put_Address(0), S_OK);
    buffer->get_Address(&address);
    EXPECT_EQ(address, 0);
    EXPECT_EQ(recordsText(buffer), "0:103 ");

    // A failed load keeps the image; a saved binary file comes back as one record at 0.
    EXPECT_EQ(buffer->Load(_bstr_t(writeFile("object.s19", "S0").c_str())), E_FAIL);
    EXPECT_EQ(buffer->Load(_bstr_t((adaptertest::scratchFolder() / "missing.hex").string().c_str())), E_FAIL);
    EXPECT_EQ(recordCount(buffer), 1);
    const std::string bin = (adaptertest::scratchFolder() / "object-copy.bin").string();
    ASSERT_EQ(buffer->Save(_bstr_t(bin.c_str())), S_OK);
    auto copy = create<IBuffer3>(L"CKavrel.Buffer");
    // Saving fails while the copy has no image. The load that follows reads the same path, so the
    // failed save must also have left the existing file intact.
    EXPECT_EQ(copy->Save(_bstr_t(bin.c_str())), E_FAIL);
    ASSERT_EQ(copy->Load(_bstr_t(bin.c_str())), S_OK);
    EXPECT_EQ(byteText(copy), byteText(buffer));

    auto digits = create<IBuffer3>(L"CKavrel.Buffer");
    // The bytes are the characters 1 to 9, the customary check input for CRC algorithms. The image
    // starts at 0x30, and the expected value covers these nine bytes.
    ASSERT_EQ(digits->SetMem(0x30, typedArray(VT_UI1, {'1', '2', '3', '4', '5', '6', '7', '8', '9'})), S_OK);
    long crc = 0;
    ASSERT_EQ(digits->get_CRC(&crc), S_OK);
    EXPECT_EQ(crc, 0x5E86);
}

TEST_F(BufferClasses, MergeAppliesEveryRecordOnce)
{
    auto source = create<IBuffer3>(L"CKavrel.Buffer");
    source->SetMem(0x100, bytes({1, 2}));
    source->SetMem(0x110, bytes({3}));
    source->SetMem(0x120, bytes({4, 5}));
    auto target = create<IBuffer3>(L"CKavrel.Buffer");
    // The target's two bytes at 0x101 and 0x102 overlap only the second byte of the source's first
    // record. After the merge 0x100 holds 01, 0x101 holds 02 from the source, and 0x102 keeps its
    // EE.
    target->SetMem(0x101, bytes({0xEE, 0xEE}));
    _variant_t other(static_cast<IDispatch*>(source.p));
    ASSERT_EQ(target->Merge(byReference(other)), S_OK);
    // The byte at 0x100 becomes a record of its own in front of the existing one at 0x101;
    // touching records are not joined. The gaps in the byte text are 13 bytes (0x103 to 0x10F) and
    // 15 bytes (0x111 to 0x11F).
    EXPECT_EQ(recordsText(target), "256:1 257:2 272:1 288:2 ");
    EXPECT_EQ(byteText(target), "0102EE" + std::string(26, 'F') + "03" + std::string(30, 'F') + "0405");
    // The other buffer's enumeration is left at its end.
    _variant_t next;
    EXPECT_EQ(source->NextRecord(&next), E_FAIL);

    const std::string before = imageText(target);
    _variant_t self(static_cast<IDispatch*>(target.p));
    // Merging a buffer into itself has to end and change nothing, although the records being read
    // and the image being written belong to the same object.
    ASSERT_EQ(target->Merge(self), S_OK);
    EXPECT_EQ(imageText(target), before);

    auto record = create<IDispatch>(L"CKavrel.Record");
    // A record is an automation object but not a buffer, so being a VT_DISPATCH value is not
    // enough to be merged.
    EXPECT_EQ(target->Merge(_variant_t(record.p)), E_INVALIDARG);
    EXPECT_EQ(target->Merge(_variant_t(3L)), E_INVALIDARG);
}

TEST_F(BufferClasses, UtilityErrorCodesClockAndDelay)
{
    auto util = create<IUtil>(L"CKavrel.Util");
    ASSERT_TRUE(util);
    struct Case {
        const wchar_t* message;
        long code;
    };
    // The digits are read as decimal up to the first other character: 00030009 gives 30009, and
    // 0002000A stops at the A and gives 2000. With two codes the last one counts. A missing code
    // or closing parenthesis gives 0, still with S_OK.
    const Case cases[] = {
        {L"Failed.(Error Code:00030009)", 30009},
        {L"Hex file not found.(Error Code:0002000A)", 2000},
        {L"No code here.", 0},
        {L"(Error Code:11) then (Error Code:22)", 22},
        {L"Unclosed (Error Code:12", 0},
    };
    for (const Case& item : cases) {
        long code = -1;
        EXPECT_EQ(util->ParseMsgErrorCode(_bstr_t(item.message), &code), S_OK) << item.message;
        EXPECT_EQ(code, item.code) << item.message;
    }
    double start = 0;
    double end = 0;
    ASSERT_EQ(util->get_Time(&start), S_OK);
    EXPECT_EQ(util->Delay(0.0005), S_OK);
    EXPECT_EQ(util->Delay(0.02), S_OK);
    ASSERT_EQ(util->get_Time(&end), S_OK);
    // The two delays ask for 0.0205 together; the lower bound of 0.015 leaves room for a coarse
    // timer. No upper bound is tested, since a busy machine may take longer.
    EXPECT_GE(end - start, 0.015);
    // Zero and negative times are refused, whereas the small positive 0.0005 above is accepted.
    EXPECT_EQ(util->Delay(0), E_FAIL);
    EXPECT_EQ(util->Delay(-1), E_FAIL);
}

} // namespace
