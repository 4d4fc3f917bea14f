// BufferAccessor through COM: the image's arrays, ranges and growth, its files, name expansion,
// and failures that leave the image and the files as they were.
#include "HelperTestSupport.h"

#include <functional>
#include <string>

namespace {

using helpertest::takeError;
using helpertest::VariantArray;

// Drives the buffer object through its COM interface and compares what it then holds with short
// text listings. The constants are the failure codes expected from refused calls. Each test starts
// with its own buffer and scratch folder from the fixture, whose listing() shows bytes and gaps as
// text. Many tests first set up a small known image, make a call that has to fail, take its error
// text, and then check that address and bytes are unchanged.
constexpr HRESULT kCannotOpen = static_cast<HRESULT>(0x80045800);
constexpr HRESULT kInvalidFormat = static_cast<HRESULT>(0x80045802);
constexpr HRESULT kNotAByte = static_cast<HRESULT>(0x80045805);
constexpr HRESULT kUnexpectedCharacter = static_cast<HRESULT>(0x80045A00);
constexpr HRESULT kUnexpectedEnd = static_cast<HRESULT>(0x80045A01);
constexpr HRESULT kUnknownRecord = static_cast<HRESULT>(0x80045A02);
constexpr HRESULT kBadChecksum = static_cast<HRESULT>(0x80045A03);
constexpr HRESULT kExpansion = static_cast<HRESULT>(0x80045900);

class BufferAccessor : public helpertest::ComTest {
protected:
    // The -1 makes a getter that writes nothing visible, since an untouched 0 would look like an
    // empty image at address 0.
    long address() { long value = -1; m_buffer->get_Address(&value); return value; }
    long size() { long value = -1; m_buffer->get_Size(&value); return value; }

    // "xx" per byte, "--" for a gap, from GetMem over the whole image.
    std::string listing() { return listing(address(), size()); }
    std::string listing(long from, long length)
    {
        SAFEARRAY* data = nullptr;
        // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_EQ(S_OK, m_buffer->GetMem(from, length, &data));
        const VariantArray array(data);
        std::string text;
        char item[8];
        for (long index = 0; index < array.count(); ++index) {
            const VARIANT& element = array.at(index);
            if (V_VT(&element) == VT_UI1)
                snprintf(item, sizeof item, "%02X ", V_UI1(&element));
            else
                snprintf(item, sizeof item, V_VT(&element) == VT_EMPTY ? "-- " : "?? ");
            text += item;
        }
        return text;
    }

    // The array's lower bound becomes the image's address. A failed ASSERT here ends only this
    // helper; the calling test goes on.
    void putData(const std::vector<_variant_t>& values, long lowerBound)
    {
        const VariantArray array(values, lowerBound);
        ASSERT_EQ(S_OK, m_buffer->put_Data(array.get()));
    }

    // GoogleTest builds a new fixture object for each test, so no image carries over from one test
    // to the next.
    IKV_BufferPtr m_buffer = helpertest::create<IKV_BufferPtr>(L"CKavrelHelper7.BufferAccessor");
    helpertest::ScratchFolder m_folder{L"buffer"};
};

TEST_F(BufferAccessor, DataPutConvertsEveryElementBeforeTheImageChanges)
{
    ASSERT_TRUE(m_buffer);
    m_buffer->Fill(0x10, 2, 0x77);
    // Only the last element, 300, is out of range. A put that stored while converting would
    // already have moved the image to 0x2000 or written the 1 when it failed.
    const VariantArray withTooLarge({_variant_t(1L), _variant_t(), _variant_t(L"7"), _variant_t(300L)}, 0x2000);
    EXPECT_EQ(kNotAByte, m_buffer->put_Data(withTooLarge.get()));
    EXPECT_EQ(L"Failed to convert data to byte.", takeError().description);
    EXPECT_EQ(0x10, address());
    EXPECT_EQ("77 77 ", listing());

    // The empty variant becomes a gap and the string "7" is converted to the number 7.
    putData({_variant_t(1L), _variant_t(), _variant_t(L"7")}, 0x2000);
    EXPECT_EQ(0x2000, address());
    EXPECT_EQ("01 -- 07 ", listing());
    SAFEARRAY* data = nullptr;
    ASSERT_EQ(S_OK, m_buffer->get_Data(&data));
    const VariantArray whole(data);
    // Reading returns the address the same way it was given, as the lower bound of the array.
    EXPECT_EQ(0x2000, whole.lowerBound());
    EXPECT_EQ(3, whole.count());

    // An empty array changes nothing.
    putData({}, 0);
    EXPECT_EQ(0x2000, address());
}

TEST_F(BufferAccessor, ElementTypesConvertByTheirValue)
{
    // The range test is on the value, not the type: a short of 255 passes and a short of -1 does
    // not. 0x100000001 would become 01 if it were cut to 32 bits, 3.6 rounds to 4, and True,
    // stored as -1, still gives FF.
    const struct {
        _variant_t value;
        const char* listing; // nullptr: refused
    } cases[] = {
        {_variant_t(static_cast<unsigned char>(0xAB)), "AB "},
        {_variant_t(static_cast<char>(-1)), nullptr},
        {_variant_t(static_cast<short>(255)), "FF "},
        {_variant_t(static_cast<short>(-1)), nullptr},
        {_variant_t(255L), "FF "},
        {_variant_t(256L), nullptr},
        {_variant_t(static_cast<long long>(200)), "C8 "},
        {_variant_t(static_cast<long long>(0x100000001LL)), nullptr},
        {_variant_t(3.6), "04 "},
        {_variant_t(L"0x"), nullptr},
        {_variant_t(true), "FF "},
    };
    for (const auto& c : cases) {
        // Emptying the image first lets a refused value be recognized by a size of 0.
        m_buffer->Clear();
        const VariantArray array({c.value}, 0);
        const HRESULT hr = m_buffer->put_Data(array.get());
        if (c.listing) {
            EXPECT_EQ(S_OK, hr) << c.listing;
            EXPECT_EQ(c.listing, listing());
        } else {
            EXPECT_EQ(kNotAByte, hr) << V_VT(&c.value);
            EXPECT_EQ(0, size());
        }
    }
}

TEST_F(BufferAccessor, GetMemAtAndPastTheEnds)
{
    // Only the low byte of the fill value is used: 0x1AB fills with AB.
    m_buffer->Fill(0x100, 4, 0x1AB);
    EXPECT_EQ("AB AB AB AB ", listing());
    // The request covers 0xFE to 0x101, but the image starts at 0x100, so only the two bytes that
    // overlap come back.
    EXPECT_EQ("AB AB ", listing(0xFE, 4));
    SAFEARRAY* data = nullptr;
    // Ranges that merely touch the image succeed with an empty array: this one starts at the end
    // address 0x104, and the next one ends at 0xF0 + 0x10 = 0x100, where the image begins.
    ASSERT_EQ(S_OK, m_buffer->GetMem(0x104, 5, &data));
    EXPECT_EQ(0, VariantArray(data).count());
    ASSERT_EQ(S_OK, m_buffer->GetMem(0xF0, 0x10, &data));
    EXPECT_EQ(0, VariantArray(data).count());
    data = nullptr;
    // One address further, 0x105, no longer touches the image and is an error, as is the range
    // below that ends at 0x15.
    EXPECT_EQ(E_FAIL, m_buffer->GetMem(0x105, 5, &data));
    EXPECT_EQ(L"out of range.", takeError().description);
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(E_FAIL, m_buffer->GetMem(0x10, 5, &data));
    long end = 0;
    m_buffer->get_EndAddress(&end);
    // The end address is exclusive: 0x100 + 4, one past the last byte.
    EXPECT_EQ(0x104, end);
}

TEST_F(BufferAccessor, SetMemGrowsWithGapsAndRefusesAShortArray)
{
    m_buffer->Fill(0x10, 2, 0x11);
    const VariantArray one({_variant_t(1L)}, 0);
    // Two bytes are asked for and the array has one; the call is refused before the first byte is
    // written.
    EXPECT_EQ(E_FAIL, m_buffer->SetMem(0x10, 2, one.get()));
    EXPECT_EQ(L"Provide safe array size is too small.", takeError().description);
    EXPECT_EQ("11 11 ", listing());

    // The lower bound 5 has no influence on SetMem: elements are taken from the start of the
    // array, and the address comes from the argument.
    const VariantArray three({_variant_t(0x22L), _variant_t(), _variant_t(0x33L)}, 5);
    // The image ended at 0x12, so 0x12 and 0x13 become gaps through growth, while 0x15 is a gap
    // because its element is empty.
    ASSERT_EQ(S_OK, m_buffer->SetMem(0x14, 3, three.get()));
    EXPECT_EQ("11 11 -- -- 22 -- 33 ", listing());
    // Growth also works downwards. Only the first of the three elements is used, and 0x0F, between
    // it and the old start, becomes a gap.
    ASSERT_EQ(S_OK, m_buffer->SetMem(0x0E, 1, three.get()));
    EXPECT_EQ(0x0E, address());
    EXPECT_EQ("22 -- 11 11 -- -- 22 -- 33 ", listing());
    // The empty element made 0x15 a gap, holding 0xFF like a gap made by growing.
    long checksum = 0;
    m_buffer->get_Checksum(&checksum);
    // The sum is 0x495, which shows that the checksum is not cut to one byte.
    EXPECT_EQ(0x22 + 0xFF + 0x11 + 0x11 + 0xFF + 0xFF + 0x22 + 0xFF + 0x33, checksum);
}

TEST_F(BufferAccessor, FillZeroRangeSizeAndClear)
{
    // A fill of length 0 still moves the address, although the image holds nothing.
    m_buffer->Fill(0x100, 0, 5);
    EXPECT_EQ(0x100, address());
    EXPECT_EQ(0, size());

    m_buffer->Clear();
    m_buffer->put_Address(0x500);
    // Growing through Size adds gaps, not zero bytes.
    m_buffer->put_Size(3);
    EXPECT_EQ(0x500, address());
    EXPECT_EQ("-- -- -- ", listing());
    m_buffer->ZeroRange(0x501, 1);
    EXPECT_EQ("-- -- -- ", listing()); // a gap stays a gap

    // Fill replaces the whole image: nothing remains of the gaps at 0x500.
    m_buffer->Fill(0x20, 4, 0x9);
    // The range is clipped to the image: of the 100 bytes only 0x22 and 0x23 exist and are zeroed.
    m_buffer->ZeroRange(0x22, 100);
    m_buffer->ZeroRange(0x30, 1); // outside: nothing
    EXPECT_EQ("09 09 00 00 ", listing());
    // Shrinking drops bytes from the end, here the two zeros.
    m_buffer->put_Size(2);
    EXPECT_EQ("09 09 ", listing());
    m_buffer->put_Address(0x40); // moves the bytes
    EXPECT_EQ("09 09 ", listing(0x40, 2));
    m_buffer->Clear();
    EXPECT_EQ(0, address());
    EXPECT_EQ(0, size());
}

TEST_F(BufferAccessor, HexFilesLoadWholeOrNotAtAll)
{
    // Each text spoils one thing and keeps the rest valid, so the code names the intended cause.
    // The type 06 record, for example, has a correct checksum: its bytes add up to 0x24, and 0x100
    // - 0x24 is DC.
    const struct {
        const char* what;
        std::string text;
        HRESULT code;
    } failures[] = {
        {"LF only", ":0400100001020304E2\n:00000001FF\n", kUnexpectedCharacter},
        {"no end record", ":0400100001020304E2\r\n", kUnexpectedEnd},
        {"type 06", ":0400100601020304DC\r\n:00000001FF\r\n", kUnknownRecord},
        {"digit G", ":0400100001020G04E2\r\n:00000001FF\r\n", kUnexpectedCharacter},
        {"bad checksum", ":0400100001020304E3\r\n:00000001FF\r\n", kBadChecksum},
        {"truncated", ":020000040001F9\r\n:04001000010203", kUnexpectedEnd},
    };
    // The first record sets the upper 16 address bits to 0001 and the data record has offset 0010,
    // which gives address 0x00010010.
    m_folder.write(L"good.hex", ":020000040001F9\r\n:0400100001020304E2\r\n:00000001FF\r\n");
    for (const auto& f : failures) {
        // Reloading the good file in every round gives each failure the same image to preserve.
        ASSERT_EQ(S_OK, m_buffer->Load(_bstr_t(m_folder.file(L"good.hex").c_str())));
        m_folder.write(L"bad.hex", f.text);
        EXPECT_EQ(f.code, m_buffer->Load(_bstr_t(m_folder.file(L"bad.hex").c_str()))) << f.what;
        EXPECT_NE(std::wstring::npos, takeError().description.find(L".hex file.")) << f.what;
        EXPECT_EQ(0x00010010, address()) << f.what;
        EXPECT_EQ("01 02 03 04 ", listing()) << f.what;
    }
}

TEST_F(BufferAccessor, HexAndBinaryRoundTrips)
{
    // The image runs from 0xFFF0 to 0x10053 and so crosses a 64 KB border, which a record's 16-bit
    // offset cannot express without an extended address record.
    m_buffer->Fill(0xFFF0, 100, 0x42);
    const VariantArray gap({_variant_t()}, 0);
    m_buffer->SetMem(0x10000, 1, gap.get());
    // The upper-case extension also shows that the format is chosen without regard to case.
    ASSERT_EQ(S_OK, m_buffer->Save(_bstr_t(m_folder.file(L"image.HEX").c_str())));
    ASSERT_EQ(S_OK, m_buffer->Load(_bstr_t(m_folder.file(L"image.HEX").c_str())));
    EXPECT_EQ(0xFFF0, address());
    EXPECT_EQ(100, size());
    EXPECT_EQ("42 FF 42 ", listing(0xFFFF, 3)); // the gap was written as data
    // The file begins directly with a full 16-byte data record at FFF0; no address record precedes
    // it while the upper half is 0.
    EXPECT_EQ(0, m_folder.read(L"image.HEX").find(":10FFF000"));

    // The encoding argument decides the format here, so the extension "dat", which names none,
    // does not matter.
    ASSERT_EQ(S_OK, m_buffer->SaveAs(_bstr_t(m_folder.file(L"image.dat").c_str()), 1));
    EXPECT_EQ(100u, m_folder.read(L"image.dat").size());
    ASSERT_EQ(S_OK, m_buffer->LoadAs(_bstr_t(m_folder.file(L"image.dat").c_str()), 1));
    EXPECT_EQ(0, address()); // binary files start at 0
    // The old address 0xFFFF is now offset 0xFFFF - 0xFFF0 = 0x0F.
    EXPECT_EQ("42 FF 42 ", listing(0x0F, 3));

    m_folder.write(L"empty.bin", "");
    // An empty binary file is a valid image of size 0, not an error.
    ASSERT_EQ(S_OK, m_buffer->Load(_bstr_t(m_folder.file(L"empty.bin").c_str())));
    EXPECT_EQ(0, size());
    ASSERT_EQ(S_OK, m_buffer->Save(_bstr_t(m_folder.file(L"empty2.bin").c_str())));
    EXPECT_EQ("", m_folder.read(L"empty2.bin"));
}

TEST_F(BufferAccessor, FormatsAndNamesThatAreRefused)
{
    m_buffer->Fill(1, 1, 1);
    // The file exists, so the refusal below comes from its extension and not from a failed open.
    m_folder.write(L"data.txt", "x");
    EXPECT_EQ(kInvalidFormat, m_buffer->Load(_bstr_t(m_folder.file(L"data.txt").c_str())));
    EXPECT_EQ(kInvalidFormat, m_buffer->Save(_bstr_t(m_folder.file(L"noextension").c_str())));
    EXPECT_EQ(E_FAIL, m_buffer->LoadAs(_bstr_t(m_folder.file(L"data.txt").c_str()), 7));
    EXPECT_EQ(L"Invalid encoding type.Couldn't load buffer.", takeError().description);
    EXPECT_EQ(E_FAIL, m_buffer->SaveAs(_bstr_t(m_folder.file(L"data.bin").c_str()), -1));
    EXPECT_EQ(L"Invalid encoding type.Couldn't save buffer.", takeError().description);
    // None of the refused calls touched the one-byte image.
    EXPECT_EQ(1, size());
}

TEST_F(BufferAccessor, NamesExpandEnvironmentVariablesWithinBounds)
{
    SetEnvironmentVariableW(L"KV_HELPER_FOLDER", m_folder.path().c_str());
    // The value itself contains a reference, and Windows stores it unexpanded, so the name needs a
    // second round of expansion.
    SetEnvironmentVariableW(L"KV_HELPER_NAME", L"%KV_HELPER_FOLDER%\\named");
    // Each expansion yields the same reference again with one more "x"; without a bound it would
    // never end.
    SetEnvironmentVariableW(L"KV_HELPER_SELF", L"x%KV_HELPER_SELF%");
    // A null value deletes the variable, so this name counts as not found.
    SetEnvironmentVariableW(L"KV_HELPER_EMPTY", nullptr);
    m_buffer->Fill(0, 2, 0x61);
    ASSERT_EQ(S_OK, m_buffer->Save(_bstr_t(L"%KV_HELPER_NAME%.bin")));
    EXPECT_EQ("aa", m_folder.read(L"named.bin"));

    // A '%' that opens no variable name is part of the file name.
    ASSERT_EQ(S_OK, m_buffer->Save(_bstr_t(L"%KV_HELPER_FOLDER%\\50%off.bin")));
    // The variable KV_HELPER_SELF exists, but no '%' closes its name here, so the text stays as
    // written.
    ASSERT_EQ(S_OK, m_buffer->Save(_bstr_t(L"%KV_HELPER_FOLDER%\\100%%%KV_HELPER_SELF.bin")));
    EXPECT_EQ("aa", m_folder.read(L"50%off.bin"));
    EXPECT_EQ("aa", m_folder.read(L"100%%%KV_HELPER_SELF.bin"));
    ASSERT_EQ(S_OK, m_buffer->Load(_bstr_t((m_folder.path() + L"\\50%off.bin").c_str())));

    for (const wchar_t* name : {L"%KV_HELPER_UNSET%.bin", L"%KV_HELPER_EMPTY%.bin", L"a%b%.bin",
                                L"%KV_HELPER_SELF%.bin"}) {
        EXPECT_EQ(kExpansion, m_buffer->Load(_bstr_t(name))) << name;
        EXPECT_EQ(L"Expansion token can either not be found or is not specified properly.", takeError().description);
    }
    // The variable is found, but its 4096 characters exceed what an expanded name may hold; the
    // error is the same as for an unknown one.
    SetEnvironmentVariableW(L"KV_HELPER_LONG", std::wstring(4096, L'a').c_str());
    EXPECT_EQ(kExpansion, m_buffer->Load(_bstr_t(L"%KV_HELPER_LONG%.bin")));
    EXPECT_EQ(2, size());
}

TEST_F(BufferAccessor, ImagesStayBoundedAndInsideTheAddressSpace)
{
    const std::wstring tooLarge = L"image larger than 256 MB.";
    const std::wstring beyond = L"beyond the 32-bit address space.";
    // The error members are references, so the two strings above have to outlive both tables.
    const struct {
        const char* what;
        std::string text;
        const std::wstring& error;
    } files[] = {
        {"1 GB apart",
         ":10000000000102030405060708090A0B0C0D0E0F78\r\n:020000044000BA\r\n"
         ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n",
         tooLarge},
        {"across 2^32", ":02000004FFFFFC\r\n:10FFF800000102030405060708090A0B0C0D0E0F81\r\n:00000001FF\r\n", beyond},
    };
    for (const auto& f : files) {
        m_buffer->Fill(0x1000, 2, 0x55);
        m_folder.write(L"far.hex", f.text);
        EXPECT_EQ(E_FAIL, m_buffer->Load(_bstr_t(m_folder.file(L"far.hex").c_str()))) << f.what;
        EXPECT_EQ(f.error, takeError().description) << f.what;
        EXPECT_EQ(0x1000, address()) << f.what;
        EXPECT_EQ("55 55 ", listing()) << f.what;
    }

    const VariantArray sixteen(std::vector<_variant_t>(16, _variant_t(1L)), 0);
    // Addresses and lengths are signed in COM but mean unsigned 32-bit numbers: -16 is 0xFFFFFFF0,
    // and 32 bytes from there end 16 past 2^32, while a length of -1 is nearly 4 GB. SetMem at
    // 0x7FFFFFF0 is too large because the image would have to stretch there from 0x1000.
    const struct {
        const char* what;
        std::function<HRESULT()> call;
        const std::wstring& error;
    } calls[] = {
        {"Fill 0,&H7FFFFFFF", [&] { return m_buffer->Fill(0, 0x7FFFFFFF, 1); }, tooLarge},
        {"Fill 0,-1", [&] { return m_buffer->Fill(0, -1, 1); }, tooLarge},
        {"Fill -16,32", [&] { return m_buffer->Fill(-16, 32, 7); }, beyond},
        {"Size=&H7FFFFFFF", [&] { return m_buffer->put_Size(0x7FFFFFFF); }, tooLarge},
        {"SetMem &H7FFFFFF0", [&] { return m_buffer->SetMem(0x7FFFFFF0, 16, sixteen.get()); }, tooLarge},
        {"SetMem -8", [&] { return m_buffer->SetMem(-8, 16, sixteen.get()); }, beyond},
        {"Address=-1", [&] { return m_buffer->put_Address(-1); }, beyond},
        {"Data from -1", [&] { return m_buffer->put_Data(VariantArray({_variant_t(1L), _variant_t(2L)}, -1).get()); },
         beyond},
    };
    for (const auto& c : calls) {
        // The two bytes matter to some calls: moved to address -1, the second one would fall
        // beyond 2^32.
        m_buffer->Fill(0x1000, 2, 0x55);
        EXPECT_EQ(E_FAIL, c.call()) << c.what;
        EXPECT_EQ(c.error, takeError().description) << c.what;
        EXPECT_EQ(0x1000, address()) << c.what;
        EXPECT_EQ("55 55 ", listing()) << c.what;
    }

    // An image that ends at 2^32 itself reads, saves and loads back byte for byte.
    ASSERT_EQ(S_OK, m_buffer->Fill(-16, 16, 7));
    // Address -3 is offset 13 of the 16 bytes, the place of the "--" below.
    ASSERT_EQ(S_OK, m_buffer->SetMem(-3, 1, VariantArray({_variant_t()}, 0).get()));
    const std::string top = "07 07 07 07 07 07 07 07 07 07 07 07 07 -- 07 07 ";
    EXPECT_EQ(top, listing(-16, 16));
    EXPECT_EQ("07 -- 07 07 ", listing(-4, 100));
    long end = -1;
    m_buffer->get_EndAddress(&end);
    // The exclusive end is 2^32, which wraps to 0 in 32 bits.
    EXPECT_EQ(0, end);
    ASSERT_EQ(S_OK, m_buffer->Save(_bstr_t(m_folder.file(L"top.hex").c_str())));
    m_buffer->Clear();
    ASSERT_EQ(S_OK, m_buffer->Load(_bstr_t(m_folder.file(L"top.hex").c_str())));
    EXPECT_EQ(-16, address());
    // The gap comes back as a real FF byte, since the hex file stores it as data.
    EXPECT_EQ("07 07 07 07 07 07 07 07 07 07 07 07 07 FF 07 07 ", listing());
}

TEST_F(BufferAccessor, AFailedSaveKeepsTheOldFile)
{
    m_folder.write(L"locked.bin", "old");
    const std::wstring locked = m_folder.file(L"locked.bin");
    // The read-only attribute makes replacing the file fail while it can still be read for
    // comparison.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    m_buffer->Fill(0, 5, 0x30);
    EXPECT_EQ(kCannotOpen, m_buffer->Save(_bstr_t(locked.c_str())));
    EXPECT_EQ(L"Specified file cannot be opened.", takeError().description);
    EXPECT_EQ("old", m_folder.read(L"locked.bin"));
    EXPECT_EQ(kCannotOpen, m_buffer->SaveAs(_bstr_t(locked.c_str()), 2));
    EXPECT_EQ("old", m_folder.read(L"locked.bin"));

    EXPECT_EQ(kCannotOpen, m_buffer->Save(_bstr_t(m_folder.file(L"missing\\folder.bin").c_str())));
    // Nothing of the attempts is left beside the file.
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((m_folder.path() + L"\\*.tmp").c_str(), &found);
    // No match for *.tmp means that the failed saves left no temporary file in the folder.
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
}

} // namespace
